#pragma once
// One box of the store: an append-only file of frames, its lock file and, while it is being
// compacted, its compaction file. All live keys and values are held in memory: the file as opening read
// it stays in memory, and the index points into it (and into the frames written since).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/io/atomic_file.h"
#include "core/io/file_io.h"
#include "core/storage/box_format.h"
#include "core/storage/box_index.h"

namespace brightwick {
class WorkThreads;
}

namespace brightwick::box {

// A file of the box could not be opened, locked, read or written. The message names the file.
using BoxIoError = io::FileIoError;

// Another process (or another open handle in this one) holds the box's lock.
class BoxLockedError : public BoxIoError {
public:
    using BoxIoError::BoxIoError;
};

inline constexpr const char* kBoxExtension = ".box";
inline constexpr const char* kLockExtension = ".lock";
inline constexpr std::uint32_t kCompactionObsoleteMinimum = 60;
inline constexpr double kCompactionObsoleteRatio = 0.15;
inline constexpr std::size_t kCompactionBufferSize = 64000;
// A write that finds no padding ahead of it grows the file by this much padding past its frames (see
// appendPadding), in frames of kPaddingStride bytes; the writes after it overwrite that padding in place,
// so that their flushes need not record a new file size. A box that closes cuts the padding off.
inline constexpr std::uint64_t kPaddingAhead = 64 * 1024;
inline constexpr std::size_t kPaddingStride = 256;

// Frames that writes left to be flushed later (Flush::later) may come to before they are flushed.
inline constexpr std::uint64_t kUnflushedMost = std::uint64_t{64} << 20;

// Messages a box prints while opening; tests and tools may capture them instead.
using BoxReporter = std::function<void(const std::string& message)>;
void printToStderr(const std::string& message);

// One change of a batch: a text value to store, or absent to delete the key.
struct BoxWrite {
    BoxKey key;
    std::optional<std::string> value;
};

class Box;

// A new box file, written whole beside the box (as its compaction file) and flushed, but not yet in
// place: the box and its file are unchanged until Box::commitRewrite. Dropping it removes the file.
// Nothing may write to the box between preparing and committing.
class BoxRewrite final {
public:
    BoxRewrite(BoxRewrite&&) = default;
    BoxRewrite& operator=(BoxRewrite&&) = default;
    ~BoxRewrite();

private:
    friend class Box;
    BoxRewrite() = default;

    Box* m_box = nullptr;
    std::unique_ptr<io::AtomicFile> m_file;
    bool m_keepLive = false;
    std::vector<std::pair<BoxEntry*, std::uint64_t>> m_moved;          // kept entries and their new offsets
    std::vector<std::pair<BoxKey, std::optional<BoxEntry>>> m_changed; // absent: deleted
};

class Box final {
public:
    // Opens (creating when needed) the box `name` in `directory`. Throws BoxIoError, BoxLockedError
    // or BoxFormatError; a failed open leaves every file as it found it, except a damaged tail,
    // which is moved into a side file beside the box before the box file is cut.
    static std::unique_ptr<Box> open(const std::filesystem::path& directory, const std::string& name,
                                     BoxReporter reporter = printToStderr);
    ~Box();
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    const std::string& name() const { return m_name; }
    const std::filesystem::path& filePath() const { return m_path; }
    std::filesystem::path compactionPath() const;

    // The entry of a key, or null. Entries stay valid until the next write to the box.
    const BoxEntry* get(const BoxKey& key) const { return m_index.find(key.view()); }
    const BoxEntry* find(const BoxKeyView& key) const { return m_index.find(key); }
    // The live entries in key order (see BoxIndex::ordered), valid until the next write to the box.
    BoxIndex::Ordered entries() const { return m_index.ordered(); }
    // The live entries in no order (no sorting of the keys), for a reader that wants all of them.
    template <typename Visit> void forEachEntry(Visit&& visit) const
    {
        const_cast<BoxIndex&>(m_index).forEach([&](BoxEntry& entry) { visit(static_cast<const BoxEntry&>(entry)); });
    }
    // The file as opening read it, which the entries that do not own their frame point into: holding it
    // keeps their bytes alive whatever the box does meanwhile. Null once no entry points into it.
    std::shared_ptr<const char[]> loadedBytes() const { return m_loaded; }
    // Keeps the file as opening read it, from here on, as a read-only mapping of the box file at the same
    // addresses (io::mapFileOver) instead of memory of the process's own: once its entries are read (the
    // lists are loaded), the system may let those pages go and read them back when they are next read.
    // Called again (after a sync, an export or a backup read them all), the pages read since go from the
    // process. Whether the bytes are mapped now; a box whose file cannot be mapped keeps them in memory.
    bool mapLoadedBytes();
    std::size_t size() const { return m_index.size(); }
    std::size_t obsoleteCount() const { return m_obsolete; }
    // Where the last frame ends; the file may hold padding after it while the box is open.
    std::uint64_t fileEnd() const { return m_end; }
    // Counts the writes and rewrites of this box in this process: what a reader read is current while
    // the count is unchanged.
    std::uint64_t changeCount() const { return m_changes; }
    // The side file that received the damaged tail when this box was opened, if any.
    const std::optional<std::filesystem::path>& recoveredTail() const { return m_recoveredTail; }

    // Each of these returns once the frames are appended with one write and flushed to disk.
    void put(const BoxKey& key, std::string text);
    void remove(const BoxKey& key);
    // With threads, a large batch that deletes nothing has its frames encoded on them. Flush::later
    // (many writes of records that are kept elsewhere too, as an import's) leaves the frames to be
    // flushed by settle(), which flushes all such writes at once: until then they are in the index and
    // the file, but may not survive the system going down.
    enum class Flush { now, later };
    void write(std::vector<BoxWrite> batch, WorkThreads* threads = nullptr, Flush flush = Flush::now);
    // Flushes the writes left to be flushed, if any. When that fails they are undone, as a write that
    // fails is (their entries leave the index and their frames the file), and BoxIoError is thrown. Every
    // write flushed now, a rewrite and closing the box settle first.
    void settle();
    bool unflushed() const { return m_unflushed.has_value(); }
    // Empties the box: an empty file replaces the box file (through the compaction file), so a failure
    // leaves the box, in memory and on disk, as it was.
    void clear();
    // Copies the live frames into a new file that replaces the box file.
    void compact();

    // Replacing the whole file in two steps, so that several boxes can be replaced together (a backup
    // import): prepare each (the failures of writing and flushing happen here, and leave the boxes as
    // they are), then commit each (a rename). The new file holds the live frames when keepLive (copied
    // unchanged), with the changes applied; without keepLive it holds only the changes' values.
    BoxRewrite prepareRewrite(std::vector<BoxWrite> changes, bool keepLive);
    // Renames the prepared file over the box file and takes its index; the box then writes into the new
    // file. A failure to flush the folder after the rename is reported as a warning, not thrown.
    void commitRewrite(BoxRewrite rewrite);

private:
    Box(std::filesystem::path directory, std::string name, BoxReporter reporter);
    void openFiles();
    void load();
    void keepDamagedTail(std::string_view data, std::uint64_t from);
    void maybeCompact();
    // Appends to the frames in `buffer`, which end at framesEnd, the padding that keeps the file whole
    // frames to its end (see kPaddingAhead), and says what the file is like once it is written.
    struct Padding {
        std::uint64_t fileEnd = 0; // the file's size
        std::uint64_t base = 0;    // where the padding frames of one stride each began
    };
    Padding padAfter(std::string& buffer, std::uint64_t framesEnd) const;
    // Drops the file as opening read it once no entry points into it any more.
    void releaseLoadedIfUnused();
    // What a write replaced, to put back when it fails.
    struct Undo {
        BoxKey key;
        std::optional<BoxEntry> before;
    };
    // Takes the writes of `undo` (the newest last) back out of the index, and their frames from `start`
    // on out of the file, which they may have written as far as `reach`.
    void undoWrites(std::vector<Undo>& undo, std::size_t obsoleteBefore, std::uint64_t start, std::uint64_t reach);
    // After writes are flushed: what they replaced goes.
    void writesDone(std::vector<Undo>& undo);
    // Writes left to be flushed: where the first began, and what they replaced.
    struct Unflushed {
        std::uint64_t start = 0;
        std::size_t obsoleteBefore = 0;
        std::uint64_t bytes = 0;
        std::vector<Undo> undo;
    };

    std::filesystem::path m_directory;
    std::string m_name;
    std::filesystem::path m_path;
    BoxReporter m_reporter;
    io::FileHandle m_file;
    io::FileHandle m_lock; // held while the box is open; closing it releases the lock
    BoxIndex m_index;
    std::shared_ptr<char[]> m_loaded;  // the file as opening read it, while entries point into it
    std::size_t m_loadedAllocated = 0; // the size it was allocated with
    std::size_t m_loadedFramesEnd = 0; // where its frames ended
    bool m_loadedMapped = false;       // it is a mapping of the file (mapLoadedBytes)
    std::size_t m_borrowed = 0;        // live entries whose frames lie in m_loaded
    std::size_t m_obsolete = 0;
    std::uint64_t m_end = 0;         // where the last frame ends
    std::uint64_t m_fileEnd = 0;     // the file's size: the frames, then padding written ahead
    std::uint64_t m_paddingBase = 0; // see Padding
    std::uint64_t m_dirtyEnd = 0;    // after a write that failed and could not be cut off: how far it may reach
    std::uint64_t m_changes = 0;
    bool m_compacting = false;
    std::optional<Unflushed> m_unflushed;
    std::optional<std::filesystem::path> m_recoveredTail;
};

// Verifies every frame of a box file without opening it as a box (no lock, no changes).
struct BoxCheckResult {
    bool whole = true;
    std::uint64_t frames = 0;
    std::uint64_t damagedOffset = 0;
    std::string reason;
    bool tornTail = false;    // the last frame was cut short (the writer died), rather than damaged
    bool undecodable = false; // the frame checks out but its key or value cannot be read
};
BoxCheckResult checkBoxFile(std::string_view data);

// Calls back for every frame of a box file up to the first damaged one, in file order; gives what
// checkBoxFile would. A frame that checks out but cannot be decoded ends the scan and is reported.
BoxCheckResult scanBoxFile(std::string_view data,
                           const std::function<void(std::uint64_t offset, DecodedFrame&&)>& onFrame);

} // namespace brightwick::box
