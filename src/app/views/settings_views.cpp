/*
 * Builds the texts and plain row structures for settings, device management and the sync log from
 * stored strings, counts and JSON documents. Times are passed in as `now` rather than read from a
 * clock, so equal input gives equal output within one time zone. JSON is checked for its type
 * before it is read, and missing or mistyped fields become empty text, "Unknown" or no row. Record
 * counts follow one path: backupCounts reads a document, replacedOf narrows the stored counts to
 * what an import replaces, and the question functions put both into words. The table of kinds ties
 * these steps together by its index.
 */
#include "views/settings_views.h"

#include <algorithm>
#include <cmath>

#include "services/export_service.h"
#include "services/sync_service.h"

namespace brightwick {

namespace {

// Pads with a zero to two places, so 7 gives "07"; a longer number is not cut.
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Whole minutes from `then` to `now`, truncated toward zero; negative for a time ahead of now.
std::int64_t minutesSince(const DateTime& then, const DateTime& now)
{
    return (now.toMicrosecondsSinceEpoch() - then.toMicrosecondsSinceEpoch()) / (std::int64_t(60) * 1'000'000);
}

// Prints the fields as they stand, without converting the zone, so callers pass a time already
// turned to local.
QString stamp(const DateTime& local)
{
    return QString::number(local.year()) + '-' + twoDigits(local.month()) + '-' + twoDigits(local.day()) + ' ' +
           twoDigits(local.hour()) + ':' + twoDigits(local.minute());
}

// Missing, mistyped and empty text all come back as an empty string. Where absence needs its own
// wording, optionalText is used instead.
QString textOf(const RecordMap& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto value = object.find(key);
    if (value == object.end() || !value->is_string())
        return {};
    return QString::fromStdString(value->get<std::string>());
}

// Keeps a stored empty string apart from a missing one: only a missing or mistyped value yields
// nullopt and so the caller's "Unknown".
std::optional<QString> optionalText(const RecordMap& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto value = object.find(key);
    if (value == object.end() || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// A value in its plain text form: text without quotation marks, anything else as JSON.
QString plain(const RecordMap& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Indent -1 keeps the JSON on one line. The replace handler puts a substitution character in
    // place of invalid UTF-8, where the default handler would throw.
    return QString::fromStdString(value.dump(-1, ' ', false, RecordMap::error_handler_t::replace));
}

QString counted(int count, const char* one, const char* many)
{
    return QString::number(count) + ' ' + QString::fromLatin1(count == 1 ? one : many);
}

// Per record kind, in RecordKind order: its collection in the store and its names for one and many.
struct KindNames {
    const char* collection;
    const char* one;
    const char* many;
};
// Indexed by the RecordKind value, so a new kind needs its entry at the same position. An entry
// too few still compiles and leaves null pointers at the end of the array.
constexpr std::array<KindNames, kRecordKindCount> kKinds{{
    {"clients", "client", "clients"},
    {"properties", "property", "properties"},
    {"jobs", "job", "jobs"},
    {"invoices", "invoice", "invoices"},
    {"cleaners", "cleaner", "cleaners"},
    {"notes", "note", "notes"},
    {"service_catalog", "service", "services"},
    {"recurring_jobs", "series", "series"},
}};

QString removalQuestion(const QString& lead, const RecordCounts& removed)
{
    // With nothing stored there is nothing to list or back up, so the question is the lead alone.
    if (removed.empty())
        return lead;
    return lead + QStringLiteral("\n\nWill be removed: ") + recordCountsText(removed) +
           QStringLiteral(". A backup is saved to the Brightwick Backups folder first.");
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Settings screen

QString formatSyncTime(const QString& stored, const DateTime& now)
{
    const auto parsed = DateTime::parse(stored);
    if (!parsed)
        return stored;
    const DateTime local = parsed->toLocal();
    // The difference is taken between epoch values, so the conversion to local time does not
    // affect it; only the printed stamp depends on the zone.
    const std::int64_t minutes = minutesSince(local, now);
    if (minutes < 1)
        return QStringLiteral("Just now");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("m ago");
    // Whole hours decide: 1439 minutes give 23 and read "23h ago", while 1440 give 24 and fall
    // through to the date.
    if (minutes / 60 < 24)
        return QString::number(minutes / 60) + QStringLiteral("h ago");
    return stamp(local);
}

QString lastSyncedText(const std::optional<QString>& stored, const DateTime& now)
{
    if (!stored)
        return QStringLiteral("Never");
    return formatSyncTime(*stored, now);
}

QString uiScaleLabel(double scale)
{
    // Rounding matters because 1.15 * 100 comes out just below 115 in binary floating point, and
    // truncation would show "114%".
    return QString::number(std::lround(scale * 100)) + '%';
}

double uiScaleAt(int step)
{
    // Steps outside 0 to 30 are clamped, which bounds the scale to 0.5 through 2.0; step 10 is
    // 1.0.
    return 0.5 + 0.05 * std::clamp(step, 0, kUiScaleSteps);
}

int uiScaleStep(double scale)
{
    // Rounds to the nearest step before clamping, so a quotient slightly below a whole number
    // still returns to the step it came from. A scale of 1.12 gives 12.4 and lands on step 12; 0.3
    // gives -4 and is raised to 0.
    return std::clamp(static_cast<int>(std::lround((scale - 0.5) / 0.05)), 0, kUiScaleSteps);
}

QString syncResultMessage(int count, int futureRecords)
{
    QString text = count < 1 ? QStringLiteral("Synced — everything is up to date")
                             : QStringLiteral("Synced — ") + QString::number(count) +
                                   QStringLiteral(" record(s) updated from other devices");
    // Independent of the count: with no updates and 2 records passed over, the text says that
    // everything is up to date and then mentions the 2.
    if (futureRecords > 0)
        text += QStringLiteral(". ") + QString::number(futureRecords) +
                QStringLiteral(" record(s) dated more than a day ahead were passed over");
    return text;
}

QString syncResultMessage(int count, const ImportReport& report)
{
    // The header only declares ImportReport, so its field is read here, where the full type is
    // known.
    return syncResultMessage(count, report.futureRecords);
}

QString syncAwaitingApprovalMessage(int count)
{
    QString text = QStringLiteral("This device is waiting for approval — nothing from it has been shared yet");
    // A count of zero adds nothing, so the message does not claim that anything arrived.
    if (count > 0)
        text += QStringLiteral(". ") + QString::number(count) + QStringLiteral(" record(s) updated from other devices");
    return text;
}

QString syncFailedMessage(const QString& reason)
{
    return QStringLiteral("Sync failed: ") + reason;
}

bool RecordCounts::empty() const
{
    return std::all_of(counts.begin(), counts.end(), [](int count) { return count == 0; });
}

QString recordCountsText(const RecordCounts& counts)
{
    QStringList parts;
    for (std::size_t kind = 0; kind < kRecordKindCount; ++kind)
        if (counts.counts[kind] != 0)
            parts << counted(counts.counts[kind], kKinds[kind].one, kKinds[kind].many);
    // This check must come before takeLast, which may not be called on an empty list.
    if (parts.isEmpty())
        return QStringLiteral("none");
    // Removing the last part first lets the rest be joined by commas: "3 clients", "1 property"
    // and "2 notes" become "3 clients, 1 property" plus " and 2 notes". A single part is returned
    // alone.
    const QString last = parts.takeLast();
    return parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

RecordCounts BackupCounts::replacedOf(const RecordCounts& stored) const
{
    RecordCounts replaced;
    // A kind the backup does not name counts as zero even when records of it are stored: with 5
    // stored jobs and no "jobs" in the document, the result has 0 jobs.
    for (std::size_t kind = 0; kind < kRecordKindCount; ++kind)
        replaced.counts[kind] = replaces[kind] ? stored.counts[kind] : 0;
    return replaced;
}

BackupCounts backupCounts(const RecordMap& document)
{
    BackupCounts counts;
    if (!document.is_object())
        return counts;
    for (std::size_t kind = 0; kind < kRecordKindCount; ++kind) {
        const char* collection = kKinds[kind].collection;
        const auto list = document.find(collection);
        // Being named in the document is not enough: the collection must also be one that
        // ExportService lists, otherwise it counts neither as replaced nor as incoming.
        if (list == document.end() || !ExportService::collections().contains(QLatin1String(collection)))
            continue;
        // Set as soon as the collection is named, whatever its value. An empty list, or a value
        // that is not a list, therefore marks the stored records as replaced while bringing 0.
        counts.replaces[kind] = true;
        counts.records.counts[kind] = list->is_array() ? static_cast<int>(list->size()) : 0;
    }
    return counts;
}

QString clearDataQuestion(const RecordCounts& removed)
{
    return removalQuestion(QStringLiteral("This will permanently delete all clients, properties, jobs, invoices, and "
                                          "cleaners. Your app will be empty. This cannot be undone."),
                           removed);
}

QString demoDataQuestion(const RecordCounts& removed)
{
    return removalQuestion(QStringLiteral("This will delete all existing data and replace it with sample demo data. "
                                          "Use this for testing only."),
                           removed);
}

QString importBackupQuestion(const RecordCounts& replaced, const RecordCounts& incoming)
{
    // `replaced` should hold only what the import removes, as replacedOf works it out, not
    // everything stored. When it is zero throughout, the text speaks of importing only and
    // mentions no backup.
    if (replaced.empty())
        return QStringLiteral("The records of the backup (") + recordCountsText(incoming) +
               QStringLiteral(") will be imported.");
    return QStringLiteral("The records stored now (") + recordCountsText(replaced) +
           QStringLiteral(") will be replaced by those of the backup (") + recordCountsText(incoming) +
           QStringLiteral(").\n\nA backup of the current data is saved to the Brightwick Backups folder first.");
}

// ---------------------------------------------------------------------------------------------------------
// Manage devices page

QString lastSeenText(const QString& stored, const DateTime& now)
{
    const auto parsed = DateTime::parse(stored);
    if (!parsed)
        return stored;
    const DateTime local = parsed->toLocal();
    const std::int64_t minutes = minutesSince(local, now);
    // The limits match those of formatSyncTime, since whole minutes make "<= 0" the same as "< 1".
    // Only the fallback differs: a date without padding or time of day.
    if (minutes <= 0)
        return QStringLiteral("Just now");
    if (minutes <= 59)
        return QString::number(minutes) + QStringLiteral("m ago");
    if (minutes / 60 <= 23)
        return QString::number(minutes / 60) + QStringLiteral("h ago");
    return QString::number(local.month()) + '/' + QString::number(local.day()) + '/' + QString::number(local.year());
}

std::vector<DeviceRow> deviceRows(const RecordMap& manifest, const QString& selfId, const DateTime& now)
{
    std::vector<DeviceRow> rows;
    if (!manifest.is_object())
        return rows;
    const auto devices = manifest.find("devices");
    if (devices == manifest.end() || !devices->is_object())
        return rows;
    // The administrators are gathered once before the rows are built. A missing list leaves every
    // device a member, and entries that are not text are skipped.
    QStringList admins;
    if (const auto list = manifest.find("adminDevices"); list != manifest.end() && list->is_array())
        for (const RecordMap& admin : *list)
            if (admin.is_string())
                admins << QString::fromStdString(admin.get<std::string>());
    for (const auto& [key, entry] : devices->items()) {
        DeviceRow row;
        row.key = QString::fromStdString(key);
        // An entry that is not an object still yields a row, named "Unknown", so the device
        // remains visible under its key.
        row.name = optionalText(entry, "name").value_or(QStringLiteral("Unknown"));
        row.isSelf = row.key == selfId;
        row.isAdmin = admins.contains(row.key);
        row.subtitle = (row.isAdmin ? QStringLiteral("Admin") : QStringLiteral("Member")) +
                       QStringLiteral(" | Last seen: ") + lastSeenText(textOf(entry, "lastSeen"), now);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<PendingRow> pendingRows(const RecordMap& manifest)
{
    std::vector<PendingRow> rows;
    if (!manifest.is_object())
        return rows;
    const auto pending = manifest.find("pendingDevices");
    if (pending == manifest.end() || !pending->is_object())
        return rows;
    // The entry's key is the only identifier in the row; names may repeat or be missing, so a
    // request is to be told apart by key.
    for (const auto& [key, entry] : pending->items())
        rows.push_back({QString::fromStdString(key), optionalText(entry, "name").value_or(QStringLiteral("Unknown")),
                        QStringLiteral("Requested: ") + textOf(entry, "requestedAt")});
    return rows;
}

QString removeDeviceQuestion(const QString& name)
{
    return QStringLiteral("Remove \"") + name +
           QStringLiteral("\" from this sync group? They will need to be re-approved to rejoin.");
}

// ---------------------------------------------------------------------------------------------------------
// Sync log page

LogEntryView logEntryView(const RecordMap& entry)
{
    LogEntryView view;
    const QString action = textOf(entry, "action");
    if (action == QLatin1String("create")) {
        view.iconName = QStringLiteral("add_circle_outline");
        view.iconRole = ColorRole::success;
    } else if (action == QLatin1String("update")) {
        view.iconName = QStringLiteral("edit");
        view.iconRole = ColorRole::accent;
    } else if (action == QLatin1String("delete")) {
        view.iconName = QStringLiteral("remove_circle_outline");
        view.iconRole = ColorRole::danger;
    } else {
        // Unknown or missing actions take a neutral icon, so the entry is still shown.
        view.iconName = QStringLiteral("sync");
        view.iconRole = ColorRole::textMuted;
    }
    view.title = action.toUpper() + ' ' + textOf(entry, "recordType");
    view.device = QStringLiteral("by ") + optionalText(entry, "deviceName").value_or(QStringLiteral("Unknown"));
    QString id = textOf(entry, "recordId");
    // An id of exactly 8 characters stays whole; from 9 on, the first 8 are followed by dots.
    if (id.size() > 8)
        id = id.left(8) + QStringLiteral("...");
    view.id = QStringLiteral("ID: ") + id;

    // On a value that is not an object, find returns end, so a malformed entry simply has no
    // change lines.
    if (const auto changes = entry.find("changes"); changes != entry.end() && changes->is_object()) {
        int shown = 0;
        for (const auto& [field, value] : changes->items()) {
            if (shown == 3)
                break;
            ++shown;
            const QString name = QString::fromStdString(field);
            // An object is read as a change with two sides; any other value is printed as it is. A
            // side that is absent reads "null", the same text plain gives for a stored null.
            if (value.is_object()) {
                const auto from = value.find("from");
                const auto to = value.find("to");
                view.changes << name + QStringLiteral(": ") +
                                    (from == value.end() ? QStringLiteral("null") : plain(*from)) +
                                    QStringLiteral(" -> ") + (to == value.end() ? QStringLiteral("null") : plain(*to));
                // Each line added to changes needs its flag here in the same step, because the two
                // lists are matched by position.
                view.changeIsArrow.push_back(true);
            } else {
                view.changes << name + QStringLiteral(": ") + plain(value);
                view.changeIsArrow.push_back(false);
            }
        }
        // With 5 changed fields, 3 are shown and the last line says "...and 2 more field(s)"; with
        // 3 or fewer the rest is 0 and no line is added.
        const auto rest = static_cast<int>(changes->size()) - shown;
        if (rest > 0) {
            view.changes << QStringLiteral("...and ") + QString::number(rest) + QStringLiteral(" more field(s)");
            view.changeIsArrow.push_back(false);
        }
    }

    const QString timestamp = textOf(entry, "timestamp");
    const auto parsed = DateTime::parse(timestamp);
    // A readable time is converted to local before printing; an unreadable one is shown as stored
    // rather than dropped.
    view.time = parsed ? stamp(parsed->toLocal()) : timestamp;
    return view;
}

} // namespace brightwick
