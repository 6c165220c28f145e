/*
 * Exports data and carries out the changes that replace stored records. Importing, clearing and
 * loading demo data each describe themselves in a Replacement and hand it to replaceData(), which
 * asks the user; replaceConfirmed() then counts again, writes the backup, makes the change,
 * reloads the lists and emits dataReplaced(). A restore from the page of automatic backups joins
 * the same path at importFile(). The steps run under guarded(), so a failure in one is reported
 * and the code decides from its result whether to go on. The CSV rows only call the helpers of
 * csv_actions.h.
 */
#include "ui/screens/settings/data_section.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

#include "core/json/bounded_parser.h"
#include "platform/url_opener.h"
#include "providers/providers.h"
#include "services/backup_service.h"
#include "services/export_service.h"
#include "services/seed_service.h"
#include "services/sync_service.h"
#include "ui/dialogs/automatic_backup.h"
#include "ui/screens/backups_screen.h"
#include "ui/screens/csv_actions.h"
#include "ui/widgets/card.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/settings_rows.h"

namespace brightwick {

namespace {

// Between the message of success and the path of the automatic backup.
const QString kBackupSaved = QStringLiteral(". A backup was saved to ");

// Adds the entries the list could not read to those it holds, because a replacement removes both:
// 40 read and 2 skipped count as 42.
template <typename Notifier> int storedCount(const Notifier& list)
{
    return static_cast<int>(list.state().size()) + list.skippedCount();
}

// Returns the file's bytes unchanged, as text for the JSON parser. A file that cannot be opened
// throws with the system's reason, so call this inside guarded(), as importFile() does.
std::string readBackupFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QString(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString()).toStdString());
    return file.readAll().toStdString();
}

} // namespace

DataSection::DataSection(ProviderContainer& providers, Navigator& navigator, UrlOpener& opener,
                         SettingsSeams::PathChooser chooseBackupFile, FileChooser* files, QWidget* parent)
    : SettingsSection(parent), m_providers(providers), m_navigator(navigator), m_opener(opener),
      m_chooseBackupFile(std::move(chooseBackupFile)),
      m_export(new SettingsRow(QStringLiteral("backup"), ColorRole::accent, QStringLiteral("Export Data"),
                               QStringLiteral("Export all data as JSON"))),
      m_import(new SettingsRow(QStringLiteral("restore"), ColorRole::accent, QStringLiteral("Import Data"),
                               QStringLiteral("Restore from JSON backup"))),
      m_backups(new SettingsRow(QStringLiteral("history"), ColorRole::accent, QStringLiteral("Automatic Backups"),
                                QStringLiteral("Made every day and before every bulk change"))),
      m_clear(new SettingsRow(QStringLiteral("cleaning_services"), ColorRole::danger, QStringLiteral("Clear All Data"),
                              QStringLiteral("Remove all clients, jobs, invoices — start fresh"))),
      m_demo(new SettingsRow(QStringLiteral("refresh"), ColorRole::warning, QStringLiteral("Load Demo Data"),
                             QStringLiteral("Clear everything and load sample clients/jobs for testing"))),
      m_files(files),
      m_csvExport(new SettingsRow(QStringLiteral("table_view"), ColorRole::accent, QStringLiteral("Export CSV"),
                                  QStringLiteral("Every list as spreadsheet files, in a folder you choose"))),
      m_csvImport(new SettingsRow(QStringLiteral("upload_file"), ColorRole::accent,
                                  QStringLiteral("Import Clients from CSV"),
                                  QStringLiteral("Add clients and their addresses from a spreadsheet")))
{
    setObjectName(QStringLiteral("dataSection"));
    m_export->setObjectName(QStringLiteral("exportDataRow"));
    m_import->setObjectName(QStringLiteral("importDataRow"));
    m_backups->setObjectName(QStringLiteral("automaticBackupsRow"));
    m_clear->setObjectName(QStringLiteral("clearDataRow"));
    m_demo->setObjectName(QStringLiteral("demoDataRow"));
    connect(m_export, &QAbstractButton::clicked, this, &DataSection::exportData);
    connect(m_import, &QAbstractButton::clicked, this, &DataSection::importData);
    connect(m_backups, &QAbstractButton::clicked, this, &DataSection::openBackups);
    connect(m_clear, &QAbstractButton::clicked, this, &DataSection::clearAllData);
    connect(m_demo, &QAbstractButton::clicked, this, &DataSection::loadDemoData);
    m_csvExport->setObjectName(QStringLiteral("csvExportRow"));
    m_csvImport->setObjectName(QStringLiteral("csvImportRow"));
    // Free functions do the CSV work, so lambdas pass them the providers and the chooser. Giving
    // `this` as the context ends the connection together with the section.
    connect(m_csvExport, &QAbstractButton::clicked, this, [this] { exportAllCsv(this, m_providers, m_files); });
    connect(m_csvImport, &QAbstractButton::clicked, this, [this] { startClientImport(this, m_providers, m_files); });
    // The card's order is set here, not by the order of creation: the two rows that empty the
    // stored data come last.
    column()->addWidget(makeRowsCard(QStringLiteral("dataCard"),
                                     {m_export, m_import, m_backups, m_csvExport, m_csvImport, m_clear, m_demo}));
}

// ---------------------------------------------------------------------------------------------------------
// Export and import

void DataSection::exportData()
{
    // Declared outside because guarded() answers only whether the export worked; the lambda hands
    // the path out through this variable.
    QString path;
    if (!guarded(this, QStringLiteral("Export"), [&] { path = m_providers.exportServiceProvider().exportToFile(); }))
        return;
    // The button opens the folder that holds the export, not the JSON file itself.
    const QString folder = QFileInfo(path).absolutePath();
    MessageBar::showPersistent(this, QStringLiteral("Exported to ") + path, QStringLiteral("Show in File Manager"),
                               [this, folder] { m_opener.openUrl(QUrl::fromLocalFile(folder)); });
}

void DataSection::importData()
{
    const QString start = m_providers.storageProvider().directory();
    // Both choosers answer an empty text when cancelled, so the one check below serves either.
    const QString path = m_chooseBackupFile ? m_chooseBackupFile(this, start)
                                            : QFileDialog::getOpenFileName(this, QStringLiteral("Import Backup"), start,
                                                                           QStringLiteral("JSON backup (*.json)"));
    if (!path.isEmpty())
        importFile(path);
}

void DataSection::openBackups()
{
    BackupsScreen* screen = BackupsScreen::open(m_providers, m_navigator);
    // Restoring goes back to the settings and runs the import's flow there: asked with the counts,
    // backed up first, and the result shown on the settings.
    connect(screen, &BackupsScreen::restoreRequested, this, [this](const QString& path) {
        m_navigator.pop();
        importFile(path);
    });
}

void DataSection::importFile(const QString& path)
{
    // Read first, so that a file that is no backup is refused before anything is asked or changed.
    auto text = std::make_shared<std::string>();
    // The text is shared because the change below needs it after this function has returned, once
    // the user has answered. The counts are filled inside the guarded step and used only if it
    // succeeds.
    BackupCounts backup;
    const bool read = guarded(this, QStringLiteral("Import"), [&] {
        *text = readBackupFile(path);
        const RecordMap document = json::parseBounded(*text);
        // Valid JSON is not enough: a file holding just [] parses, but is refused here because a
        // backup has an object at the top.
        if (!document.is_object())
            throw std::runtime_error("The file is not a backup (a JSON object)");
        backup = backupCounts(document);
    });
    if (!read)
        return;
    // Holds the backup's counts by value but counts the stored records at each call. It is called
    // now for the question and again on confirmation, when the lists may have changed.
    const auto removed = [this, backup] { return backup.replacedOf(storedRecords()); };
    replaceData(std::make_shared<const Replacement>(Replacement{
        .title = QStringLiteral("Import Backup?"),
        .question = importBackupQuestion(removed(), backup.records),
        .confirmText = QStringLiteral("Import"),
        .action = QStringLiteral("Import"),
        .backupSaid = QStringLiteral(". The earlier data was saved to "),
        .removed = removed,
        .change = [this, text]() -> QString {
            // Imports the text that was parsed and counted above instead of reading the file
            // again, so a file altered while the question is open cannot change what the user
            // agreed to.
            const int count = m_providers.exportServiceProvider().importFromJson(*text);
            return QStringLiteral("Imported ") + QString::number(count) + QStringLiteral(" records");
        },
    }));
}

// ---------------------------------------------------------------------------------------------------------
// Clearing and demo data

void DataSection::clearAllData()
{
    // Nothing is removed yet: the question is worded from the counts of this moment, while the two
    // lambdas run only after the user confirms.
    replaceData(std::make_shared<const Replacement>(Replacement{
        .title = QStringLiteral("Clear All Data?"),
        .question = clearDataQuestion(storedRecords()),
        .confirmText = QStringLiteral("Clear Everything"),
        .action = QStringLiteral("Clearing"),
        .backupSaid = kBackupSaved,
        .removed = [this] { return storedRecords(); },
        .change =
            [this] {
                m_providers.seedServiceProvider().clearAll();
                return QStringLiteral("All data cleared");
            },
    }));
}

void DataSection::loadDemoData()
{
    replaceData(std::make_shared<const Replacement>(Replacement{
        .title = QStringLiteral("Load Demo Data?"),
        .question = demoDataQuestion(storedRecords()),
        .confirmText = QStringLiteral("Load Demo"),
        .action = QStringLiteral("Loading demo data"),
        .backupSaid = kBackupSaved,
        .removed = [this] { return storedRecords(); },
        .change =
            [this] {
                SeedService& seed = m_providers.seedServiceProvider();
                // Clearing comes first so that the samples do not mix with the user's records.
                // Should seeding fail after it, the earlier records are already in the automatic
                // backup and the lists are still reloaded.
                seed.clearAll();
                seed.seed();
                return QStringLiteral("Demo data loaded");
            },
    }));
}

// ---------------------------------------------------------------------------------------------------------
// The flow of all three

void DataSection::replaceData(std::shared_ptr<const Replacement> replacement)
{
    // The answer comes through a callback, so the callback shares ownership of the replacement and
    // watches the section. If the section is gone by then, nothing is changed.
    QPointer<DataSection> self(this);
    ConfirmDialog::ask(this, replacement->title, replacement->question,
                       [self, replacement] {
                           if (self)
                               self->replaceConfirmed(*replacement);
                       },
                       {replacement->confirmText, QStringLiteral("Cancel"), true});
}

void DataSection::replaceConfirmed(const Replacement& replacement)
{
    QString backup;
    // Counted afresh, so that records added while the question was open are also backed up. When
    // nothing would go, the backup is skipped and `backup` stays empty.
    if (!replacement.removed().empty()) {
        // Must come before the change, since afterwards the old records are gone. Without a
        // written backup the method returns with the data untouched, and no dataReplaced()
        // follows.
        const auto written = writeAutomaticBackup(this, m_providers.backupServiceProvider());
        if (!written)
            return;
        backup = *written;
    }
    QString done;
    // A failure does not return here: the steps below still have to bring the lists and the folder
    // watch into line with whatever is stored now.
    const bool changed = guarded(this, replacement.action, [&] { done = replacement.change(); });
    // Also after a failure: a change that stopped part way has changed some of the lists.
    const bool reloaded = guarded(this, replacement.action, [this] { m_providers.refreshAllLists(); });
    // An imported backup brings its own sync settings: the folder watch follows them (started, moved or
    // stopped) rather than going on with the old ones.
    guarded(this, replacement.action, [this] { m_providers.syncServiceProvider().startWatching(); });
    // Sent after the reload, so receivers find the new lists, and sent after a failed change too,
    // because part of the data may differ.
    Q_EMIT dataReplaced();
    // Success is claimed only when both the change and the reload worked. Clearing then reads "All
    // data cleared. A backup was saved to " and the path, or just "All data cleared" when no
    // backup was needed.
    if (changed && reloaded)
        MessageBar::show(this, backup.isEmpty() ? done : done + replacement.backupSaid + backup);
}

// Counts from the lists the app has loaded, not from the files. The questions and the decision to
// back up both rest on these numbers, so a new kind of record has to be added here as well.
RecordCounts DataSection::storedRecords()
{
    RecordCounts counts;
    counts[RecordKind::clients] = storedCount(m_providers.clientListProvider());
    counts[RecordKind::properties] = storedCount(m_providers.propertyListProvider());
    counts[RecordKind::jobs] = storedCount(m_providers.jobListProvider());
    counts[RecordKind::invoices] = storedCount(m_providers.invoiceListProvider());
    counts[RecordKind::cleaners] = storedCount(m_providers.cleanerListProvider());
    counts[RecordKind::notes] = storedCount(m_providers.noteListProvider());
    // The default catalog is written again right after: only a catalog the user changed goes.
    const ServiceCatalogNotifier& catalog = m_providers.serviceCatalogProvider();
    // An unchanged default catalog counts as 0, so it alone gives no reason for a backup. Once the
    // user has changed it, the whole catalog counts: with 12 services and one of them edited, the
    // number is 12 and not 1.
    counts[RecordKind::services] = ServiceCatalogService::isDefaultCatalog(catalog.state()) ? 0 : storedCount(catalog);
    return counts;
}

} // namespace brightwick
