/*
 * Turns backup descriptions into card rows, one per backup in the order given. A damaged backup
 * shows its problem where an intact one shows its record counts; both end with the kind and size.
 */
#include "views/backup_views.h"

#include <QLocale>

#include "core/time/date_format.h"

namespace brightwick {

RecordCounts backupRecordCounts(const BackupInfo& backup)
{
    // In the order of ExportService::collections().
    static constexpr RecordKind kinds[kBackupCollections] = {
        RecordKind::clients, RecordKind::properties, RecordKind::jobs,  RecordKind::invoices,
        RecordKind::notes,   RecordKind::cleaners,   RecordKind::series};
    RecordCounts counts;
    // Counts pair with kinds by position alone, so a changed order would mislabel them silently.
    // The 64-bit count is capped before narrowing: 3,000,000,000 becomes 2,147,483,647 instead of
    // wrapping.
    for (std::size_t c = 0; c < kBackupCollections; ++c)
        counts[kinds[c]] = static_cast<int>(std::min<qint64>(backup.counts[c], std::numeric_limits<int>::max()));
    return counts;
}

QString backupSizeText(qint64 bytes)
{
    // Units step by 1024 with one decimal, so 1,572,864 bytes reads "1.5 MB"; the fixed locale
    // keeps this the same on every system.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

std::vector<CardRow> backupRows(const std::vector<BackupInfo>& backups)
{
    std::vector<CardRow> rows;
    rows.reserve(backups.size());
    for (const BackupInfo& backup : backups) {
        CardRow row;
        // The file name identifies the row's backup, as the title is only display text.
        row.id = backup.fileName;
        row.title = DateFormat::format(skeleton::yMMMEd, backup.time) + QStringLiteral(" at ") +
                    DateFormat::format(skeleton::jm, backup.time);
        // Every kind other than daily gets the second label.
        const QString kind =
            backup.kind == BackupKind::daily ? QStringLiteral("Daily") : QStringLiteral("Before a bulk change");
        if (backup.damaged) {
            row.icon = QStringLiteral("report_problem");
            row.iconColor = ColorRole::danger;
            row.lines = {QStringLiteral("Damaged: ") + backup.problem + QStringLiteral(". It cannot be restored."),
                         kind + QStringLiteral(" · ") + backupSizeText(backup.size)};
            row.chip = QStringLiteral("Damaged");
            row.chipColor = ColorRole::danger;
        } else {
            const RecordCounts counts = backupRecordCounts(backup);
            row.icon = QStringLiteral("backup");
            row.iconColor = ColorRole::accent;
            row.lines = {counts.empty() ? QStringLiteral("No records") : recordCountsText(counts),
                         kind + QStringLiteral(" · ") + backupSizeText(backup.size)};
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace brightwick
