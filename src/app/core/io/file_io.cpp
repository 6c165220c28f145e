/*
 * Wraps the POSIX file calls so that a failed call becomes a FileIoError built by fail(), except
 * in tryOpenFile() and removeFile(), which report through their return value. Where a fault hook
 * applies it is asked before the system call, and a non-zero answer takes the same error route. A
 * path passed beside a handle serves only the hook and the message; the work is done on the
 * descriptor. Reads and writes carry their own offset, so they neither use nor move the
 * descriptor's file position.
 */
#include "core/io/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brightwick::io {

namespace fs = std::filesystem;

namespace {

FaultHook& faultHook()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    // Nothing locks it: install a hook while no other thread is in these functions.
    static FaultHook hook;
    return hook;
}

// The errno a test asks this call to fail with, or 0.
int injected(Call call, const fs::path& path)
{
    const FaultHook& hook = faultHook();
    return hook ? hook(call, path) : 0;
}

[[noreturn]] void fail(const std::string& what, const fs::path& path, int err)
{
    throw FileIoError(what + " " + path.string() + ": " + std::strerror(err), path);
}

} // namespace

// Closes the held descriptor before taking over the new one. Passing the descriptor already held
// would therefore keep a closed number.
void FileHandle::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

const char* callName(Call call)
{
    switch (call) {
    case Call::Open:
        return "open";
    case Call::Read:
        return "read";
    case Call::Write:
        return "write";
    case Call::SyncData:
        return "flush";
    case Call::SyncFolder:
        return "flush folder";
    case Call::Rename:
        return "rename";
    case Call::Truncate:
        return "truncate";
    case Call::Remove:
        return "remove";
    }
    return "call";
}

void setFaultHook(FaultHook hook)
{
    faultHook() = std::move(hook);
}

int tryOpenFile(FileHandle& file, const fs::path& path, int flags, int mode)
{
    if (const int err = injected(Call::Open, path))
        return err;
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0)
        return errno;
    // Reached only on success, so a failed open leaves the caller's handle as it was, which lets
    // AtomicFile retry with the same one.
    file.reset(fd);
    return 0;
}

FileHandle openFile(const fs::path& path, int flags, int mode)
{
    FileHandle file;
    if (const int err = tryOpenFile(file, path, flags, mode))
        fail("Cannot open", path, err);
    return file;
}

void writeAt(const FileHandle& file, std::string_view bytes, std::uint64_t offset, const fs::path& path)
{
    if (const int err = injected(Call::Write, path))
        fail("Cannot write", path, err);
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    // A short write continues where it stopped: if 4 of 10 bytes go out, data and offset advance
    // by 4 and 6 remain. Empty input makes no system call.
    while (size > 0) {
        const ssize_t n = ::pwrite(file.get(), data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Cannot write", path, errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

std::size_t readAt(const FileHandle& file, char* data, std::size_t size, std::uint64_t offset, const fs::path& path)
{
    if (const int err = injected(Call::Read, path))
        fail("Cannot read", path, err);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(file.get(), data + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Cannot read", path, errno);
        }
        // Zero means end of file, so the caller gets the smaller count instead of an error.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::uint64_t fileSize(const FileHandle& file, const fs::path& path)
{
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        fail("Cannot read", path, errno);
    return static_cast<std::uint64_t>(st.st_size);
}

FileBytes readWhole(const FileHandle& file, const fs::path& path)
{
    FileBytes bytes;
    const auto size = static_cast<std::size_t>(fileSize(file, path));
    bytes.data.reset(new char[size]);
    // The size is the count actually read, so a file that shrank after fileSize() yields no unread
    // bytes in the view.
    bytes.size = readAt(file, bytes.data.get(), size, 0, path);
    return bytes;
}

std::shared_ptr<char[]> allocateLarge(std::size_t size)
{
#ifdef __linux__
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (size >= 2 * kHugePage) {
        // aligned_alloc wants a multiple of the alignment, so 5 MiB is rounded up to 6 MiB.
        // Requests under 4 MiB take the ordinary route below.
        const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        if (void* memory = std::aligned_alloc(kHugePage, rounded)) {
            ::madvise(memory, rounded, MADV_HUGEPAGE); // advice only: without huge pages it still works
            // Memory from aligned_alloc has to go back through free; the default delete[] of the
            // shared pointer would be undefined behaviour.
            return std::shared_ptr<char[]>(static_cast<char*>(memory), [](char* p) { std::free(p); });
        }
    }
#endif
    // Also reached when aligned_alloc gives null; new then throws if memory is really short. At
    // least one byte is asked for, even for size 0.
    return std::shared_ptr<char[]>(new char[std::max<std::size_t>(size, 1)]);
}

void syncData(const FileHandle& file, const fs::path& path)
{
    if (const int err = injected(Call::SyncData, path))
        fail("Cannot flush", path, err);
    if (::fdatasync(file.get()) != 0)
        fail("Cannot flush", path, errno);
}

void syncFolder(const fs::path& folder)
{
    if (const int err = injected(Call::SyncFolder, folder))
        fail("Cannot flush folder", folder, err);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail("Cannot flush folder", folder, errno);
    // Owns the descriptor so that it is closed on the throwing path too; errno is read for the
    // message before that close can change it.
    const FileHandle handle(fd);
    if (::fsync(handle.get()) != 0)
        fail("Cannot flush folder", folder, errno);
}

void renameFile(const fs::path& from, const fs::path& to)
{
    // The hook and the exception get the destination path, while the source appears only in the
    // message.
    if (const int err = injected(Call::Rename, to))
        fail("Cannot rename " + from.string() + " to", to, err);
    if (::rename(from.c_str(), to.c_str()) != 0)
        fail("Cannot rename " + from.string() + " to", to, errno);
}

void truncateFile(const FileHandle& file, std::uint64_t size, const fs::path& path)
{
    if (const int err = injected(Call::Truncate, path))
        fail("Cannot truncate", path, err);
    if (::ftruncate(file.get(), static_cast<off_t>(size)) != 0)
        fail("Cannot truncate", path, errno);
}

bool removeFile(const fs::path& path) noexcept
{
    if (injected(Call::Remove, path) != 0)
        return false;
    // A file already gone counts as removed, so cleaning up twice still gives true.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

} // namespace brightwick::io
