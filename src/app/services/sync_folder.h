#pragma once
// The files of the shared sync folder: their names, reading them with the bounds that anything from
// outside gets (size, nesting), writing them whole, and the snapshot document's text. Nothing here
// touches the store's records except building a snapshot's text, so reading and parsing a snapshot
// could move to another thread without change.
//
//   std::string problem;
//   if (auto snapshot = readSnapshotFile(path, &problem)) merge(snapshot->document);
//   else passOver(problem);     // "larger than 1073741824 bytes", "not valid JSON", ...

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/io/atomic_file.h"
#include "core/json/fast_json.h"
#include "core/storage/storage_service.h"

namespace brightwick {

// A failure that reaches the caller of a sync operation (shown after "Sync failed: ").
class SyncError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace syncfolder {

inline const QString kSnapshotPrefix = QStringLiteral("brightwick_");
inline const QString kJsonSuffix = QStringLiteral(".json");
inline const QString kManifestName = QStringLiteral("sync-manifest.json");
inline const QString kChangelogName = QStringLiteral("sync-changelog.json");

// Files of the folder larger than this are passed over unread: far beyond any real snapshot, manifest
// or change log, and small enough that reading one cannot exhaust memory.
inline constexpr std::int64_t kMaxFileBytes = std::int64_t(1) << 30; // 1 GiB

inline QString snapshotFileName(const QString& deviceId)
{
    return QString(kSnapshotPrefix + deviceId + kJsonSuffix);
}

// A path of the folder as the file system names it (the local 8-bit encoding of the text).
std::filesystem::path fsPath(const QString& path);
// The names of the files directly in the folder, in listing order (unsorted); links to files count.
// Throws SyncError when the folder cannot be listed.
std::vector<QString> listFiles(const QString& folder);

// Whether a name in the folder is another device's snapshot for the import: "brightwick_*.json", not
// this device's own, and not the prefixed names of the manifest and change log.
bool isOtherSnapshotName(const QString& name, const QString& ownName);

// A file read whole and parsed as JSON within the bounds. Nothing when it is missing, cannot be read,
// is larger than kMaxFileBytes, is not JSON or nests too deep; `problem` then says which.
std::optional<RecordMap> readJsonFile(const QString& path, std::string* problem = nullptr);

// Writes bytes whole into the folder (creating it) through the atomic-file helper. Throws SyncError.
void writeFile(const QString& folder, const QString& name, const std::string& bytes);
// The same with the bytes appended by `fill`, which may also flush what it appended.
void writeFileWith(const QString& folder, const QString& name, const std::function<void(io::AtomicFile&)>& fill);

// What tells one version of a file from another: its size, its modification time and a hash of its
// bytes (the hash notices a file rewritten in place within one tick of the clock, at the same size).
struct FileStamp {
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;
    std::uint64_t hash = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A file of the folder read whole, with the padding the fast parser needs, and its stamp.
struct FolderFile {
    std::shared_ptr<json::PaddedBytes> bytes;
    FileStamp stamp;
};
// Nothing (with the problem) when it is missing, cannot be read or is larger than kMaxFileBytes. Without
// `hashed`, the stamp's hash is left for the caller to take (ContentHash::of the bytes), on another thread
// while it scans them for instance.
std::optional<FolderFile> readFolderFile(const QString& path, std::string* problem = nullptr, bool hashed = true);
// The stamp of a file without keeping its bytes: its size and time, and its hash read in small parts,
// for telling an unchanged file at the cost of reading it once through a small buffer. Nothing when it
// cannot be read.
std::optional<FileStamp> stampOf(const QString& path);

// One snapshot as read from the folder, before anything of it is merged.
struct ParsedSnapshot {
    std::optional<std::string> deviceId; // "deviceId", absent when the document has none
    json::ScannedDocument document;      // a JSON object, its collections scanned (SnapshotMerger::plan)
};

// Scans a snapshot's bytes: the document must be an object whose "deviceId", when present, is text.
// Nothing (with the problem) otherwise.
std::optional<ParsedSnapshot> scanSnapshot(std::shared_ptr<const json::PaddedBytes> bytes,
                                           std::string* problem = nullptr);
// readFolderFile, then scanSnapshot.
std::optional<ParsedSnapshot> readSnapshotFile(const QString& path, std::string* problem = nullptr);

// Appends a stored record's text at a depth of an indented document (snapshots, backups). Texts the
// indenter refuses are decoded (a text that is not a JSON object throws RecordDecodeError, as reading the
// collection would) and written by nlohmann.
void appendRecord(std::string& out, std::string_view text, int depth);

// The snapshot text: the header's fields, then the store's seven collections as stored, indented by
// two spaces exactly as nlohmann's dump(2) would write the parsed document.
std::string buildSnapshotText(const StorageService& store, const RecordMap& header);

// The same text built in steps, for a caller that gives the event loop back between them. The store may
// change between steps: each record is written once, as it is when its step comes (a record added
// before the place reached is left out; the change is published apart).
class SnapshotTextBuilder final {
public:
    SnapshotTextBuilder(const StorageService& store, RecordMap header);
    // Appends up to `records` more records (the deletions with the last step). True once the text is whole.
    bool step(std::size_t records);
    bool done() const { return m_done; }
    std::string take() { return std::move(m_out); }
    std::size_t size() const { return m_out.size(); }

private:
    const StorageService& m_store;
    std::string m_out;
    qsizetype m_collection = -1;        // the collection being written; -1 before the first
    bool m_open = false;                // its list is open
    std::optional<std::string> m_after; // the last id written of it
    bool m_anyInList = false;
    bool m_firstKey = true;
    bool m_done = false;
};

// The same text made in pieces on worker threads, for a caller that writes the pieces in order as each is
// ready and keeps the store unchanged until it is done with them (the export in one piece, which holds the
// event loop meanwhile). The pieces are laid out on the calling thread: the header, the collections' keys
// and the deletions as text, and runs of records as views of their stored texts, about a megabyte each;
// the workers then re-indent the runs, each into a buffer of its own. The bytes, pieces joined, are those
// of buildSnapshotText.
//
//   SnapshotPieces pieces(store, header);
//   for (std::size_t i = 0; i < pieces.count(); ++i) file.append(pieces.piece(i));
class SnapshotPieces final {
public:
    // Up to `workers` threads; with none, defaultWorkers().
    SnapshotPieces(const StorageService& store, const RecordMap& header, unsigned workers = 0);
    // Stops the workers and waits for them.
    ~SnapshotPieces();
    SnapshotPieces(const SnapshotPieces&) = delete;
    SnapshotPieces& operator=(const SnapshotPieces&) = delete;

    // A few, leaving a core to the caller that writes: the work is bounded by the disk soon after.
    static unsigned defaultWorkers();

    std::size_t count() const { return m_pieces.size(); }
    // Piece `index` once it is built, waiting for it (from any thread). Rethrows what failed it: a stored
    // text that cannot be written as JSON (RecordDecodeError), as buildSnapshotText throws.
    std::string_view piece(std::size_t index);
    // The bytes of every piece, once built.
    std::size_t size();
    // Every piece joined: the whole text.
    std::string join();

private:
    struct Piece;
    void work();
    void build(Piece& piece);
    void finished(Piece& piece, std::exception_ptr error);

    std::vector<std::unique_ptr<Piece>> m_pieces;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_built;
    std::vector<std::thread> m_workers;
};

} // namespace syncfolder
} // namespace brightwick
