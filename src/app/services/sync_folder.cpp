#include "services/sync_folder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>

#include "core/io/atomic_file.h"
#include "core/io/file_io.h"
#include "core/json/bounded_parser.h"
#include "core/json/indented_writer.h"
#include "core/storage/content_hash.h"
#include "services/deletions.h"
#include "services/snapshot_merger.h"

namespace brightwick::syncfolder {

namespace {

void setProblem(std::string* problem, std::string text)
{
    if (problem)
        *problem = std::move(text);
}

} // namespace

void appendRecord(std::string& out, std::string_view text, int depth)
{
    const std::size_t mark = out.size();
    if (json::appendIndentedObject(out, text, depth))
        return;
    out.resize(mark);
    const std::string pretty = json::dumpIndented(StorageService::decode(text));
    std::string indent(1 + static_cast<std::size_t>(depth) * 2, ' ');
    indent.front() = '\n';
    for (const char c : pretty) {
        if (c == '\n')
            out += indent;
        else
            out += c;
    }
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

std::vector<QString> listFiles(const QString& folder)
{
    const auto fail = [&](const std::error_code& error) {
        return SyncError("Cannot list the sync folder " + folder.toStdString() + ": " + error.message());
    };
    std::error_code error;
    std::filesystem::directory_iterator entries(fsPath(folder), error);
    if (error)
        throw fail(error);
    std::vector<QString> names;
    for (const auto end = std::filesystem::directory_iterator(); entries != end; entries.increment(error)) {
        if (error)
            break;
        std::error_code kindError;
        if (!entries->is_regular_file(kindError)) // follows links
            continue;
        names.push_back(QFile::decodeName(QByteArray::fromStdString(entries->path().filename().native())));
    }
    if (error)
        throw fail(error);
    return names;
}

bool isOtherSnapshotName(const QString& name, const QString& ownName)
{
    return name.endsWith(kJsonSuffix) && name.startsWith(kSnapshotPrefix) && name != ownName &&
           name != QString(kSnapshotPrefix + kChangelogName) && name != QString(kSnapshotPrefix + kManifestName);
}

std::optional<RecordMap> readJsonFile(const QString& path, std::string* problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setProblem(problem, "cannot be read: " + file.errorString().toStdString());
        return std::nullopt;
    }
    const qint64 size = file.size();
    if (size > kMaxFileBytes) {
        setProblem(problem, "larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return std::nullopt;
    }
    // The size read up front bounds the read: a file that grows meanwhile is cut and fails to parse.
    const QByteArray bytes = file.read(size);
    if (file.error() != QFileDevice::NoError) {
        setProblem(problem, "cannot be read: " + file.errorString().toStdString());
        return std::nullopt;
    }
    try {
        return json::parseBounded(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const json::JsonTextError& e) {
        setProblem(problem, e.what());
        return std::nullopt;
    }
}

void writeFile(const QString& folder, const QString& name, const std::string& bytes)
{
    writeFileWith(folder, name, [&](io::AtomicFile& file) { file.append(bytes); });
}

void writeFileWith(const QString& folder, const QString& name, const std::function<void(io::AtomicFile&)>& fill)
{
    const QString path = folder + "/" + name;
    if (!QDir().mkpath(folder))
        throw SyncError("Cannot create the sync folder " + folder.toStdString());
    try {
        io::writeFileAtomically(std::filesystem::path(QFile::encodeName(path).toStdString()), fill);
    } catch (const io::FileIoError& e) {
        throw SyncError("Cannot write " + path.toStdString() + ": " + e.what());
    }
}

std::optional<FolderFile> readFolderFile(const QString& path, std::string* problem, bool hashed)
{
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
    io::FileHandle handle;
    if (const int error = io::tryOpenFile(handle, file, O_RDONLY); error != 0) {
        setProblem(problem, std::string("cannot be read: ") + std::strerror(error));
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(handle.get(), &info) != 0) {
        setProblem(problem, std::string("cannot be read: ") + std::strerror(errno));
        return std::nullopt;
    }
    if (info.st_size > kMaxFileBytes) {
        setProblem(problem, "larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return std::nullopt;
    }
    FolderFile out;
    // The size read up front bounds the read: a file that grows meanwhile is cut and fails to parse.
    out.bytes = json::PaddedBytes::withSize(static_cast<std::size_t>(info.st_size));
    try {
        out.bytes->shrink(io::readAt(handle, out.bytes->data(), out.bytes->size(), 0, file));
    } catch (const io::FileIoError& e) {
        setProblem(problem, std::string("cannot be read: ") + e.what());
        return std::nullopt;
    }
    out.stamp.size = static_cast<std::int64_t>(out.bytes->size());
    out.stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    if (hashed)
        out.stamp.hash = ContentHash::of(out.bytes->view());
    return out;
}

std::optional<FileStamp> stampOf(const QString& path)
{
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
    io::FileHandle handle;
    if (io::tryOpenFile(handle, file, O_RDONLY) != 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(handle.get(), &info) != 0 || info.st_size > kMaxFileBytes)
        return std::nullopt;
    FileStamp stamp;
    stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    // A small buffer that stays in memory: reading through it costs no fresh pages.
    constexpr std::size_t kPart = std::size_t{1} << 20;
    thread_local std::unique_ptr<char[]> part(new char[kPart]);
    ContentHash hash;
    std::uint64_t offset = 0;
    try {
        for (;;) {
            const std::size_t got = io::readAt(handle, part.get(), kPart, offset, file);
            hash.add(std::string_view(part.get(), got));
            offset += got;
            if (got < kPart)
                break;
        }
    } catch (const io::FileIoError&) {
        return std::nullopt;
    }
    stamp.size = static_cast<std::int64_t>(offset);
    stamp.hash = hash.value();
    return stamp;
}

std::optional<ParsedSnapshot> scanSnapshot(std::shared_ptr<const json::PaddedBytes> bytes, std::string* problem)
{
    ParsedSnapshot snapshot;
    try {
        snapshot.document = json::scanDocument(std::move(bytes), SnapshotMerger::collectionNames());
    } catch (const json::JsonTextError& e) {
        setProblem(problem, e.what());
        return std::nullopt;
    }
    const auto writer = snapshot.document.others.find("deviceId");
    if (writer != snapshot.document.others.end()) {
        if (!writer->is_string()) {
            setProblem(problem, "\"deviceId\" is not text");
            return std::nullopt;
        }
        snapshot.deviceId = writer->get<std::string>();
    }
    return snapshot;
}

std::optional<ParsedSnapshot> readSnapshotFile(const QString& path, std::string* problem)
{
    auto file = readFolderFile(path, problem);
    if (!file)
        return std::nullopt;
    return scanSnapshot(std::move(file->bytes), problem);
}

std::string buildSnapshotText(const StorageService& store, const RecordMap& header)
{
    SnapshotTextBuilder builder(store, header);
    while (!builder.step(std::numeric_limits<std::size_t>::max())) {
    }
    return builder.take();
}

namespace {

void appendKey(std::string& out, const std::string& name, bool first)
{
    out += first ? "\n  " : ",\n  ";
    out += RecordMap(name).dump();
    out += ": ";
}

} // namespace

SnapshotTextBuilder::SnapshotTextBuilder(const StorageService& store, RecordMap header) : m_store(store)
{
    // Indenting adds about half again to compact record text; reserve once instead of growing by copies.
    std::size_t compact = 0;
    for (const QString& collection : SnapshotMerger::collections())
        store.forEachText(collection, [&](std::string_view, std::string_view text) { compact += text.size(); });
    m_out.reserve(compact + compact / 2 + 4096);
    m_out += '{';
    for (const auto& [name, value] : header.items()) {
        appendKey(m_out, name, m_firstKey);
        m_firstKey = false;
        const std::size_t mark = m_out.size();
        if (!json::appendIndentedObject(m_out, value.dump(), 1)) {
            m_out.resize(mark);
            m_out += value.dump(-1, ' ', false, RecordMap::error_handler_t::replace);
        }
    }
}

void SnapshotTextBuilder::appendDeletions()
{
    // The deletions after the collections: peers that do not know the key pass it over.
    if (m_store.deletionCount() == 0)
        return;
    appendKey(m_out, deletions::kSnapshotKey, false);
    m_out += '[';
    bool any = false;
    m_store.forEachDeletion([&](const DeletionRecord& deletion) {
        m_out += any ? ",\n    {\n      \"collection\": " : "\n    {\n      \"collection\": ";
        any = true;
        m_out += RecordMap(deletion.collection.toStdString()).dump();
        m_out += ",\n      \"id\": ";
        m_out += RecordMap(deletion.id.toStdString()).dump(-1, ' ', false, RecordMap::error_handler_t::replace);
        m_out += ",\n      \"deletedAt\": ";
        m_out += RecordMap(deletion.deletedAt).dump(-1, ' ', false, RecordMap::error_handler_t::replace);
        m_out += "\n    }";
    });
    m_out += any ? "\n  ]" : "]";
}

bool SnapshotTextBuilder::step(std::size_t records)
{
    const QStringList& collections = SnapshotMerger::collections();
    while (!m_done) {
        if (!m_open) {
            if (m_collection + 1 >= collections.size()) {
                appendDeletions();
                m_out += "\n}";
                m_done = true;
                break;
            }
            ++m_collection;
            appendKey(m_out, collections[m_collection].toStdString(), m_firstKey);
            m_firstKey = false;
            m_out += '[';
            m_open = true;
            m_after.reset();
            m_anyInList = false;
        }
        if (records == 0)
            break;
        std::size_t visited = 0;
        const auto last = m_store.forEachTextAfter(collections[m_collection], m_after, records,
                                                   [&](std::string_view, std::string_view text) {
                                                       m_out += m_anyInList ? ",\n    " : "\n    ";
                                                       m_anyInList = true;
                                                       appendRecord(m_out, text, 2);
                                                       ++visited;
                                                   });
        if (visited < records) { // the collection is written whole
            m_out += m_anyInList ? "\n  ]" : "]";
            m_open = false;
        } else {
            m_after = last;
        }
        records -= visited;
    }
    return m_done;
}

} // namespace brightwick::syncfolder
