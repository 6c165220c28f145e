/*
 * Reads and writes the files of a shared sync folder and lays out the text of a snapshot. On the
 * way in, a listed file is read under a size limit, scanned and checked, with a failure handed
 * back as an empty result, plus a problem text where the caller asked for one. On the way out, the
 * store's records become indented JSON, either in steps on one thread or as pieces that workers
 * build side by side, and bytes reach the folder through an atomic write. Both ways of building
 * share the same helpers, so a change to the layout belongs in those. The views the pieces hold
 * point into the store, which must stay unchanged until they are built.
 */
#include "services/sync_folder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/io/atomic_file.h"
#include "core/io/file_io.h"
#include "core/json/bounded_parser.h"
#include "core/json/indented_writer.h"
#include "core/storage/content_hash.h"
#include "services/deletions.h"
#include "services/snapshot_merger.h"

namespace brightwick::syncfolder {

namespace {

// The reason is optional: a caller that passes null learns only that the result is empty.
void setProblem(std::string* problem, std::string text)
{
    if (problem)
        *problem = std::move(text);
}

} // namespace

void appendRecord(std::string& out, std::string_view text, int depth)
{
    // The mark lets a failed fast attempt be undone: whatever appendIndentedObject wrote before
    // giving up is cut off, and the record is then decoded and dumped instead.
    const std::size_t mark = out.size();
    if (json::appendIndentedObject(out, text, depth))
        return;
    out.resize(mark);
    const std::string pretty = json::dumpIndented(StorageService::decode(text));
    // A line break followed by two spaces per level; at depth 2 that is '\n' and four spaces. It
    // replaces each line break of the dump, which can only be layout, since JSON escapes line
    // breaks inside strings. The first line gets no indent, as the caller has already placed it.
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

// Gives the names of regular files, without their folder and in whatever order the system lists
// them. A listing that fails midway throws instead of returning the names found so far, so a
// caller can't mistake part of a folder for the whole.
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
        // Kept apart from the listing's own error: an entry whose kind can't be read, such as a
        // link to nothing, is passed over and the listing goes on.
        std::error_code kindError;
        if (!entries->is_regular_file(kindError)) // follows links
            continue;
        names.push_back(QFile::decodeName(QByteArray::fromStdString(entries->path().filename().native())));
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops without
    // entering its body again. This check is what tells such a stop from a complete listing.
    if (error)
        throw fail(error);
    return names;
}

// The changelog and manifest names start with the snapshot prefix too, so prefix and suffix alone
// would let them through as snapshots of another device.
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
    // Checked before reading, so an oversized file never takes up memory. A file of exactly the
    // limit is accepted.
    const qint64 size = file.size();
    if (size > kMaxFileBytes) {
        setProblem(problem, "larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return std::nullopt;
    }
    // The size read up front bounds the read: a file that grows meanwhile is cut and fails to parse.
    const QByteArray bytes = file.read(size);
    // A failed read still returns a byte array, perhaps a short one, so the error has to be asked
    // for before the bytes are parsed.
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

// Creates the folder with its parents when missing; an existing one is fine. Only file errors
// become SyncError: any other exception thrown by `fill` reaches the caller unchanged.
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

// Unlike stampOf, keeps the bytes in memory for scanning. The hash is computed only when `hashed`
// is set, since it costs a pass over the whole file.
std::optional<FolderFile> readFolderFile(const QString& path, std::string* problem, bool hashed)
{
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
    io::FileHandle handle;
    if (const int error = io::tryOpenFile(handle, file, O_RDONLY); error != 0) {
        setProblem(problem, std::string("cannot be read: ") + std::strerror(error));
        return std::nullopt;
    }
    // Asked of the open handle, not of the path, so that size, time and bytes belong to one file
    // even when another is put under the same name meanwhile.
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
        // A file that became shorter after fstat yields fewer bytes than were set aside; shrinking
        // drops the unread tail, and the stamp below takes its size from what is left.
        out.bytes->shrink(io::readAtOnThreads(handle, out.bytes->data(), out.bytes->size(), 0, file));
    } catch (const io::FileIoError& e) {
        setProblem(problem, std::string("cannot be read: ") + e.what());
        return std::nullopt;
    }
    out.stamp.size = static_cast<std::int64_t>(out.bytes->size());
    // Seconds and nanoseconds in one number: 2 s and 5 ns give 2'000'000'005. Present-day times
    // come to about 1.7e18, well within 64 signed bits.
    out.stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    if (hashed)
        out.stamp.hash = ContentHash::of(out.bytes->view());
    return out;
}

// Works out size, time and hash without holding the file in memory. A file that can't be opened or
// read, or is over the limit, gives no stamp and no reason.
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
    // One buffer per thread, made on its first call and kept until the thread ends, so threads can
    // stamp files at once without sharing it.
    thread_local std::unique_ptr<char[]> part(new char[kPart]);
    ContentHash hash;
    std::uint64_t offset = 0;
    try {
        for (;;) {
            const std::size_t got = io::readAt(handle, part.get(), kPart, offset, file);
            hash.add(std::string_view(part.get(), got));
            offset += got;
            // A part that isn't full marks the end. A file of 2.5 MiB takes three reads; one of
            // exactly 2 MiB takes three as well, the last of them empty.
            if (got < kPart)
                break;
        }
    } catch (const io::FileIoError&) {
        return std::nullopt;
    }
    // The count of bytes hashed, not st_size, so size and hash describe the same content even if
    // the file changed length after fstat.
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
    // A snapshot without "deviceId" is accepted and leaves the field as it was made; one whose
    // "deviceId" is not text is refused whole.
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
    // No collection holds as many records as this budget, so each list closes in the call that
    // opened it and the first step already finishes the text.
    SnapshotTextBuilder builder(store, header);
    while (!builder.step(std::numeric_limits<std::size_t>::max())) {
    }
    return builder.take();
}

namespace {

// The parts of the snapshot text, shared by the builder in steps and the pieces.

void appendKey(std::string& out, const std::string& name, bool first)
{
    out += first ? "\n  " : ",\n  ";
    out += RecordMap(name).dump();
    out += ": ";
}

// '{' and the header's fields.
void appendHeader(std::string& out, const RecordMap& header)
{
    out += '{';
    bool first = true;
    for (const auto& [name, value] : header.items()) {
        appendKey(out, name, first);
        first = false;
        // Same undo as in appendRecord: a value that can't be laid out as an indented object is
        // written compactly on the key's line.
        const std::size_t mark = out.size();
        if (!json::appendIndentedObject(out, value.dump(), 1)) {
            out.resize(mark);
            out += value.dump(-1, ' ', false, RecordMap::error_handler_t::replace);
        }
    }
}

void openList(std::string& out, const QString& collection, bool firstKey)
{
    appendKey(out, collection.toStdString(), firstKey);
    out += '[';
}

void appendListItem(std::string& out, std::string_view text, bool first)
{
    out += first ? "\n    " : ",\n    ";
    appendRecord(out, text, 2);
}

// An empty list closes on the line it was opened, giving `[]`; otherwise the bracket goes on its
// own line below the last item.
void closeList(std::string& out, bool any)
{
    out += any ? "\n  ]" : "]";
}

// A text as nlohmann's dump writes it: printable ASCII without quotes or backslashes (nearly every id and
// time) as it is, anything else through `dump`.
template <typename Dump> void appendJsonString(std::string& out, std::string_view text, const Dump& dump)
{
    // Bytes of 0x80 and above fail this test whether char is signed (they are negative, below
    // 0x20) or unsigned (they are above 0x7f), so UTF-8 beyond ASCII goes through `dump`.
    const bool plain =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
    if (!plain) {
        out += dump();
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

// The deletions after the collections (peers that do not know the key pass it over), then the end. Each
// field as it reads when the deletion is decoded (DeletionRecord) and dumped.
void appendDeletionsAndEnd(std::string& out, const StorageService& store)
{
    // Without deletions the key is left out altogether. It never needs the `first` form, because
    // the collections' keys stand before it.
    if (store.deletionCount() > 0) {
        appendKey(out, deletions::kSnapshotKey, false);
        out += '[';
        bool any = false;
        store.forEachDeletionText([&](std::string_view key, std::string_view deletedAt) {
            // Cut at the first slash, so an id may contain slashes itself: "a/b/c" is the record
            // "b/c" of collection "a".
            const auto slash = key.find('/');
            if (slash == std::string_view::npos)
                return; // not written by this program
            const std::string_view collection = key.substr(0, slash);
            const std::string_view id = key.substr(slash + 1);
            const auto utf8 = [](std::string_view bytes) {
                return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
            };
            out += any ? ",\n    {\n      \"collection\": " : "\n    {\n      \"collection\": ";
            // Set only once a key has passed the slash check, so a skipped one leaves no stray
            // comma.
            any = true;
            appendJsonString(out, collection, [&] { return RecordMap(utf8(collection)).dump(); });
            out += ",\n      \"id\": ";
            appendJsonString(
                out, id, [&] { return RecordMap(utf8(id)).dump(-1, ' ', false, RecordMap::error_handler_t::replace); });
            out += ",\n      \"deletedAt\": ";
            appendJsonString(out, deletedAt, [&] {
                return RecordMap(std::string(deletedAt)).dump(-1, ' ', false, RecordMap::error_handler_t::replace);
            });
            out += "\n    }";
        });
        closeList(out, any);
    }
    out += "\n}";
}

// Indenting adds about half again to compact record text.
std::size_t indentedRoom(std::size_t compact)
{
    // Only an estimate for reserving: 1000 bytes give room for 1500, and a text that needs more
    // still grows as usual.
    return compact + compact / 2;
}

} // namespace

// Walks the stored texts once just to add up their sizes, then writes the header. With an empty
// header the first collection becomes the document's first key and must not start with a comma.
SnapshotTextBuilder::SnapshotTextBuilder(const StorageService& store, RecordMap header) : m_store(store)
{
    // Reserved once instead of grown by copies.
    std::size_t compact = 0;
    for (const QString& collection : SnapshotMerger::collections())
        store.forEachText(collection, [&](std::string_view, std::string_view text) { compact += text.size(); });
    m_out.reserve(indentedRoom(compact) + 4096);
    appendHeader(m_out, header);
    m_firstKey = header.empty();
}

// Writes up to `records` more records and returns true once the text is complete. Position is kept
// in m_collection, m_open and m_after, so the next call resumes behind the last record written.
// The budget must be above 0: with 0 a list can be opened but never closed, so the text would
// never end. Deletions are not counted and are written in one go.
bool SnapshotTextBuilder::step(std::size_t records)
{
    const QStringList& collections = SnapshotMerger::collections();
    while (!m_done) {
        if (!m_open) {
            if (m_collection + 1 >= collections.size()) {
                appendDeletionsAndEnd(m_out, m_store);
                m_done = true;
                break;
            }
            ++m_collection;
            openList(m_out, collections[m_collection], m_firstKey);
            m_firstKey = false;
            m_open = true;
            m_after.reset();
            m_anyInList = false;
        }
        if (records == 0)
            break;
        std::size_t visited = 0;
        const auto last = m_store.forEachTextAfter(collections[m_collection], m_after, records,
                                                   [&](std::string_view, std::string_view text) {
                                                       appendListItem(m_out, text, !m_anyInList);
                                                       m_anyInList = true;
                                                       ++visited;
                                                   });
        // Fewer records than asked for means the list is exhausted. With 4 records and a budget of
        // 2, two steps fill up exactly and leave the list open; the third finds none, closes it
        // and spends its budget on the next collection.
        if (visited < records) { // the collection is written whole
            closeList(m_out, m_anyInList);
            m_open = false;
        } else {
            m_after = last;
        }
        records -= visited;
    }
    return m_done;
}

// A piece: text laid out on the calling thread, then a run of records of one list that a worker appends.
struct SnapshotPieces::Piece {
    std::string text;
    std::vector<std::string_view> records; // stored texts, valid while the store is unchanged
    std::size_t compact = 0;               // their bytes
    bool firstInList = false;              // records.front() opens its list
    // Set under m_mutex once workers may run; from then on `text` no longer changes.
    bool built = false;
    std::exception_ptr error;
};

unsigned SnapshotPieces::defaultWorkers()
{
    // One core is left to the calling thread, and the count may be reported as 0 when unknown. So
    // 0 or 1 gives 1 worker, 4 gives 3, and 16 gives 4.
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u);
}

// Gathers views of the stored texts, cuts them into pieces, starts the workers and returns while
// they may still be building. The list of pieces must be complete before the first worker starts,
// as they read it without a lock.
SnapshotPieces::SnapshotPieces(const StorageService& store, const RecordMap& header, unsigned workers)
{
    std::size_t compact = 0;
    std::vector<std::pair<QString, std::vector<std::string_view>>> lists;
    for (const QString& collection : SnapshotMerger::collections()) {
        std::vector<std::string_view> texts;
        texts.reserve(store.count(collection));
        store.forEachText(collection, [&](std::string_view, std::string_view text) {
            texts.push_back(text);
            compact += text.size();
        });
        lists.emplace_back(collection, std::move(texts));
    }
    if (workers == 0)
        workers = defaultWorkers();
    // Pieces small enough that the first is written while the others are built, and that the workers
    // end close together; large enough that a piece costs far more than handing it over.
    const std::size_t pieceBytes = std::max<std::size_t>(std::size_t{1} << 18, compact / (workers * 8));

    auto current = std::make_unique<Piece>();
    const auto next = [&] {
        m_pieces.push_back(std::move(current));
        current = std::make_unique<Piece>();
    };
    appendHeader(current->text, header);
    bool firstKey = header.empty();
    for (const auto& [collection, texts] : lists) {
        if (!current->records.empty())
            next();
        openList(current->text, collection, firstKey);
        firstKey = false;
        for (std::size_t n = 0; n < texts.size(); ++n) {
            // Checked before adding, so a piece may exceed the size by its last record, and a
            // record is never split.
            if (current->compact >= pieceBytes)
                next();
            // Only the piece that holds a list's record 0 starts without a comma. When a list is
            // cut, the next piece begins with the comma that separates it from the piece before.
            if (current->records.empty())
                current->firstInList = n == 0;
            current->records.push_back(texts[n]);
            current->compact += texts[n].size();
        }
        if (!current->records.empty())
            next();
        // The bracket goes into the fresh piece begun by `next`, ahead of the following list's
        // key. An empty collection has no piece of its own: its key and `[]` stay in the current
        // text.
        closeList(current->text, !texts.empty());
    }
    // Holds no records, since each filled list ends with `next`. Workers therefore skip it, and
    // this thread can write its text while they run. The reference stays valid because the move
    // passes on the pointer, not the piece.
    Piece& last = *current;
    m_pieces.push_back(std::move(current));
    for (const auto& piece : m_pieces)
        if (piece->records.empty() && piece.get() != &last)
            piece->built = true;

    const std::size_t runs = static_cast<std::size_t>(
        std::count_if(m_pieces.begin(), m_pieces.end(), [](const auto& piece) { return !piece->records.empty(); }));
    // More workers than pieces with records would find nothing to do.
    workers = static_cast<unsigned>(std::min<std::size_t>(workers, runs));
    m_workers.reserve(workers);
    try {
        for (unsigned n = 0; n < workers; ++n)
            m_workers.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // No more threads to be had: the workers made so far build every piece, or this thread does below.
    }

    // The deletions here, while the workers go.
    std::exception_ptr error;
    // An exception must not leave the constructor here: the destructor would not run, and
    // destroying threads that were not joined ends the program. It is kept in the piece and thrown
    // to whoever asks for that piece.
    try {
        appendDeletionsAndEnd(last.text, store);
    } catch (...) {
        error = std::current_exception();
    }
    finished(last, error);
    if (m_workers.empty())
        work();
}

// Publishes a piece: its text is written without the lock beforehand, and setting `built` under
// the lock is what makes that text visible to a thread waiting in piece().
void SnapshotPieces::finished(Piece& piece, std::exception_ptr error)
{
    {
        const std::lock_guard lock(m_mutex);
        piece.error = std::move(error);
        piece.built = true;
    }
    m_built.notify_all();
}

SnapshotPieces::~SnapshotPieces()
{
    // Set before joining, so workers finish the piece in hand and only mark the rest as failed
    // instead of building them.
    m_stop = true;
    for (std::thread& worker : m_workers)
        worker.join();
}

void SnapshotPieces::work()
{
    for (;;) {
        // The atomic counter gives each index to one thread, so no two build the same piece.
        // Pieces are started in document order, which lets the early ones be read first.
        const std::size_t index = m_next.fetch_add(1);
        if (index >= m_pieces.size())
            return;
        Piece& piece = *m_pieces[index];
        if (piece.records.empty())
            continue; // laid out whole on the calling thread
        std::exception_ptr error;
        if (m_stop) {
            error = std::make_exception_ptr(std::runtime_error("The snapshot was not built"));
        } else {
            try {
                build(piece);
            } catch (...) {
                error = std::current_exception();
            }
        }
        finished(piece, error);
    }
}

void SnapshotPieces::build(Piece& piece)
{
    std::string out;
    // The 64 bytes per record are spare room for separators and indents, which weigh most when
    // records are short.
    out.reserve(piece.text.size() + indentedRoom(piece.compact) + 64 * piece.records.size());
    out += piece.text;
    bool first = piece.firstInList;
    for (const std::string_view text : piece.records) {
        appendListItem(out, text, first);
        first = false;
    }
    piece.text = std::move(out);
}

// Waits until the piece is built and rethrows the error if building it failed; an index out of
// range throws as well. The view points into the piece, so it must not outlive this object.
std::string_view SnapshotPieces::piece(std::size_t index)
{
    Piece& piece = *m_pieces.at(index);
    std::unique_lock lock(m_mutex);
    m_built.wait(lock, [&] { return piece.built; });
    if (piece.error)
        std::rethrow_exception(piece.error);
    return piece.text;
}

// Has to wait for every piece, since lengths are known only after building. To write early pieces
// while later ones are in work, go through piece() directly.
std::size_t SnapshotPieces::size()
{
    std::size_t size = 0;
    for (std::size_t i = 0; i < count(); ++i)
        size += piece(i).size();
    return size;
}

std::string SnapshotPieces::join()
{
    std::string out;
    out.reserve(size());
    for (std::size_t i = 0; i < count(); ++i)
        out += piece(i);
    return out;
}

} // namespace brightwick::syncfolder
