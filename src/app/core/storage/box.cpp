#include "core/storage/box.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iostream>
#include <span>

#include <fcntl.h>
#include <sys/file.h>

#include "core/storage/box_loader.h"
#include "core/storage/frame_reader.h"
#include "core/threads/work_threads.h"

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

Box::~Box()
{
    try {
        settle();
    } catch (const std::exception& e) {
        m_reporter(std::string("Writes to ") + m_path.string() + " could not be flushed and were undone: " + e.what());
    }
    // A box file at rest ends with its last frame: the padding written ahead is cut off. Should this fail
    // or not reach the disk, the next opening drops the padding.
    if (m_file.isOpen() && m_fileEnd > m_end) {
        try {
            io::truncateFile(m_file, m_end, m_path);
        } catch (const BoxIoError&) {
        }
    }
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
    std::uint64_t framesEnd = 0; // where the last frame that is not padding ends (see appendPadding)
    bool reserved = false;
    const std::uint64_t size = io::fileSize(m_file, m_path);
    const LoadedFile loaded =
        loadBoxFile(m_file, m_path, LoadOptions::forSize(size), [&](std::vector<CheckedFrame>& frames) {
            if (frames.empty())
                return;
            if (!reserved) {
                reserved = true;
                // Room for as many keys as the file would hold frames like the first ones, but never more
                // than a small share of the file's size in memory, whatever those frames were like.
                const std::uint64_t bytes = frames.back().offset + frames.back().length - frames.front().offset;
                const double framesPerByte = static_cast<double>(frames.size()) / static_cast<double>(bytes);
                const auto estimate = static_cast<std::uint64_t>(framesPerByte * static_cast<double>(size) * 1.1);
                m_index.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(estimate, size / 128)));
            }
            // The frames go in in file order, so that the last frame of a key still decides. The other threads
            // that read and checked them have passed them through the cache by now: the look-up of a frame
            // some places ahead, and its key in the frame's first bytes, are fetched while these go in.
            constexpr std::size_t kAhead = 32;
            for (std::size_t i = 0; i < frames.size(); ++i) {
                if (i + kAhead < frames.size()) {
                    m_index.prefetch(frames[i + kAhead].hash);
                    __builtin_prefetch(frames[i + kAhead].layout.key.text.data());
                }
                CheckedFrame& frame = frames[i];
                const bool replaced = frame.layout.deletes ? m_index.erase(frame.layout.key).has_value()
                                                           : m_index.put(std::move(frame.entry)).has_value();
                if (replaced)
                    ++m_obsolete;
                // Padding deletes nothing; a frame that did, whatever its key, is one of the box's own.
                if (replaced || !isPadding(frame.layout))
                    framesEnd = frame.offset + frame.length;
            }
        });
    const std::string_view bytes(loaded.data.get(), static_cast<std::size_t>(loaded.size));
    const std::uint64_t end = loaded.end;
    if (!loaded.whole) {
        m_reporter("Recovering corrupted box.");
        keepDamagedTail(bytes, end);
        io::truncateFile(m_file, end, m_path);
        io::syncData(m_file, m_path);
    }
    m_end = m_fileEnd = m_paddingBase = framesEnd;
    if (framesEnd < end) {
        // Padding that the writes of a process that did not close the box had run ahead into: dropped.
        try {
            io::truncateFile(m_file, framesEnd, m_path);
        } catch (const BoxIoError&) {
            m_dirtyEnd = end; // the next write covers it with padding of its own
        }
    }
    m_loaded = loaded.data;
    m_loadedAllocated = static_cast<std::size_t>(loaded.allocated);
    m_loadedFramesEnd = static_cast<std::size_t>(framesEnd);
    m_borrowed = m_index.size();
    releaseLoadedIfUnused();
}

bool Box::mapLoadedBytes()
{
    if (!m_loaded)
        return false;
    if (m_loadedMapped) {
        io::letMappedPagesGo(m_loaded.get(), m_loadedFramesEnd);
        return true;
    }
    // The frames the entries borrow lie before where the frames ended at opening. The file keeps those
    // bytes as they are while the box is open (it only grows past them; compaction and rewrites put a new
    // file in its place, whose old one lives on while mapped); the lock keeps every other writer out.
    m_loadedMapped = io::mapFileOver(m_loaded.get(), m_loadedFramesEnd, m_loadedAllocated, m_file, m_path);
    return m_loadedMapped;
}

void Box::releaseLoadedIfUnused()
{
    if (m_borrowed == 0) {
        m_loaded.reset();
        m_loadedMapped = false;
    }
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

void Box::write(std::vector<BoxWrite> batch, WorkThreads* threads, Flush flush)
{
    // A write flushed now flushes what came before it first; writes left to be flushed are flushed
    // together once their frames come to kUnflushedMost.
    if (flush == Flush::now || (m_unflushed && m_unflushed->bytes >= kUnflushedMost))
        settle();
    std::vector<Undo> undo;
    undo.reserve(batch.size());
    std::string buffer;
    const std::size_t obsoleteBefore = m_obsolete;
    std::uint64_t end = m_end;
    Padding padding;
    std::uint64_t reach = m_end; // how far in the file this write may have written

    try {
        // The frames are encoded into the buffer that is written, made large enough for all of them and
        // the padding ahead at once.
        // A large batch that deletes nothing has each frame encoded in its place in the buffer, and the
        // entry that keeps a copy of it made, on the threads; the index takes the entries in the batch's
        // order here.
        const std::size_t batches = threads ? threads->batchesFor(batch.size()) : 1;
        const bool together = batches > 1 && std::all_of(batch.begin(), batch.end(),
                                                         [](const BoxWrite& c) { return c.value.has_value(); });
        std::vector<std::size_t> at(together ? batch.size() + 1 : 0, 0); // where each frame begins
        std::size_t room = kPaddingAhead + 2 * kPaddingStride;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const BoxWrite& change = batch[i];
            const std::size_t size =
                frameSize(change.key, change.value ? std::optional<std::string_view>(*change.value) : std::nullopt);
            room += size;
            if (together)
                at[i + 1] = at[i] + size;
        }
        buffer.reserve(room);
        // The key order, once asked for, is kept up to date by moving a part of it for every new key;
        // past a batch of a few hundred keys it costs less to build it again when it is next asked for.
        if (batch.size() > std::max<std::size_t>(64, 16 * static_cast<std::size_t>(std::bit_width(m_index.size()))))
            m_index.dropOrder();
        if (together) {
            buffer.resize(at.back());
            std::vector<BoxEntry> entries(batch.size());
            const std::size_t perBatch = (batch.size() + batches - 1) / batches;
            threads->run(batches, [&](std::size_t part) {
                for (std::size_t i = part * perBatch; i < std::min(batch.size(), (part + 1) * perBatch); ++i) {
                    writeFrame(buffer.data() + at[i], batch[i].key, *batch[i].value);
                    entries[i] =
                        BoxEntry::owned(std::string_view(buffer.data() + at[i], at[i + 1] - at[i]), end + at[i]);
                    batch[i].value.reset(); // given back here rather than one after another below
                }
            });
            for (std::size_t i = 0; i < batch.size(); ++i) {
                std::optional<BoxEntry> before = m_index.put(std::move(entries[i]));
                if (before)
                    ++m_obsolete;
                undo.push_back({std::move(batch[i].key), std::move(before)});
            }
            end += at.back();
        }
        for (auto& change : together ? std::span<BoxWrite>() : std::span<BoxWrite>(batch)) {
            const BoxKeyView key = change.key.view();
            if (!change.value && !m_index.find(key))
                continue; // deleting an absent key writes nothing
            const std::string_view frame = appendFrame(
                buffer, change.key, change.value ? std::optional<std::string_view>(*change.value) : std::nullopt);
            // The entry this change replaces goes to the undo list.
            std::optional<BoxEntry> before =
                change.value ? m_index.put(BoxEntry::owned(frame, end)) : m_index.erase(key);
            if (before)
                ++m_obsolete;
            undo.push_back({std::move(change.key), std::move(before)});
            end += frame.size();
        }
        if (buffer.empty())
            return;
        const std::size_t framesSize = buffer.size();
        padding = padAfter(buffer, end);
        reach = m_end + buffer.size();
        try {
            io::writeAt(m_file, buffer, m_end, m_path);
        } catch (const BoxIoError&) {
            if (padding.fileEnd <= m_fileEnd)
                throw;
            // Room for the frames but not for the padding ahead (a full disk, a file size limit): the
            // frames alone end the file, and whatever part of the padding reached it is cut off.
            buffer.resize(framesSize);
            io::writeAt(m_file, buffer, m_end, m_path);
            padding = {end, end};
            try {
                io::truncateFile(m_file, end, m_path);
            } catch (const BoxIoError&) {
                m_dirtyEnd = std::max(m_dirtyEnd, reach); // the next write covers it with padding
            }
        }
        if (flush == Flush::now)
            io::syncData(m_file, m_path);
        else
            io::startWriteBack(m_file, m_end, framesSize);
    } catch (...) {
        undoWrites(undo, obsoleteBefore, m_end, reach);
        throw;
    }
    const std::uint64_t start = m_end;
    m_end = end;
    m_fileEnd = padding.fileEnd;
    m_paddingBase = padding.base;
    if (m_fileEnd >= m_dirtyEnd)
        m_dirtyEnd = 0;
    ++m_changes;
    if (flush == Flush::later) {
        if (!m_unflushed)
            m_unflushed.emplace(Unflushed{start, obsoleteBefore, 0, {}});
        m_unflushed->bytes += end - start;
        m_unflushed->undo.insert(m_unflushed->undo.end(), std::make_move_iterator(undo.begin()),
                                 std::make_move_iterator(undo.end()));
        return;
    }
    writesDone(undo);
}

void Box::settle()
{
    if (!m_unflushed)
        return;
    Unflushed unflushed = std::move(*m_unflushed);
    m_unflushed.reset();
    try {
        io::syncData(m_file, m_path);
    } catch (...) {
        undoWrites(unflushed.undo, unflushed.obsoleteBefore, unflushed.start, m_fileEnd);
        ++m_changes;
        throw;
    }
    writesDone(unflushed.undo);
}

void Box::undoWrites(std::vector<Undo>& undo, std::size_t obsoleteBefore, std::uint64_t start, std::uint64_t reach)
{
    for (auto u = undo.rbegin(); u != undo.rend(); ++u) {
        if (u->before)
            m_index.put(std::move(*u->before));
        else
            m_index.erase(u->key.view());
    }
    undo.clear();
    m_obsolete = obsoleteBefore;
    // Drop whatever part of the frames reached the file, and the padding ahead, so that the next write
    // starts at the old end of a file that ends there. When even that fails, the next write covers
    // with padding everything these may have left.
    try {
        io::truncateFile(m_file, start, m_path);
    } catch (const BoxIoError&) {
        m_dirtyEnd = std::max({m_dirtyEnd, m_fileEnd, reach});
    }
    m_end = m_fileEnd = m_paddingBase = start;
}

void Box::writesDone(std::vector<Undo>& undo)
{
    for (const Undo& u : undo)
        if (u.before && !u.before->ownsFrame())
            --m_borrowed;
    undo.clear();
    releaseLoadedIfUnused();
    maybeCompact();
}

Box::Padding Box::padAfter(std::string& buffer, std::uint64_t framesEnd) const
{
    // Within the padding written ahead: up to the first start of one of its stride frames that is at or
    // past the new frames, with room for nothing or whole padding frames between. Nothing in the file
    // changes size. The stride frames from there on are untouched: the last write ended at the first
    // such start past its own frames, or one stride later when that left less than a padding frame's room
    // (at most 10 bytes), and these frames, at least 11 bytes long, reach past that first start.
    const std::uint64_t stride = kPaddingStride;
    std::uint64_t boundary = m_paddingBase + (framesEnd - m_paddingBase + stride - 1) / stride * stride;
    if (boundary != framesEnd && boundary - framesEnd < kMinPaddingFrame)
        boundary += stride;
    if (m_dirtyEnd == 0 && boundary <= m_fileEnd) {
        appendPadding(buffer, static_cast<std::size_t>(boundary - framesEnd));
        return {m_fileEnd, m_paddingBase};
    }
    // Otherwise the file grows, once for many writes: padding frames of one stride each, kPaddingAhead
    // bytes past the frames, and past everything the file held.
    const std::uint64_t past = std::max(m_fileEnd, m_dirtyEnd);
    std::uint64_t ahead = kPaddingAhead;
    if (past > framesEnd)
        ahead = std::max<std::uint64_t>(ahead, (past - framesEnd + stride - 1) / stride * stride);
    buffer.reserve(buffer.size() + ahead);
    for (std::uint64_t n = 0; n < ahead; n += stride)
        appendPadding(buffer, kPaddingStride);
    return {framesEnd + ahead, framesEnd};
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
    settle();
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
        m_index.forEach([&](BoxEntry& entry) {
            if (last.empty() || !last.contains(BoxKey::of(entry.key())))
                live.push_back(&entry);
        });
        std::sort(live.begin(), live.end(),
                  [](const BoxEntry* a, const BoxEntry* b) { return a->offset() < b->offset(); });
        rewrite.m_moved.reserve(live.size());
        for (BoxEntry* entry : live) {
            const std::size_t start = chunk.size();
            const std::uint32_t length = entry->length();
            chunk.resize(start + length);
            if (io::readAt(m_file, chunk.data() + start, length, entry->offset(), m_path) != length)
                throw BoxIoError("Could not compact box: Unexpected EOF.", m_path);
            rewrite.m_moved.emplace_back(entry, offset);
            offset += length;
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
        rewrite.m_changed.emplace_back(key, BoxEntry::owned(frame, offset));
        offset += frame.size();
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
    m_end = m_fileEnd = m_paddingBase = rewrite.m_file->size();
    m_dirtyEnd = 0;
    ++m_changes;
    if (!rewrite.m_keepLive)
        m_index.clear();
    for (const auto& [entry, offset] : rewrite.m_moved)
        entry->m_offset = offset;
    for (auto& [key, entry] : rewrite.m_changed) {
        if (entry)
            m_index.put(std::move(*entry));
        else
            m_index.erase(key.view());
    }
    m_obsolete = 0;
    m_borrowed = 0;
    m_index.forEach([&](const BoxEntry& entry) { m_borrowed += entry.ownsFrame() ? 0 : 1; });
    releaseLoadedIfUnused();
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
