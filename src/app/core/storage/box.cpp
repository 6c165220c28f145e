#include "core/storage/box.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iostream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brightwick::box {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throwIo(const std::string& what, const fs::path& file, int err = errno)
{
    throw BoxIoError(what + " " + file.string() + ": " + std::strerror(err), file);
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

void writeAll(int fd, const char* data, std::size_t size, std::uint64_t offset, const fs::path& file)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwIo("Cannot write", file);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

// Reads up to size bytes at offset; gives how many were read (fewer only at the end of the file).
std::size_t readAt(int fd, char* data, std::size_t size, std::uint64_t offset, const fs::path& file)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwIo("Cannot read", file);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::string readWholeFile(int fd, const fs::path& file)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throwIo("Cannot read", file);
    std::string data(static_cast<std::size_t>(st.st_size), '\0');
    data.resize(readAt(fd, data.data(), data.size(), 0, file));
    return data;
}

void syncFile(int fd, const fs::path& file)
{
    if (::fdatasync(fd) != 0)
        throwIo("Cannot flush", file);
}

void syncDirectory(const fs::path& dir)
{
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0)
        throwIo("Cannot flush folder", dir);
}

std::string timeStamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s-%03lld", buf, static_cast<long long>(ms));
    return out;
}

std::uint64_t nextVersion()
{
    static std::uint64_t counter = 0;
    return ++counter;
}

} // namespace

void printToStderr(const std::string& message)
{
    std::cerr << message << std::endl;
}

Box::Box(fs::path directory, std::string name, BoxReporter reporter)
    : m_directory(std::move(directory)), m_name(std::move(name)), m_reporter(std::move(reporter))
{
    m_path = m_directory / (m_name + kBoxExtension);
}

Box::~Box()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_lockFd >= 0)
        ::close(m_lockFd); // releases the lock
}

fs::path Box::compactionPath() const
{
    return fs::path(m_path.string() + "c");
}

std::unique_ptr<Box> Box::open(const fs::path& directory, const std::string& name, BoxReporter reporter)
{
    std::unique_ptr<Box> box(new Box(directory, name, reporter ? std::move(reporter) : printToStderr));
    box->openFiles();
    box->load();
    return box;
}

void Box::openFiles()
{
    std::error_code ec;
    fs::create_directories(m_directory, ec);
    if (ec)
        throw BoxIoError("Cannot create folder " + m_directory.string() + ": " + ec.message(), m_directory);

    // The lock comes first, so that a second opener never touches the files of a box in use.
    const fs::path lockPath = m_directory / (m_name + kLockExtension);
    Fd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (lock.get() < 0)
        throwIo("Cannot open lock file", lockPath);
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            throw BoxLockedError("The box " + m_path.string() + " is in use by another running copy (lock file " +
                                     lockPath.string() + ")",
                                 lockPath);
        throwIo("Cannot lock", lockPath);
    }

    // Resolve an interrupted compaction.
    const fs::path compaction = compactionPath();
    const bool haveBox = fs::exists(m_path, ec);
    const bool haveCompaction = fs::exists(compaction, ec);
    if (haveBox && haveCompaction) {
        if (::unlink(compaction.c_str()) != 0)
            throwIo("Cannot remove", compaction);
    } else if (!haveBox && haveCompaction) {
        m_reporter("Restoring compacted file.");
        if (::rename(compaction.c_str(), m_path.c_str()) != 0)
            throwIo("Cannot restore", compaction);
        syncDirectory(m_directory);
    }

    Fd fd(::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (fd.get() < 0)
        throwIo("Cannot open", m_path);
    m_fd = fd.release();
    m_lockFd = lock.release();
}

void Box::load()
{
    const std::string data = readWholeFile(m_fd, m_path);
    std::uint64_t pos = 0;
    while (pos < data.size()) {
        std::uint32_t length = 0;
        const std::string_view rest(data.data() + pos, data.size() - pos);
        if (checkFrame(rest, length) != FrameCheck::Ok)
            break;
        DecodedFrame frame;
        try {
            frame = decodeFrame(rest.substr(0, length));
        } catch (const BoxFormatError& e) {
            throw BoxFormatError(std::string(e.what()) + " (" + m_path.string() + ", frame at offset " +
                                 std::to_string(pos) + ")");
        }
        auto it = m_index.find(frame.key);
        if (it != m_index.end())
            ++m_obsolete;
        if (frame.value) {
            BoxEntry entry{std::move(*frame.value), pos, length, nextVersion(), {}};
            if (it != m_index.end())
                it->second = std::move(entry);
            else
                m_index.emplace(std::move(frame.key), std::move(entry));
        } else if (it != m_index.end()) {
            m_index.erase(it);
        }
        pos += length;
    }
    if (pos < data.size()) {
        m_reporter("Recovering corrupted box.");
        keepDamagedTail(data, pos);
        if (::ftruncate(m_fd, static_cast<off_t>(pos)) != 0)
            throwIo("Cannot cut damaged tail of", m_path);
        syncFile(m_fd, m_path);
    }
    m_end = pos;
}

void Box::keepDamagedTail(const std::string& data, std::uint64_t from)
{
    const std::string base = m_path.string() + ".damaged-" + timeStamp();
    fs::path side = base;
    for (int n = 2; fs::exists(side); ++n)
        side = base + "-" + std::to_string(n);
    Fd fd(::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.get() < 0)
        throwIo("Cannot keep the damaged tail in", side);
    writeAll(fd.get(), data.data() + from, data.size() - from, 0, side);
    syncFile(fd.get(), side);
    syncDirectory(m_directory);
    m_recoveredTail = side;
    m_reporter("The damaged tail of " + m_path.string() + " (" + std::to_string(data.size() - from) +
               " bytes from offset " + std::to_string(from) + ") was kept in " + side.string());
}

const BoxValue* Box::get(const BoxKey& key) const
{
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &it->second.value;
}

void Box::put(const BoxKey& key, std::string text)
{
    std::vector<BoxWrite> batch;
    batch.push_back({key, std::move(text)});
    write(std::move(batch));
}

void Box::remove(const BoxKey& key)
{
    std::vector<BoxWrite> batch;
    batch.push_back({key, std::nullopt});
    write(std::move(batch));
}

void Box::write(std::vector<BoxWrite> batch)
{
    struct Undo {
        BoxKey key;
        std::optional<BoxEntry> before;
    };
    std::vector<Undo> undo;
    undo.reserve(batch.size());
    std::string buffer;
    const std::size_t obsoleteBefore = m_obsolete;
    std::uint64_t end = m_end;

    for (auto& change : batch) {
        auto it = m_index.find(change.key);
        if (!change.value && it == m_index.end())
            continue; // deleting an absent key writes nothing
        std::string frame =
            encodeFrame(change.key, change.value ? std::optional<std::string_view>(*change.value) : std::nullopt);
        undo.push_back({change.key, it == m_index.end() ? std::nullopt : std::optional<BoxEntry>(it->second)});
        if (it != m_index.end())
            ++m_obsolete;
        const auto length = static_cast<std::uint32_t>(frame.size());
        if (change.value) {
            BoxEntry entry{BoxValue(std::move(*change.value)), end, length, nextVersion(), {}};
            if (it != m_index.end())
                it->second = std::move(entry);
            else
                m_index.emplace(change.key, std::move(entry));
        } else {
            m_index.erase(it);
        }
        buffer += frame;
        end += length;
    }
    if (buffer.empty())
        return;

    try {
        writeAll(m_fd, buffer.data(), buffer.size(), m_end, m_path);
        syncFile(m_fd, m_path);
    } catch (...) {
        for (auto u = undo.rbegin(); u != undo.rend(); ++u) {
            if (u->before)
                m_index.insert_or_assign(u->key, std::move(*u->before));
            else
                m_index.erase(u->key);
        }
        m_obsolete = obsoleteBefore;
        // Drop whatever part of the frames reached the file, so the next write starts at the old end.
        [[maybe_unused]] const int ignored = ::ftruncate(m_fd, static_cast<off_t>(m_end));
        throw;
    }
    m_end = end;
    maybeCompact();
}

void Box::maybeCompact()
{
    if (m_obsolete <= kCompactionObsoleteMinimum)
        return;
    const double ratio = m_index.empty() ? HUGE_VAL : static_cast<double>(m_obsolete) / m_index.size();
    if (ratio <= kCompactionObsoleteRatio)
        return;
    try {
        compact();
    } catch (const std::exception& e) {
        // The write itself is on disk; a compaction that failed leaves the box file as it was.
        m_reporter(std::string("Compaction of ") + m_path.string() + " failed: " + e.what());
    }
}

void Box::clear()
{
    if (::ftruncate(m_fd, 0) != 0)
        throwIo("Cannot clear", m_path);
    syncFile(m_fd, m_path);
    m_index.clear();
    m_obsolete = 0;
    m_end = 0;
}

void Box::reopenBoxFile()
{
    Fd fd(::open(m_path.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0)
        throwIo("Cannot reopen", m_path);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd.release();
}

void Box::compact()
{
    if (m_obsolete == 0 || m_compacting)
        return;
    m_compacting = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_compacting};

    std::vector<BoxEntry*> live;
    live.reserve(m_index.size());
    for (auto& [key, entry] : m_index)
        live.push_back(&entry);
    std::sort(live.begin(), live.end(), [](const BoxEntry* a, const BoxEntry* b) { return a->offset < b->offset; });

    const fs::path target = compactionPath();
    Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.get() < 0)
        throwIo("Cannot create", target);
    std::string chunk;
    chunk.reserve(kCompactionBufferSize * 2);
    std::uint64_t written = 0;
    std::vector<std::uint64_t> newOffsets;
    newOffsets.reserve(live.size());
    try {
        std::uint64_t newOffset = 0;
        for (const BoxEntry* entry : live) {
            const std::size_t start = chunk.size();
            chunk.resize(start + entry->length);
            if (readAt(m_fd, chunk.data() + start, entry->length, entry->offset, m_path) != entry->length)
                throw BoxIoError("Could not compact box: Unexpected EOF.", m_path);
            newOffsets.push_back(newOffset);
            newOffset += entry->length;
            if (chunk.size() >= kCompactionBufferSize) {
                writeAll(out.get(), chunk.data(), chunk.size(), written, target);
                written += chunk.size();
                chunk.clear();
            }
        }
        writeAll(out.get(), chunk.data(), chunk.size(), written, target);
        written += chunk.size();
        if (::fsync(out.get()) != 0)
            throwIo("Cannot flush", target);
    } catch (...) {
        ::unlink(target.c_str());
        throw;
    }
    ::close(out.release());
    if (::rename(target.c_str(), m_path.c_str()) != 0) {
        const int err = errno;
        ::unlink(target.c_str());
        throwIo("Cannot replace box file with", target, err);
    }
    syncDirectory(m_directory);
    reopenBoxFile();
    for (std::size_t i = 0; i < live.size(); ++i)
        live[i]->offset = newOffsets[i];
    m_end = written;
    m_obsolete = 0;
}

void scanBoxFile(const std::string& data, const std::function<void(std::uint64_t, DecodedFrame&&)>& onFrame)
{
    std::uint64_t pos = 0;
    while (pos < data.size()) {
        std::uint32_t length = 0;
        const std::string_view rest(data.data() + pos, data.size() - pos);
        if (checkFrame(rest, length) != FrameCheck::Ok)
            return;
        onFrame(pos, decodeFrame(rest.substr(0, length)));
        pos += length;
    }
}

BoxCheckResult checkBoxFile(const std::string& data)
{
    BoxCheckResult result;
    std::uint64_t pos = 0;
    while (pos < data.size()) {
        std::uint32_t length = 0;
        const std::string_view rest(data.data() + pos, data.size() - pos);
        const FrameCheck check = checkFrame(rest, length);
        if (check != FrameCheck::Ok) {
            result = {false, result.frames, pos, frameCheckText(check)};
            return result;
        }
        try {
            decodeFrame(rest.substr(0, length));
        } catch (const BoxFormatError& e) {
            result = {false, result.frames, pos, e.what()};
            return result;
        }
        ++result.frames;
        pos += length;
    }
    return result;
}

} // namespace brightwick::box
