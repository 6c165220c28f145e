/*
 * Turns the store's collections and settings into one JSON document and puts such a document back.
 * Both directions walk collections(), so a name added there is exported, checked and restored
 * alike. An export builds the whole document in memory, gives it a timestamped name and then
 * writes the file. An import runs parse, check and conversion in that order and touches the store
 * only in its last call, so a failure before that leaves the data unchanged.
 */
#include "services/export_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>

#include "core/io/atomic_file.h"
#include "core/json/bounded_parser.h"
#include "core/json/indented_writer.h"
#include "core/time/date_time.h"
#include "platform/documents_folder.h"
#include "services/sync_service.h"

namespace brightwick {

namespace {

const char* const kSettingsKey = "settings";
const char* const kDeviceIdKey = "sync_device_id";

using json::dumpIndented;

const char* kindOf(const RecordMap& value)
{
    return value.type_name();
}

// The text a setting value is stored as: text unchanged, anything else in its compact JSON form
// (0.07 as "0.07", true as "true").
QString settingText(const RecordMap& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Compact and without ASCII escaping; the replace handler puts U+FFFD in place of invalid
    // UTF-8, where the default would throw.
    return QString::fromStdString(value.dump(-1, ' ', false, RecordMap::error_handler_t::replace));
}

// Checks the whole document before anything is written; throws BackupFormatError naming the place.
void checkDocument(const RecordMap& document)
{
    // A top-level list would otherwise pass as a document that names no collections, and the
    // import would report 0 records instead of an error.
    if (!document.is_object())
        throw BackupFormatError(std::string("The backup is not a JSON object but ") + kindOf(document));
    for (const QString& collection : ExportService::collections()) {
        const std::string name = collection.toStdString();
        const auto it = document.find(name);
        // A collection may be missing, but one given as null is present and fails the list check
        // below.
        if (it == document.end())
            continue;
        if (!it->is_array())
            throw BackupFormatError(name + ": not a list but " + kindOf(*it));
        std::size_t index = 0;
        for (const RecordMap& element : *it) {
            // The index advances here, before the checks, so a fault in the fourth job reads
            // "jobs[3]: ".
            const std::string where = name + "[" + std::to_string(index++) + "]: ";
            if (!element.is_object())
                throw BackupFormatError(where + "not an object but " + kindOf(element));
            const auto id = element.find("id");
            if (id == element.end())
                throw BackupFormatError(where + "id is missing");
            if (!id->is_string())
                throw BackupFormatError(where + "id is not text");
            // Measured in bytes, not characters, so accented letters count more than once. The
            // text check has to come first, because get_ref throws on other types.
            if (!box::BoxKey::fits(id->get_ref<const std::string&>()))
                throw BackupFormatError(where + "id is longer than " + std::to_string(box::kMaxKeyBytes) +
                                        " UTF-8 bytes");
            // JSON has no form for infinity or NaN, so such a number could not be written out
            // again.
            if (json::hasNonFiniteNumber(element))
                throw BackupFormatError(where + "a number is not finite");
        }
    }
    const auto settings = document.find(kSettingsKey);
    if (settings == document.end())
        return;
    if (!settings->is_object())
        throw BackupFormatError(std::string("settings: not an object but ") + kindOf(*settings));
    // Only the names are checked; a value of any type is accepted, since settingText can turn it
    // into text.
    for (auto entry = settings->begin(); entry != settings->end(); ++entry) {
        if (!box::BoxKey::fits(entry.key()))
            throw BackupFormatError("settings: a name is longer than " + std::to_string(box::kMaxKeyBytes) +
                                    " UTF-8 bytes");
    }
}

// One record that cannot be read fails the whole export, so a backup never lacks a record without
// notice.
RecordMap buildDocument(const StorageService& store, const DateTime& at)
{
    RecordMap document = RecordMap::object();
    for (const QString& collection : ExportService::collections()) {
        RecordMap list = RecordMap::array();
        store.forEachEntry(collection, [&](std::string_view id, std::optional<std::string_view> text, std::uint64_t) {
            const std::string where = collection.toStdString() + " record " + std::string(id) + ": ";
            if (!text)
                throw BackupWriteError(where + "the stored value is not text");
            try {
                list.push_back(StorageService::decode(*text));
            } catch (const RecordDecodeError& e) {
                throw BackupWriteError(where + e.what());
            }
        });
        // An empty collection is still written, as an empty list, so restoring the backup empties
        // that collection too.
        document[collection.toStdString()] = std::move(list);
    }
    RecordMap settings = RecordMap::object();
    const auto all = store.getAllSettings();
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        settings[it.key().toStdString()] = it.value().toStdString();
    document[kSettingsKey] = std::move(settings);
    // Informational only: the import reads neither this nor "appVersion".
    document["exportedAt"] = at.toLocal().toIsoString();
    document["appVersion"] = ExportService::kAppVersion;
    return document;
}

} // namespace

const QStringList& ExportService::collections()
{
    static const QStringList names{"clients", "properties", "jobs", "invoices", "notes", "cleaners", "recurring_jobs"};
    return names;
}

ExportService::ExportService(StorageService& store) : m_store(store) {}

// Only the address is kept, so the folder object must outlive the service.
ExportService::ExportService(StorageService& store, const DocumentsFolder& documents)
    : m_store(store), m_documents(&documents)
{
}

QString ExportService::documentsPath() const
{
    return m_documents ? m_documents->path() : m_store.directory();
}

RecordMap ExportService::exportAll() const
{
    return buildDocument(m_store, DateTime::now());
}

std::string ExportService::exportToJson() const
{
    return dumpIndented(exportAll());
}

QString ExportService::backupFileName(const DateTime& time)
{
    QString stamp = time.toLocal().toText();
    // Windows does not allow colons in file names. "2025-01-05T14:03:07.123" becomes
    // "2025-01-05T14-03-07.123" here, and the cut at the point then drops the milliseconds.
    stamp.replace(':', '-');
    const auto point = stamp.indexOf('.');
    if (point >= 0)
        stamp.truncate(point);
    return QString("Brightwick-backup-" + stamp + ".json");
}

QString ExportService::exportToFile() const
{
    const QString folder = documentsPath();
    if (folder.isEmpty())
        throw BackupWriteError("The documents folder is not known on this system");
    if (!QDir().mkpath(folder))
        throw BackupWriteError("Cannot create the folder " + folder.toStdString());

    // One time serves both "exportedAt" and the file name, so the two agree.
    const DateTime now = DateTime::now();
    const std::string bytes = dumpIndented(buildDocument(m_store, now));

    const QString name = backupFileName(now);
    const QString stem = name.chopped(5); // without ".json"
    QString path = QDir(folder).filePath(name);
    // Names are to the second, so two quick backups can collide. Each try starts from the bare
    // stem: with the plain name and "-2" taken, the next is "-3", not "-2-3".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QString(stem + "-" + QString::number(n) + ".json"));

    try {
        io::writeFileAtomically(std::filesystem::path(QFile::encodeName(path).toStdString()), bytes);
    } catch (const io::FileIoError& e) {
        throw BackupWriteError("Cannot write " + path.toStdString() + ": " + e.what());
    }
    return path;
}

int ExportService::importFromJson(const std::string& text)
{
    RecordMap document;
    try {
        document = json::parseBounded(text);
    } catch (const json::JsonTextError& e) {
        throw BackupFormatError(std::string("The backup is not valid JSON: ") + e.what());
    }
    // The conversions below rely on this check: they take each list, object and text id as given
    // without testing again.
    checkDocument(document);

    int count = 0;
    std::vector<CollectionContent> replacements;
    for (const QString& collection : collections()) {
        const auto it = document.find(collection.toStdString());
        if (it == document.end())
            continue;
        CollectionContent content{collection, {}};
        content.records.reserve(it->size());
        for (RecordMap& element : *it) {
            // The id is copied out before the element is moved away; the stored record still
            // contains its "id".
            QString id = QString::fromStdString(element["id"].get<std::string>());
            content.records.emplace_back(std::move(id), std::move(element));
        }
        // Settings are not counted: 3 clients, 2 jobs and 10 settings answer 5.
        count += static_cast<int>(content.records.size());
        replacements.push_back(std::move(content));
    }

    std::vector<std::pair<QString, QString>> values;
    const auto settings = document.find(kSettingsKey);
    if (settings != document.end()) {
        // This installation keeps its own device id: two installations with one id would write the same
        // snapshot file and pass over each other's. One without an id (a new machine) takes the backup's.
        const auto ownId = m_store.getSetting(QString::fromLatin1(kDeviceIdKey));
        // A stored id that is not a plain device id counts as none, so the backup's id replaces
        // it.
        const bool keepOwnId = ownId && SyncService::isPlainDeviceId(*ownId);
        for (auto entry = settings->begin(); entry != settings->end(); ++entry) {
            // A null entry is passed over, which leaves a setting already stored under that name
            // as it is.
            if (entry->is_null() || (keepOwnId && entry.key() == kDeviceIdKey))
                continue;
            values.emplace_back(QString::fromStdString(entry.key()), settingText(*entry));
        }
    }
    // Every replaced collection and the settings go in together, or nothing changes.
    m_store.replaceCollections(replacements, values);
    return count;
}

} // namespace brightwick
