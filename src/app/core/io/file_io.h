#pragma once
// The file system calls of the store and of every whole-file write, in one place: an owned descriptor,
// whole reads and writes at an offset, flushes of a file and of a folder, rename, truncate and remove.
// Each failure throws FileIoError naming the file and the system's reason.
//
// Every call first asks the fault hook, a seam for tests: a test can make the n-th flush of a folder
// fail and see what the caller leaves behind, without a special file system or an LD_PRELOAD shim.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brightwick::io {

// A file or folder could not be opened, read, written, flushed, renamed or removed. The message
// names the file.
class FileIoError : public std::runtime_error {
public:
    FileIoError(const std::string& message, std::filesystem::path file)
        : std::runtime_error(message), m_file(std::move(file))
    {
    }
    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
};

// An open file descriptor, closed when the handle goes away.
class FileHandle final {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle() { reset(); }
    FileHandle(FileHandle&& other) noexcept : m_fd(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// The calls a fault hook can make fail.
enum class Call {
    Open,       // opening or creating a file or folder
    Read,       // pread
    Write,      // pwrite
    SyncData,   // fdatasync or fsync of a file
    SyncFolder, // fsync of a folder, after a rename or a new file
    Rename,
    Truncate,
    Remove,
};

const char* callName(Call call);

// Answers 0 to let the call run, or an errno value that the call then fails with (it is not made).
using FaultHook = std::function<int(Call call, const std::filesystem::path& path)>;
// Installs the hook (tests only); an empty hook removes it.
void setFaultHook(FaultHook hook);

// Opens with open(2) flags and mode; O_CLOEXEC is added.
FileHandle openFile(const std::filesystem::path& path, int flags, int mode = 0644);
// The same without throwing: 0 and the handle in `file`, or the errno value of the failure.
int tryOpenFile(FileHandle& file, const std::filesystem::path& path, int flags, int mode = 0644);
// Writes all bytes at the offset (pwrite, retried on EINTR and short writes).
void writeAt(const FileHandle& file, std::string_view bytes, std::uint64_t offset, const std::filesystem::path& path);
// Reads up to size bytes at the offset; fewer only at the end of the file.
std::size_t readAt(const FileHandle& file, char* data, std::size_t size, std::uint64_t offset,
                   const std::filesystem::path& path);
// The same for a large read, in parts on several threads at once: the system makes the pages of fresh
// memory and copies into them on every thread (a large snapshot's memory, faulted in a page at a time,
// costs several times the copy on one thread). What it gives is the bytes read up to the first part that
// came short.
std::size_t readAtOnThreads(const FileHandle& file, char* data, std::size_t size, std::uint64_t offset,
                            const std::filesystem::path& path);
// Bytes read whole from a file, into a buffer that nothing fills before the read does.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view view() const { return {data.get(), size}; }
};
// The whole file from offset 0.
FileBytes readWhole(const FileHandle& file, const std::filesystem::path& path);
// Room for a large file read whole (a box, a snapshot). On Linux, a large one is aligned to and advised
// for huge pages: the first touch of every page (the read) is a fault, and a huge page takes 512 pages'
// faults at once, which on some machines makes the difference between reading a file at memory speed
// and a fraction of it. Uninitialised. Throws std::bad_alloc.
std::shared_ptr<char[]> allocateLarge(std::size_t size);
// Whether allocateLarge gives room of this size as a mapping of its own (Linux, 4 MiB and more).
bool allocatesMapping(std::size_t size);
// Replaces the first `length` bytes of room that allocateLarge(allocated) gave, which hold the first
// `length` bytes of the file, with a private read-only mapping of the file: the same bytes at the same
// addresses, now the system's cached pages of the file, which it may let go when memory is short and read
// back when they are next read. What lies past them in the room goes back to the system. False (the room
// as it was) where the file cannot be mapped or the room is not a mapping. The file must not change
// within those bytes, nor become shorter, for as long as the room lives.
bool mapFileOver(char* at, std::size_t length, std::size_t allocated, const FileHandle& file,
                 const std::filesystem::path& path);
// Lets the pages of what mapFileOver mapped go from the process (they stay in the system's cache of the
// file): they are read back from the file when next read.
void letMappedPagesGo(char* at, std::size_t length);
std::uint64_t fileSize(const FileHandle& file, const std::filesystem::path& path);
// fdatasync: the data and what is needed to read it back.
void syncData(const FileHandle& file, const std::filesystem::path& path);
// Asks the system to start writing these bytes of the file to the disk, without waiting for it; a later
// syncData then has less to wait for. Only advice: nothing fails.
void startWriteBack(const FileHandle& file, std::uint64_t offset, std::uint64_t length);
// fsync of a folder, so that the names created or renamed in it survive a power loss.
void syncFolder(const std::filesystem::path& folder);
void renameFile(const std::filesystem::path& from, const std::filesystem::path& to);
void truncateFile(const FileHandle& file, std::uint64_t size, const std::filesystem::path& path);
// Removes a file; an absent file is no error. Gives false (and throws nothing) when it fails.
bool removeFile(const std::filesystem::path& path) noexcept;

} // namespace brightwick::io
