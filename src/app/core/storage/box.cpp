#include "core/storage/box.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iostream>

#include <fcntl.h>
#include <sys/file.h>

#include "core/storage/frame_reader.h"

namespace brightwick::box {

namespace fs = std::filesystem;

namespace {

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

BoxRewrite::~BoxRewrite() = default;

Box::Box(fs::path directory, std::string name, BoxReporter reporter)
    : m_directory(std::move(directory)), m_name(std::move(name)), m_reporter(std::move(reporter))
{
    m_path = m_directory / (m_name + kBoxExtension);
}

Box::~Box() = default;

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
    io::FileHandle lock = io::openFile(lockPath, O_RDWR | O_CREAT, 0644);
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            throw BoxLockedError("The box " + m_path.string() + " is in use by another running copy (lock file " +
                                     lockPath.string() + ")",
                                 lockPath);
        throw BoxIoError("Cannot lock " + lockPath.string() + ": " + std::strerror(errno), lockPath);
    }

    // Resolve an interrupted compaction.
    const fs::path compaction = compactionPath();
    const bool haveBox = fs::exists(m_path, ec);
    const bool haveCompaction = fs::exists(compaction, ec);
    if (haveBox && haveCompaction) {
        if (!io::removeFile(compaction))
            throw BoxIoError("Cannot remove " + compaction.string() + ": " + std::strerror(errno), compaction);
    } else if (!haveBox && haveCompaction) {
        m_reporter("Restoring compacted file.");
        io::renameFile(compaction, m_path);
        io::syncFolder(m_directory);
    }

    m_file = io::openFile(m_path, O_RDWR | O_CREAT, 0644);
    m_lock = std::move(lock);
}

void Box::load()
{
    const io::FileBytes bytes = io::readWhole(m_file, m_path);
    const std::string_view data = bytes.view();
    FrameReader reader(data);
    while (const auto frame = reader.next()) {
        DecodedFrame decoded;
        try {
            decoded = decodeFrame(frame->bytes);
        } catch (const BoxFormatError& e) {
            throw BoxFormatError(std::string(e.what()) + " (" + m_path.string() + ", frame at offset " +
                                 std::to_string(frame->offset) + ")");
        }
        // One look-up per frame: where the key is, or where it goes.
        auto it = m_index.lower_bound(decoded.key);
        const bool present = it != m_index.end() && !(decoded.key < it->first);
        if (present)
            ++m_obsolete;
        if (decoded.value) {
            const auto length = static_cast<std::uint32_t>(frame->bytes.size());
            BoxEntry entry{std::move(*decoded.value), frame->offset, length, nextVersion(), {}};
            if (present)
                it->second = std::move(entry);
            else
                m_index.emplace_hint(it, std::move(decoded.key), std::move(entry));
        } else if (present) {
            m_index.erase(it);
        }
    }
    const std::uint64_t end = reader.stopOffset();
    if (!reader.atEnd()) {
        m_reporter("Recovering corrupted box.");
        keepDamagedTail(data, end);
        io::truncateFile(m_file, end, m_path);
        io::syncData(m_file, m_path);
    }
    m_end = end;
}

void Box::keepDamagedTail(std::string_view data, std::uint64_t from)
{
    const std::string base = m_path.string() + ".damaged-" + timeStamp();
    fs::path side = base;
    for (int n = 2; fs::exists(side); ++n)
        side = base + "-" + std::to_string(n);
    const io::FileHandle file = io::openFile(side, O_WRONLY | O_CREAT | O_EXCL, 0644);
    io::writeAt(file, data.substr(static_cast<std::size_t>(from)), 0, side);
    io::syncData(file, side);
    io::syncFolder(m_directory);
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
        // The entry this change replaces goes to the undo list (moved: it is replaced or erased next).
        undo.push_back(
            {change.key, it == m_index.end() ? std::nullopt : std::optional<BoxEntry>(std::move(it->second))});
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
        io::writeAt(m_file, buffer, m_end, m_path);
        io::syncData(m_file, m_path);
    } catch (...) {
        for (auto u = undo.rbegin(); u != undo.rend(); ++u) {
            if (u->before)
                m_index.insert_or_assign(u->key, std::move(*u->before));
            else
                m_index.erase(u->key);
        }
        m_obsolete = obsoleteBefore;
        // Drop whatever part of the frames reached the file, so the next write starts at the old end.
        try {
            io::truncateFile(m_file, m_end, m_path);
        } catch (const BoxIoError&) {
            // The next write goes to the old end anyway (pwrite at an offset).
        }
        throw;
    }
    m_end = end;
    ++m_changes;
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
    commitRewrite(prepareRewrite({}, false));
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
    commitRewrite(prepareRewrite({}, true));
}

BoxRewrite Box::prepareRewrite(std::vector<BoxWrite> changes, bool keepLive)
{
    BoxRewrite rewrite;
    rewrite.m_box = this;
    rewrite.m_keepLive = keepLive;
    rewrite.m_file = std::make_unique<io::AtomicFile>(m_path, compactionPath());
    io::AtomicFile& out = *rewrite.m_file;

    // The last change of each key decides; deleting an absent key is nothing.
    std::map<BoxKey, std::optional<std::string>> last;
    for (auto& change : changes)
        last.insert_or_assign(std::move(change.key), std::move(change.value));

    std::string chunk;
    chunk.reserve(kCompactionBufferSize * 2);
    std::uint64_t offset = 0;
    const auto flushChunk = [&](bool always) {
        if (chunk.size() >= kCompactionBufferSize || (always && !chunk.empty())) {
            out.append(chunk);
            chunk.clear();
        }
    };

    if (keepLive) {
        // The live frames that no change touches, copied unchanged in file order.
        std::vector<BoxEntry*> live;
        live.reserve(m_index.size());
        for (auto& [key, entry] : m_index)
            if (!last.contains(key))
                live.push_back(&entry);
        std::sort(live.begin(), live.end(), [](const BoxEntry* a, const BoxEntry* b) { return a->offset < b->offset; });
        rewrite.m_moved.reserve(live.size());
        for (BoxEntry* entry : live) {
            const std::size_t start = chunk.size();
            chunk.resize(start + entry->length);
            if (io::readAt(m_file, chunk.data() + start, entry->length, entry->offset, m_path) != entry->length)
                throw BoxIoError("Could not compact box: Unexpected EOF.", m_path);
            rewrite.m_moved.emplace_back(entry, offset);
            offset += entry->length;
            flushChunk(false);
        }
    }
    for (auto& [key, value] : last) {
        if (!value) {
            rewrite.m_changed.emplace_back(key, std::nullopt);
            continue;
        }
        const std::string frame = encodeFrame(key, std::string_view(*value));
        chunk += frame;
        const auto length = static_cast<std::uint32_t>(frame.size());
        rewrite.m_changed.emplace_back(key, BoxEntry{BoxValue(std::move(*value)), offset, length, nextVersion(), {}});
        offset += length;
        flushChunk(false);
    }
    flushChunk(true);
    out.flush();
    return rewrite;
}

void Box::commitRewrite(BoxRewrite rewrite)
{
    if (rewrite.m_box != this)
        throw std::logic_error("A box rewrite was committed to another box");
    io::AtomicFile::Committed done = rewrite.m_file->commit();
    // From the rename on, the new file is the box file: write into it and index it at once, whatever
    // happens next, so that no acknowledged write can go to the replaced file.
    m_file = std::move(done.handle);
    m_end = rewrite.m_file->size();
    ++m_changes;
    if (!rewrite.m_keepLive)
        m_index.clear();
    for (const auto& [entry, offset] : rewrite.m_moved)
        entry->offset = offset;
    for (auto& [key, entry] : rewrite.m_changed) {
        if (entry)
            m_index.insert_or_assign(key, std::move(*entry));
        else
            m_index.erase(key);
    }
    m_obsolete = 0;
    if (done.folderWarning)
        m_reporter("Warning: " + *done.folderWarning + " (" + m_path.string() +
                   " was replaced; a power loss now might bring back its earlier content)");
}

BoxCheckResult scanBoxFile(std::string_view data, const std::function<void(std::uint64_t, DecodedFrame&&)>& onFrame)
{
    BoxCheckResult result;
    FrameReader reader(data);
    while (const auto frame = reader.next()) {
        DecodedFrame decoded;
        try {
            decoded = decodeFrame(frame->bytes);
        } catch (const BoxFormatError& e) {
            return {false, result.frames, frame->offset, e.what(), false, true};
        }
        ++result.frames;
        if (onFrame)
            onFrame(frame->offset, std::move(decoded));
    }
    if (!reader.atEnd())
        return {false, result.frames, reader.stopOffset(), frameCheckText(reader.stopReason()),
                isTornTail(reader.stopReason())};
    return result;
}

BoxCheckResult checkBoxFile(std::string_view data)
{
    return scanBoxFile(data, {});
}

} // namespace brightwick::box
