/*
 * Wraps the POSIX file calls so that a failure becomes a FileIoError, apart from those that report
 * by return value or are mere advice. Most calls first ask the one process-wide fault hook and
 * then make the system call, repeating it where it may be interrupted or do only part of the work.
 * Large files have a path of their own: allocateLarge gives the room, readAtOnThreads can fill it,
 * and mapFileOver may then swap the filled pages for a mapping of the same file. That last step
 * relies on the size the room was allocated with, so callers must keep it.
 */
#include "core/io/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brightwick::io {

namespace fs = std::filesystem;

namespace {

FaultHook& faultHook()
{
    // One hook shared by all threads and not locked. readAtOnThreads consults it from several
    // threads at once, so a hook must bear concurrent calls and must not be replaced while file
    // calls are running.
    static FaultHook hook;
    return hook;
}

// The errno a test asks this call to fail with, or 0.
int injected(Call call, const fs::path& path)
{
    const FaultHook& hook = faultHook();
    return hook ? hook(call, path) : 0;
}

// Takes the error number by value, so that building the message here cannot change which error is
// reported.
[[noreturn]] void fail(const std::string& what, const fs::path& path, int err)
{
    throw FileIoError(what + " " + path.string() + ": " + std::strerror(err), path);
}

} // namespace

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
    // Reached only on success: after a failed open, `file` still holds whatever descriptor it had
    // before.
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
    // Asked once per writeAt, not once per pwrite, so an injected failure leaves none of the bytes
    // written.
    if (const int err = injected(Call::Write, path))
        fail("Cannot write", path, err);
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
        const ssize_t n = ::pwrite(file.get(), data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Cannot write", path, errno);
        }
        // A short write moves all three on together: if 60 of 100 bytes at offset 0 are taken, the
        // next round writes 40 at offset 60.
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
        // End of the file. Without this stop, a file shorter than the request would keep the loop
        // going for ever.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t readAtOnThreads(const FileHandle& file, char* data, std::size_t size, std::uint64_t offset,
                            const fs::path& path)
{
    constexpr std::size_t kPart = std::size_t{16} << 20;
    // One part per full 16 MiB, at most one per processor and at most 8. hardware_concurrency may
    // answer 0 when it does not know, hence the max with 1. 100 MiB on eight processors gives 6
    // parts; anything under 32 MiB is read by a single readAt.
    const std::size_t parts =
        std::min<std::size_t>({size / kPart, std::max(1u, std::thread::hardware_concurrency()), 8});
    if (parts < 2)
        return readAt(file, data, size, offset, path);
    // Rounded up so that the parts cover every byte; the last one takes what remains. 100 MiB in 6
    // parts makes five of 17476267 bytes and a last one of 17476265.
    const std::size_t perPart = (size + parts - 1) / parts;
    std::vector<std::future<std::size_t>> others;
    others.reserve(parts - 1);
    const auto part = [&](std::size_t n) {
        const std::size_t from = n * perPart;
        return readAt(file, data + from, std::min(perPart, size - from), offset + from, path);
    };
    for (std::size_t n = 1; n < parts; ++n) {
        try {
            others.push_back(std::async(std::launch::async, part, n));
        } catch (const std::system_error&) {
            // A deferred part runs inside get() below, on the calling thread.
            others.push_back(std::async(std::launch::deferred, part, n)); // no thread to be had: read here
        }
    }
    std::vector<std::size_t> done(parts);
    std::exception_ptr failure;
    // Every part is waited for, even after one has failed: the others still write into the
    // caller's buffer and use this function's locals by reference. Only the first failure is kept,
    // to be thrown once all have ended.
    for (std::size_t n = 0; n < parts; ++n) {
        try {
            done[n] = n == 0 ? part(0) : others[n - 1].get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    std::size_t read = 0;
    for (std::size_t n = 0; n < parts; ++n) {
        // Bytes after a short part lie behind a gap, so they are not counted even if they were
        // read. If part 1 of 4 comes short, the result is part 0 plus what part 1 got.
        read += done[n];
        if (done[n] < std::min(perPart, size - n * perPart))
            break;
    }
    return read;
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
    // The size is what was really read, which is less than the buffer if the file shrank after
    // fileSize looked.
    bytes.size = readAt(file, bytes.data.get(), size, 0, path);
    return bytes;
}

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::uintptr_t roundUp(std::uintptr_t value, std::uintptr_t to)
{
    // For example, 5000 rounded to 4096 is 9095 / 4096 * 4096 = 8192; a multiple stays as it is,
    // and 0 stays 0.
    return (value + to - 1) / to * to;
}

std::size_t pageSize()
{
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

} // namespace

// allocateLarge and mapFileOver both decide by this test, so they agree on which rooms are
// mappings. Replacing pages of ordinary heap memory would destroy whatever else lives in them.
bool allocatesMapping(std::size_t size)
{
#ifdef __linux__
    return size >= 2 * kHugePage;
#else
    (void)size;
    return false;
#endif
}

std::shared_ptr<char[]> allocateLarge(std::size_t size)
{
#ifdef __linux__
    if (allocatesMapping(size)) {
        // A mapping of its own, so that mapFileOver may replace part of it, aligned to a huge page: it is
        // reserved with one to spare and what lies before and after the aligned room is given back.
        const std::size_t rounded = roundUp(size, kHugePage);
        void* reserved =
            ::mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (reserved == MAP_FAILED)
            throw std::bad_alloc();
        const auto base = reinterpret_cast<std::uintptr_t>(reserved);
        // Say 5 MiB are wanted and the system answers at address 5 MiB. Then rounded is 6 MiB, 8
        // MiB are reserved up to 13 MiB, and aligned is 6 MiB. The 1 MiB before it and the 1 MiB
        // from 12 MiB on are unmapped.
        const std::uintptr_t aligned = roundUp(base, kHugePage);
        if (aligned > base)
            ::munmap(reserved, aligned - base);
        if (const std::uintptr_t after = base + kHugePage - aligned; after > 0)
            ::munmap(reinterpret_cast<void*>(aligned + rounded), after);
        char* memory = reinterpret_cast<char*>(aligned);
        ::madvise(memory, rounded, MADV_HUGEPAGE); // advice only: without huge pages it still works
        // The deleter unmaps the whole rounded range by address, which also covers pages that
        // mapFileOver has since replaced.
        return std::shared_ptr<char[]>(memory, [rounded](char* p) { ::munmap(p, rounded); });
    }
#endif
    return std::shared_ptr<char[]>(new char[std::max<std::size_t>(size, 1)]);
}

void letMappedPagesGo(char* at, std::size_t length)
{
#ifdef __linux__
    // Advice: failing, the pages stay, and nothing is lost.
    ::madvise(at, roundUp(length, pageSize()), MADV_DONTNEED);
#else
    (void)at, (void)length;
#endif
}

bool mapFileOver(char* at, std::size_t length, std::size_t allocated, const FileHandle& file, const fs::path& path)
{
#ifdef __linux__
    if (!allocatesMapping(allocated) || length == 0 || length > allocated)
        return false;
    // Mappings work in whole pages, so the rest of the last page is replaced as well, and anything
    // the caller kept there past `length` is lost.
    const std::size_t mapped = roundUp(length, pageSize());
    // Tried elsewhere first: a file that cannot be mapped (its file system, the limits of the process)
    // leaves the memory as it is.
    void* probe = ::mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE, file.get(), 0);
    if (probe == MAP_FAILED)
        return false;
    ::munmap(probe, mapped);
    // MAP_FIXED replaces the pages in place, so pointers into the room stay valid. From here on
    // those pages are read-only, and writing to them ends in a fault.
    if (::mmap(at, mapped, PROT_READ, MAP_PRIVATE | MAP_FIXED, file.get(), 0) == MAP_FAILED) {
        // The replacement failed after all, and may have left no memory there: the bytes are put back.
        const int err = errno;
        if (::mmap(at, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED ||
            readAt(file, at, length, 0, path) != length) {
            std::fprintf(stderr, "Cannot map %s (%s), nor read it back into memory\n", path.c_str(),
                         std::strerror(err));
            // Returning false would promise the caller that its bytes are intact, while they may
            // be gone from under pointers still in use, so the process stops instead.
            std::abort();
        }
        return false;
    }
    // Past the file's bytes the room is not read again.
    if (const std::size_t rounded = roundUp(allocated, kHugePage); rounded > mapped)
        ::madvise(at + mapped, rounded - mapped, MADV_DONTNEED);
    return true;
#else
    (void)at, (void)length, (void)allocated, (void)file, (void)path;
    return false;
#endif
}

void syncData(const FileHandle& file, const fs::path& path)
{
    if (const int err = injected(Call::SyncData, path))
        fail("Cannot flush", path, err);
    if (::fdatasync(file.get()) != 0)
        fail("Cannot flush", path, errno);
}

void startWriteBack(const FileHandle& file, std::uint64_t offset, std::uint64_t length)
{
#ifdef __linux__
    (void)::sync_file_range(file.get(), static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#else
    (void)file;
    (void)offset;
    (void)length;
#endif
}

void syncFolder(const fs::path& folder)
{
    if (const int err = injected(Call::SyncFolder, folder))
        fail("Cannot flush folder", folder, err);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail("Cannot flush folder", folder, errno);
    // Owns the descriptor from here, so it is closed even when the flush below throws.
    const FileHandle handle(fd);
    if (::fsync(handle.get()) != 0)
        fail("Cannot flush folder", folder, errno);
}

void renameFile(const fs::path& from, const fs::path& to)
{
    // The hook and the error's file() both get the destination, so a test picks a rename by its
    // target, not by the temporary's name.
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
    // Because this function is noexcept, a hook that throws here would end the program; it has to
    // answer with an errno value.
    if (injected(Call::Remove, path) != 0)
        return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

} // namespace brightwick::io
