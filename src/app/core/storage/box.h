#pragma once
// One box of the store: an append-only file of frames, its lock file and, while it is being
// compacted, its compaction file. All live keys and values are held in memory in key order.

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

#include "core/storage/box_format.h"

namespace brightwick::box {

// A file of the box could not be opened, locked, read or written. The message names the file.
class BoxIoError : public std::runtime_error {
public:
    BoxIoError(const std::string& message, std::filesystem::path file)
        : std::runtime_error(message), m_file(std::move(file))
    {
    }
    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
};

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

// Messages a box prints while opening; tests and tools may capture them instead.
using BoxReporter = std::function<void(const std::string& message)>;
void printToStderr(const std::string& message);

// A decoded form of a value that a reader keeps beside it: it goes with the value, so a value that is
// replaced or deleted takes its decoded form along. `type` tells which reader made it.
struct DecodedSlot {
    const std::type_info* type = nullptr;
    std::shared_ptr<const void> value; // the decoded value, or empty when it could not be decoded
    std::string error;                 // why it could not be decoded
};

struct BoxEntry {
    BoxValue value;
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    // A number given to every value a box takes in, never reused in this process: readers that keep
    // decoded copies can tell an unchanged value by it.
    std::uint64_t version = 0;
    mutable DecodedSlot decoded;
};

// One change of a batch: a text value to store, or absent to delete the key.
struct BoxWrite {
    BoxKey key;
    std::optional<std::string> value;
};

class Box final {
public:
    using Index = std::map<BoxKey, BoxEntry>;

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

    const BoxValue* get(const BoxKey& key) const;
    const Index& entries() const { return m_index; }
    std::size_t size() const { return m_index.size(); }
    std::size_t obsoleteCount() const { return m_obsolete; }
    std::uint64_t fileEnd() const { return m_end; }
    // The side file that received the damaged tail when this box was opened, if any.
    const std::optional<std::filesystem::path>& recoveredTail() const { return m_recoveredTail; }

    // Each of these returns once the frames are appended with one write and flushed to disk.
    void put(const BoxKey& key, std::string text);
    void remove(const BoxKey& key);
    void write(std::vector<BoxWrite> batch);
    void clear();
    // Copies the live frames into a new file that replaces the box file.
    void compact();

private:
    Box(std::filesystem::path directory, std::string name, BoxReporter reporter);
    void openFiles();
    void load();
    void keepDamagedTail(const std::string& data, std::uint64_t from);
    void reopenBoxFile();
    void maybeCompact();

    std::filesystem::path m_directory;
    std::string m_name;
    std::filesystem::path m_path;
    BoxReporter m_reporter;
    int m_fd = -1;
    int m_lockFd = -1;
    Index m_index;
    std::size_t m_obsolete = 0;
    std::uint64_t m_end = 0;
    bool m_compacting = false;
    std::optional<std::filesystem::path> m_recoveredTail;
};

// Verifies every frame of a box file without opening it as a box (no lock, no changes).
struct BoxCheckResult {
    bool whole = true;
    std::uint64_t frames = 0;
    std::uint64_t damagedOffset = 0;
    std::string reason;
};
BoxCheckResult checkBoxFile(const std::string& data);

// Calls back for every frame of a box file up to the first damaged one, in file order.
void scanBoxFile(const std::string& data, const std::function<void(std::uint64_t offset, DecodedFrame&&)>& onFrame);

} // namespace brightwick::box
