#include "services/sync_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "core/json/record_reader.h"
#include "models/models.h"
#include "platform/folder_watcher.h"

namespace brightwick {

namespace {

const QString kDirectoryKey = QStringLiteral("sync_directory");
const QString kEnabledKey = QStringLiteral("sync_enabled");
const QString kDeviceIdKey = QStringLiteral("sync_device_id");
const QString kDeviceNameKey = QStringLiteral("sync_device_name");
const QString kLastSyncedKey = QStringLiteral("sync_last_synced");
const QString kCalendarIdKey = QStringLiteral("calendar_id");
const QString kCalendarSyncKey = QStringLiteral("calendar_sync_enabled");

const QString kPrefix = QStringLiteral("brightwick_");
const QString kJsonSuffix = QStringLiteral(".json");

// A snapshot file or manifest that is not what it should be; the import passes the file over.
class MalformedFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string toStd(const QString& text)
{
    return text.toStdString();
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The whole content of a file, or none when it cannot be read.
std::optional<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// JSON text, or a discarded value when it does not parse.
RecordMap parseJson(const QByteArray& bytes)
{
    return RecordMap::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

std::string dumpIndented(const RecordMap& value)
{
    return value.dump(2, ' ', false, RecordMap::error_handler_t::replace);
}

// The object under a key of a manifest: a copy, empty when the key is missing or null. Another kind is an
// error that reaches the caller.
RecordMap objectAt(const RecordMap& manifest, const char* key)
{
    const auto it = manifest.find(key);
    if (it == manifest.end() || it->is_null())
        return RecordMap::object();
    if (!it->is_object())
        throw MalformedFileError(std::string("The sync manifest's \"") + key + "\" is not an object");
    return *it;
}

// "adminDevices" as a list of text: empty when missing or null.
RecordMap textListAt(const RecordMap& manifest, const char* key)
{
    const auto it = manifest.find(key);
    if (it == manifest.end() || it->is_null())
        return RecordMap::array();
    if (!it->is_array() || !std::all_of(it->begin(), it->end(), [](const RecordMap& v) { return v.is_string(); }))
        throw MalformedFileError(std::string("The sync manifest's \"") + key + "\" is not a list of text");
    return *it;
}

// Re-indents compact or loosely spaced JSON text the way nlohmann's dump(2) writes it, starting at an
// indentation depth, copying strings and numbers as they are. Checks the JSON grammar as it goes and
// answers false on any fault, so that a damaged text is never passed on as a fragment of a snapshot.
class Indenter {
public:
    Indenter(std::string_view text, std::string& out) : m_p(text.data()), m_end(text.data() + text.size()), m_out(out)
    {
    }

    bool objectAt(int depth)
    {
        skipSpace();
        if (m_p == m_end || *m_p != '{' || !value(depth))
            return false;
        skipSpace();
        return m_p == m_end;
    }

private:
    static constexpr int kMaxDepth = 256;

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    void newline(int depth)
    {
        m_out += '\n';
        m_out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
    bool take(char c)
    {
        skipSpace();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    bool value(int depth)
    {
        if (depth > kMaxDepth)
            return false;
        skipSpace();
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return container(depth, '}', true);
        case '[':
            return container(depth, ']', false);
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }

    bool container(int depth, char close, bool isObject)
    {
        ++m_p;
        skipSpace();
        if (m_p != m_end && *m_p == close) {
            ++m_p;
            m_out += isObject ? "{}" : "[]";
            return true;
        }
        m_out += isObject ? '{' : '[';
        for (;;) {
            newline(depth + 1);
            if (isObject) {
                skipSpace();
                if (!string() || !take(':'))
                    return false;
                m_out += ": ";
            }
            if (!value(depth + 1))
                return false;
            skipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p == ',') {
                ++m_p;
                m_out += ',';
                continue;
            }
            if (*m_p != close)
                return false;
            ++m_p;
            newline(depth);
            m_out += close;
            return true;
        }
    }

    bool string()
    {
        if (m_p == m_end || *m_p != '"')
            return false;
        const char* start = m_p++;
        while (m_p != m_end) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c >= 0x20 && c != '"' && c != '\\') {
                ++m_p;
                continue;
            }
            if (c == '"') {
                ++m_p;
                m_out.append(start, m_p);
                return true;
            }
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (++m_p == m_end)
                    return false;
                const char e = *m_p++;
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i, ++m_p)
                        if (m_p == m_end || !std::isxdigit(static_cast<unsigned char>(*m_p)))
                            return false;
                } else if (!std::strchr("\"\\/bfnrt", e) || e == '\0') {
                    return false;
                }
                continue;
            }
            ++m_p;
        }
        return false;
    }

    bool literal(std::string_view word)
    {
        if (static_cast<std::size_t>(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_out.append(word);
        m_p += word.size();
        return true;
    }

    bool digits()
    {
        const char* start = m_p;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p != start;
    }

    bool number()
    {
        const char* start = m_p;
        if (m_p != m_end && *m_p == '-')
            ++m_p;
        if (m_p != m_end && *m_p == '0')
            ++m_p;
        else if (!digits())
            return false;
        if (m_p != m_end && *m_p == '.') {
            ++m_p;
            if (!digits())
                return false;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
        }
        m_out.append(start, m_p);
        return true;
    }

    const char* m_p;
    const char* m_end;
    std::string& m_out;
};

// Appends a stored record's text at a depth of the snapshot. Texts the indenter refuses are decoded (a
// text that is not a JSON object fails here, as reading the collection would) and written by nlohmann.
void appendRecord(std::string& out, const std::string& text, int depth)
{
    const std::size_t mark = out.size();
    if (Indenter(text, out).objectAt(depth))
        return;
    out.resize(mark);
    const std::string pretty = dumpIndented(StorageService::decode(text));
    std::string indent(1 + static_cast<std::size_t>(depth) * 2, ' ');
    indent.front() = '\n';
    for (const char c : pretty) {
        if (c == '\n')
            out += indent;
        else
            out += c;
    }
}

// Incoming records of the typed collections must read as their record type before they are stored.
using RecordCheck = bool (*)(const RecordMap&);

template <typename Record> bool readsAs(const RecordMap& map)
{
    try {
        (void)Record::fromJson(map);
        return true;
    } catch (const RecordFormatError&) {
        return false;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// None for "notes", whose entries are stored unchecked.
RecordCheck recordCheckFor(const QString& collection)
{
    static const std::pair<QString, RecordCheck> checks[] = {
        {QStringLiteral("clients"), &readsAs<Client>},   {QStringLiteral("properties"), &readsAs<Property>},
        {QStringLiteral("jobs"), &readsAs<Job>},         {QStringLiteral("invoices"), &readsAs<Invoice>},
        {QStringLiteral("cleaners"), &readsAs<Cleaner>}, {QStringLiteral("service_catalog"), &readsAs<CatalogService>},
    };
    for (const auto& [name, check] : checks)
        if (name == collection)
            return check;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Construction, identity

const QStringList& SyncService::snapshotCollections()
{
    static const QStringList names{"clients", "properties", "jobs", "invoices", "notes", "cleaners", "service_catalog"};
    return names;
}

bool SyncService::isPlainDeviceId(const QString& id)
{
    if (id.isEmpty() || id.size() > 128)
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
    });
}

SyncService::SyncService(StorageService& store, std::unique_ptr<FolderWatcher> watcher, int debounceMs, QObject* parent)
    : QObject(parent), m_store(store), m_watcher(watcher ? std::move(watcher) : makeSystemFolderWatcher())
{
    m_watcher->setParent(nullptr);
    m_debounceTimer.setSingleShot(true);
    m_debounceTimer.setInterval(debounceMs);
    connect(&m_debounceTimer, &QTimer::timeout, this, [this] {
        // Background work: a failure is not shown; the next change or "Sync Now" tries again.
        try {
            importData();
        } catch (const std::exception&) {
        }
    });
    connect(m_watcher.get(), &FolderWatcher::fileChanged, this, &SyncService::onFileChanged);
    connect(m_watcher.get(), &FolderWatcher::changesLost, this, &SyncService::restartDebounce);
    connect(m_watcher.get(), &FolderWatcher::failed, this, &SyncService::stopWatching);
}

SyncService::~SyncService()
{
    stopWatching();
}

QString SyncService::deviceId()
{
    if (const auto stored = m_store.getSetting(kDeviceIdKey); stored && isPlainDeviceId(*stored))
        return *stored;
    // Missing, empty, or a text that cannot name a file (a backup import may have set anything).
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_store.setSetting(kDeviceIdKey, id);
    return id;
}

std::optional<QString> SyncService::deviceName() const
{
    return m_store.getSetting(kDeviceNameKey);
}

bool SyncService::hasDeviceName() const
{
    const auto name = deviceName();
    return name && !name->isEmpty();
}

void SyncService::setDeviceName(const QString& name)
{
    m_store.setSetting(kDeviceNameKey, name);
}

QString SyncService::selfName() const
{
    return deviceName().value_or(QStringLiteral("Unnamed Device"));
}

std::optional<QString> SyncService::configuredFolder() const
{
    auto folder = m_store.getSetting(kDirectoryKey);
    if (!folder || folder->isEmpty())
        return std::nullopt;
    return folder;
}

void SyncService::stampLastSynced()
{
    m_store.setSetting(kLastSyncedKey, DateTime::now().toLocal().toText());
}

// ---------------------------------------------------------------------------------------------------------
// Files

void SyncService::writeFileAtomically(const QString& path, const std::string& bytes)
{
    const QFileInfo target(path);
    // Hidden, and neither "brightwick_..." nor "....json": no reader or watch takes it for a snapshot.
    const QString temp = target.absolutePath() + "/." + target.fileName() + ".tmp-" +
                         QString::number(QRandomGenerator::global()->generate64(), 16);
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw SyncError("Cannot write " + toStd(path) + ": " + toStd(file.errorString()));
    const auto fail = [&](const QString& why) {
        file.close();
        QFile::remove(temp);
        throw SyncError("Cannot write " + toStd(path) + ": " + toStd(why));
    };
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size || !file.flush())
        fail(file.errorString());
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0)
        fail(QStringLiteral("the data did not reach the disk"));
#endif
    file.close();
    std::error_code error;
    std::filesystem::rename(fsPath(temp), fsPath(path), error);
    if (error) {
        QFile::remove(temp);
        throw SyncError("Cannot write " + toStd(path) + ": " + error.message());
    }
}

std::string SyncService::buildSnapshotText(const StorageService& store, const RecordMap& header)
{
    // Indenting adds about half again to compact record text; reserve once instead of growing by copies.
    std::size_t compact = 0;
    for (const QString& collection : snapshotCollections())
        store.forEachText(collection, [&](const std::string&, const std::string& text) { compact += text.size(); });
    std::string out;
    out.reserve(compact + compact / 2 + 4096);
    out += '{';
    bool first = true;
    const auto key = [&](const std::string& name) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += RecordMap(name).dump();
        out += ": ";
    };
    for (const auto& [name, value] : header.items()) {
        key(name);
        const std::size_t mark = out.size();
        if (!Indenter(value.dump(), out).objectAt(1)) {
            out.resize(mark);
            out += value.dump(-1, ' ', false, RecordMap::error_handler_t::replace);
        }
    }
    for (const QString& collection : snapshotCollections()) {
        key(toStd(collection));
        out += '[';
        bool any = false;
        store.forEachText(collection, [&](const std::string&, const std::string& text) {
            out += any ? ",\n    " : "\n    ";
            any = true;
            appendRecord(out, text, 2);
        });
        out += any ? "\n  ]" : "]";
    }
    out += "\n}";
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// Snapshots

void SyncService::exportData()
{
    const auto folder = configuredFolder();
    if (!folder)
        return;
    if (!isApproved())
        return;
    if (!QDir().mkpath(*folder))
        throw SyncError("Cannot create the sync folder " + toStd(*folder));

    const QString id = deviceId();
    RecordMap header = RecordMap::object();
    header["deviceId"] = toStd(id);
    header["deviceName"] = toStd(deviceName().value_or(QStringLiteral("Unknown")));
    header["exportedAt"] = toStd(DateTime::now().toUtcText());
    header["version"] = toStd(version());
    writeFileAtomically(*folder + "/" + snapshotFileName(id), buildSnapshotText(m_store, header));

    ensureManifest();
    stampLastSynced();
}

int SyncService::importData()
{
    const auto folder = configuredFolder();
    if (!folder || m_isImporting)
        return 0;
    m_isImporting = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_isImporting};

    if (!QFileInfo(*folder).isDir())
        return 0;
    const QString ownName = snapshotFileName(deviceId());
    ImportReport report;

    std::error_code error;
    std::filesystem::directory_iterator entries(fsPath(*folder), error);
    if (error)
        throw SyncError("Cannot list the sync folder " + toStd(*folder) + ": " + error.message());
    std::vector<QString> names; // listing order, unsorted
    for (const auto end = std::filesystem::directory_iterator(); entries != end; entries.increment(error)) {
        if (error)
            break;
        std::error_code kindError;
        if (!entries->is_regular_file(kindError)) // follows links
            continue;
        names.push_back(QFile::decodeName(QByteArray::fromStdString(entries->path().filename().native())));
    }
    if (error)
        throw SyncError("Cannot list the sync folder " + toStd(*folder) + ": " + error.message());

    for (const QString& name : names) {
        if (!name.endsWith(kJsonSuffix) || !name.startsWith(kPrefix) || name == ownName ||
            name == QLatin1String("brightwick_sync-changelog.json") ||
            name == QLatin1String("brightwick_sync-manifest.json"))
            continue;
        try {
            const auto bytes = readWholeFile(*folder + "/" + name);
            if (!bytes)
                throw MalformedFileError("unreadable");
            const RecordMap document = parseJson(*bytes);
            if (!document.is_object())
                throw MalformedFileError("not a JSON object");
            const auto writer = document.find("deviceId");
            if (writer != document.end() && !writer->is_string())
                throw MalformedFileError("\"deviceId\" is not text");
            const ManifestFile manifest = readManifestFile();
            if (manifest.state == ManifestState::Read) {
                const RecordMap devices = objectAt(manifest.manifest, "devices");
                if (writer == document.end() || !devices.contains(writer->get_ref<const std::string&>()))
                    throw MalformedFileError("not from an approved device");
            }
            const MergeResult merged = mergeData(document);
            report.merged += merged.merged;
            report.rejectedRecords += merged.rejected;
            ++report.snapshotsMerged;
        } catch (const MalformedFileError&) {
            ++report.snapshotsPassedOver;
        }
    }

    m_lastImport = report;
    if (report.merged > 0) {
        stampLastSynced();
        if (m_onDataChanged)
            m_onDataChanged();
    }
    Q_EMIT importFinished(report.merged);
    return report.merged;
}

MergeResult SyncService::mergeData(const RecordMap& document)
{
    MergeResult result;
    for (const QString& collection : snapshotCollections()) {
        const auto list = document.find(toStd(collection));
        if (list == document.end() || !list->is_array())
            continue;
        const RecordCheck check = recordCheckFor(collection);
        std::vector<std::pair<QString, RecordMap>> accepted;
        std::unordered_map<std::string, std::size_t> acceptedAt; // id -> index in accepted

        for (const RecordMap& element : *list) {
            const auto idValue = element.is_object() ? element.find("id") : element.end();
            if (!element.is_object() || idValue == element.end() || !idValue->is_string()) {
                ++result.rejected;
                continue;
            }
            const std::string& id = idValue->get_ref<const std::string&>();
            const QString key = QString::fromStdString(id);

            // The version this element competes with: one accepted earlier in this list, or the stored one.
            const auto earlier = acceptedAt.find(id);
            std::optional<std::string> storedText;
            if (earlier == acceptedAt.end())
                storedText = m_store.getText(collection, key);
            if (earlier != acceptedAt.end() || storedText) {
                if (storedText && *storedText == StorageService::encode(element))
                    continue; // the same record: nothing to do
                std::optional<DateTime> local;
                if (earlier != acceptedAt.end()) {
                    local = parseTime(accepted[earlier->second].second);
                } else {
                    try {
                        local = parseTime(StorageService::decode(*storedText));
                    } catch (const RecordDecodeError&) {
                    }
                }
                const auto remote = parseTime(element);
                if (!local || !remote || !(*remote > *local))
                    continue;
            }
            if (check && !check(element)) {
                ++result.rejected;
                continue;
            }
            if (earlier != acceptedAt.end()) {
                accepted[earlier->second].second = element;
            } else {
                acceptedAt.emplace(id, accepted.size());
                accepted.emplace_back(key, element);
            }
            ++result.merged;
        }
        if (!accepted.empty())
            m_store.putMany(collection, accepted);
    }
    return result;
}

std::optional<DateTime> SyncService::parseTime(const RecordMap& record)
{
    if (!record.is_object())
        return std::nullopt;
    auto value = record.find("updatedAt");
    if (value == record.end() || value->is_null())
        value = record.find("createdAt");
    if (value == record.end() || !value->is_string())
        return std::nullopt;
    return DateTime::parse(std::string_view(value->get_ref<const std::string&>()));
}

int SyncService::syncNow()
{
    exportData();
    return importData();
}

// ---------------------------------------------------------------------------------------------------------
// Manifest

SyncService::ManifestFile SyncService::readManifestFile() const
{
    const auto folder = configuredFolder();
    if (!folder)
        return {};
    const QString path = *folder + "/" + manifestFileName();
    if (!QFileInfo::exists(path))
        return {};
    ManifestFile file;
    file.state = ManifestState::Unreadable;
    if (const auto bytes = readWholeFile(path)) {
        RecordMap manifest = parseJson(*bytes);
        if (manifest.is_object()) {
            file.state = ManifestState::Read;
            file.manifest = std::move(manifest);
        }
    }
    return file;
}

std::optional<RecordMap> SyncService::readManifest() const
{
    ManifestFile file = readManifestFile();
    if (file.state != ManifestState::Read)
        return std::nullopt;
    return std::move(file.manifest);
}

void SyncService::writeManifest(const RecordMap& manifest)
{
    const auto folder = configuredFolder();
    if (!folder)
        return;
    if (!QDir().mkpath(*folder))
        throw SyncError("Cannot create the sync folder " + toStd(*folder));
    writeFileAtomically(*folder + "/" + manifestFileName(), dumpIndented(manifest));
}

RecordMap SyncService::ensureManifest()
{
    const ManifestFile file = readManifestFile();
    if (file.state == ManifestState::Unreadable)
        throw ManifestUnreadableError("The sync manifest exists but cannot be read; it was left unchanged");
    const std::string id = toStd(deviceId());
    const std::string name = toStd(selfName());
    const std::string now = toStd(DateTime::now().toUtcText());

    if (file.state == ManifestState::Missing) {
        RecordMap manifest = RecordMap::object();
        manifest["createdBy"] = id;
        manifest["adminDevices"] = RecordMap::array({id});
        RecordMap entry = RecordMap::object();
        entry["name"] = name;
        entry["role"] = "admin";
        entry["lastSeen"] = now;
        manifest["devices"] = RecordMap::object();
        manifest["devices"][id] = std::move(entry);
        manifest["pendingDevices"] = RecordMap::object();
        writeManifest(manifest);
        return manifest;
    }

    try {
        RecordMap manifest = file.manifest;
        RecordMap devices = objectAt(manifest, "devices");
        RecordMap pending = objectAt(manifest, "pendingDevices");
        if (devices.contains(id)) {
            RecordMap& entry = devices[id];
            if (!entry.is_object())
                throw MalformedFileError("The sync manifest's entry of this device is not an object");
            entry["lastSeen"] = now;
            entry["name"] = name;
            manifest["devices"] = std::move(devices);
            writeManifest(manifest);
            return manifest;
        }
        if (pending.contains(id))
            return manifest; // the request stands, with its first "requestedAt"
        RecordMap request = RecordMap::object();
        request["name"] = name;
        request["requestedAt"] = now;
        pending[id] = std::move(request);
        manifest["pendingDevices"] = std::move(pending);
        writeManifest(manifest);
        return manifest;
    } catch (const MalformedFileError& e) {
        throw SyncError(e.what());
    }
}

bool SyncService::isApproved()
{
    const ManifestFile file = readManifestFile();
    if (file.state != ManifestState::Read)
        return true;
    try {
        return objectAt(file.manifest, "devices").contains(toStd(deviceId()));
    } catch (const MalformedFileError& e) {
        throw SyncError(e.what());
    }
}

bool SyncService::isAdmin()
{
    const ManifestFile file = readManifestFile();
    if (file.state != ManifestState::Read)
        return true;
    const auto admins = file.manifest.find("adminDevices");
    if (admins == file.manifest.end() || admins->is_null())
        return false;
    if (!admins->is_array())
        throw SyncError("The sync manifest's \"adminDevices\" is not a list");
    const RecordMap id = toStd(deviceId());
    return std::find(admins->begin(), admins->end(), id) != admins->end();
}

bool SyncService::editManifestAsAdmin(const std::function<bool(RecordMap& manifest)>& edit)
{
    if (!isAdmin())
        return false;
    auto manifest = readManifest();
    if (!manifest)
        return false;
    try {
        if (!edit(*manifest))
            return false;
    } catch (const MalformedFileError& e) {
        throw SyncError(e.what());
    }
    writeManifest(*manifest);
    return true;
}

bool SyncService::approveDevice(const QString& id)
{
    return editManifestAsAdmin([&](RecordMap& manifest) {
        const std::string key = toStd(id);
        RecordMap pending = objectAt(manifest, "pendingDevices");
        RecordMap devices = objectAt(manifest, "devices");
        if (!pending.contains(key))
            return false;
        const RecordMap request = pending[key];
        pending.erase(key);
        const auto textOf = [&](const char* field) -> std::optional<std::string> {
            if (!request.is_object() || !request.contains(field) || !request[field].is_string())
                return std::nullopt;
            return request[field].get<std::string>();
        };
        RecordMap entry = RecordMap::object();
        entry["name"] = textOf("name").value_or("Unknown Device");
        entry["role"] = "member";
        entry["lastSeen"] = textOf("requestedAt").value_or(toStd(DateTime::now().toUtcText()));
        devices[key] = std::move(entry);
        manifest["pendingDevices"] = std::move(pending);
        manifest["devices"] = std::move(devices);
        return true;
    });
}

bool SyncService::rejectDevice(const QString& id)
{
    return editManifestAsAdmin([&](RecordMap& manifest) {
        RecordMap pending = objectAt(manifest, "pendingDevices");
        pending.erase(toStd(id));
        manifest["pendingDevices"] = std::move(pending);
        return true;
    });
}

bool SyncService::promoteToAdmin(const QString& id)
{
    return editManifestAsAdmin([&](RecordMap& manifest) {
        const std::string key = toStd(id);
        RecordMap admins = textListAt(manifest, "adminDevices");
        RecordMap devices = objectAt(manifest, "devices");
        if (std::find(admins.begin(), admins.end(), RecordMap(key)) == admins.end())
            admins.push_back(key);
        if (devices.contains(key)) {
            if (!devices[key].is_object())
                throw MalformedFileError("The sync manifest's entry of " + key + " is not an object");
            devices[key]["role"] = "admin";
        }
        manifest["adminDevices"] = std::move(admins);
        manifest["devices"] = std::move(devices);
        return true;
    });
}

bool SyncService::removeDevice(const QString& id)
{
    return editManifestAsAdmin([&](RecordMap& manifest) {
        const std::string key = toStd(id);
        RecordMap devices = objectAt(manifest, "devices");
        RecordMap admins = textListAt(manifest, "adminDevices");
        devices.erase(key);
        if (const auto at = std::find(admins.begin(), admins.end(), RecordMap(key)); at != admins.end())
            admins.erase(at);
        manifest["devices"] = std::move(devices);
        manifest["adminDevices"] = std::move(admins);
        return true;
    });
}

// ---------------------------------------------------------------------------------------------------------
// Watching and the change log

void SyncService::startWatching()
{
    stopWatching();
    const auto folder = configuredFolder();
    if (!folder || !syncEnabled() || !QFileInfo(*folder).isDir())
        return;
    m_watcher->start(*folder);
}

void SyncService::stopWatching()
{
    m_debounceTimer.stop();
    m_watcher->stop();
}

bool SyncService::isWatching() const
{
    return m_watcher->isWatching();
}

void SyncService::onFileChanged(const QString& name)
{
    if (!name.endsWith(kJsonSuffix) || !name.startsWith(kPrefix))
        return;
    if (name == snapshotFileName(deviceId()))
        return; // this device's own export
    restartDebounce();
}

void SyncService::restartDebounce()
{
    m_debounceTimer.start();
}

std::vector<RecordMap> SyncService::readChangelog() const
{
    const auto folder = configuredFolder();
    if (!folder)
        return {};
    const QString path = *folder + "/" + changelogFileName();
    if (!QFileInfo::exists(path))
        return {};
    const auto bytes = readWholeFile(path);
    if (!bytes)
        return {};
    RecordMap log = parseJson(*bytes);
    if (!log.is_array() || !std::all_of(log.begin(), log.end(), [](const RecordMap& e) { return e.is_object(); }))
        return {};
    std::vector<RecordMap> entries;
    entries.reserve(log.size());
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        entries.push_back(std::move(*it));
    return entries;
}

// ---------------------------------------------------------------------------------------------------------
// Settings

std::optional<QString> SyncService::syncDirectory() const
{
    return m_store.getSetting(kDirectoryKey);
}

void SyncService::setSyncDirectory(const QString& path)
{
    m_store.setSetting(kDirectoryKey, path);
}

bool SyncService::syncEnabled() const
{
    return m_store.getSetting(kEnabledKey) == QStringLiteral("true");
}

void SyncService::setSyncEnabled(bool enabled)
{
    m_store.setSetting(kEnabledKey, enabled ? QStringLiteral("true") : QStringLiteral("false"));
    if (enabled)
        startWatching();
    else
        stopWatching();
}

std::optional<QString> SyncService::lastSynced() const
{
    return m_store.getSetting(kLastSyncedKey);
}

std::optional<QString> SyncService::calendarId() const
{
    return m_store.getSetting(kCalendarIdKey);
}

void SyncService::setCalendarId(const QString& id)
{
    m_store.setSetting(kCalendarIdKey, id);
}

bool SyncService::calendarSyncEnabled() const
{
    return m_store.getSetting(kCalendarSyncKey) == QStringLiteral("true");
}

void SyncService::setCalendarSyncEnabled(bool enabled)
{
    m_store.setSetting(kCalendarSyncKey, enabled ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace brightwick
