#pragma once
// The one way this program writes a whole file: the bytes go to a temporary in the target's folder,
// the temporary is flushed and renamed over the target, then the folder is flushed so that the rename
// itself survives a power loss. Readers (and a crash at any moment) see the old file or the new one,
// never a part. When anything before the rename fails, the temporary is removed and the target is
// left as it was. Box compaction and clearing, sync snapshots, the sync manifest and backups all go
// through it.
//
//   AtomicFile file(target);              // or AtomicFile(target, box.compactionPath())
//   file.append(bytes);                   // as often as needed
//   AtomicFile::Committed done = file.commit();
//   if (done.folderWarning) report(*done.folderWarning);

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/io/file_io.h"

namespace brightwick::io {

class AtomicFile final {
public:
    // With an empty `temporary`, a new hidden temporary ".<name>.tmp-<random>" beside the target (neither
    // "brightwick_*" nor "*.json", so no reader of the sync folder takes it for one of its files);
    // otherwise that path, truncated when it exists (a box's compaction file).
    explicit AtomicFile(std::filesystem::path target, std::filesystem::path temporary = {});
    // Removes the temporary unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::filesystem::path& target() const { return m_target; }
    const std::filesystem::path& temporary() const { return m_temporary; }
    // Read and write access to the temporary, for callers that also read back what they wrote.
    const FileHandle& handle() const { return m_file; }
    std::uint64_t size() const { return m_size; }

    // Appends bytes to the temporary. Throws FileIoError.
    void append(std::string_view bytes);
    // Flushes what was appended to disk ahead of commit (which then flushes only what came after).
    void flush();
    // Writes bytes over what was appended at `at` (the temporary does not grow). Throws FileIoError, and
    // std::out_of_range when the bytes would reach past its end.
    void overwrite(std::uint64_t at, std::string_view bytes);

    struct Committed {
        FileHandle handle;                        // the new file, open for reading and writing
        std::optional<std::string> folderWarning; // the folder could not be flushed after the rename
    };
    // Flushes the temporary and renames it over the target. Throws FileIoError when either fails; the
    // temporary is then removed and the target is as it was. Once renamed, the new file is what every
    // reader sees, so a failure to flush the folder afterwards does not undo the write: it is given back
    // as a warning.
    Committed commit();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    FileHandle m_file;
    std::uint64_t m_size = 0;
    bool m_flushed = false;
    bool m_committed = false;
};

// Writes bytes whole to the target through an AtomicFile. A folder flush warning goes to `warn`
// (standard error when none is given). Throws FileIoError.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         const std::function<void(const std::string&)>& warn = {});
// The same with the bytes appended by `fill`, which may also flush what it appended.
void writeFileAtomically(const std::filesystem::path& target, const std::function<void(AtomicFile&)>& fill,
                         const std::function<void(const std::string&)>& warn = {});

} // namespace brightwick::io
