#include "core/storage/box_loader.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "core/storage/frame_reader.h"

namespace brightwick::box {

namespace fs = std::filesystem;

namespace {

// The file is read in parts of this size; the length fields of each part are walked while it is still in
// the processor's cache.
constexpr std::size_t kReadPart = 256 * 1024;
// More threads than this add nothing: two of them check frames faster than one thread reads them, and
// every thread that waits for work is woken for each run.
constexpr std::size_t kMaxCheckers = 2;

// Whole frames back to back, as their length fields lay them out, checked together.
struct Run {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::size_t count = 0; // how many frames
    // Once checked: the frames before the first that fails, in file order.
    std::vector<CheckedFrame> frames;
    bool failed = false; // the frame at failedAt failed: its checksum, or else `error`
    std::uint64_t failedAt = 0;
    std::optional<std::string> error; // why the frame cannot be read, though its checksum checks out
    std::exception_ptr fault;         // checking could not go on (out of memory)
    std::atomic<bool> checked{false}; // by a checking thread
};

// Verifies the checksum of each frame of the run and makes its entry, up to the first that fails.
void check(const char* data, Run& run)
{
    run.frames.reserve(run.count);
    for (std::uint64_t at = run.begin; at < run.end;) {
        const std::string_view frame(data + at, readU32(data + at));
        if (!checksumMatches(frame)) {
            run.failed = true;
            run.failedAt = at;
            return;
        }
        CheckedFrame checked;
        checked.offset = at;
        checked.length = static_cast<std::uint32_t>(frame.size());
        try {
            checked.layout = layoutFrame(frame);
            checked.hash = keyHash(checked.layout.key);
            if (!checked.layout.deletes)
                checked.entry = BoxEntry::borrowed(frame, at, checked.layout, checked.hash);
        } catch (const BoxFormatError& e) {
            run.failed = true;
            run.failedAt = at;
            run.error = e.what();
            return;
        }
        run.frames.push_back(std::move(checked));
        at += frame.size();
    }
}

// The state the threads share, in one word so that a thread can wait for any change of it.
constexpr std::uint64_t kStop = std::uint64_t{1} << 63;      // the loading stops: every thread returns
constexpr std::uint64_t kReadEnded = std::uint64_t{1} << 62; // the reading ended (with m_readError if it failed)
constexpr std::uint64_t kDealtMask = kReadEnded - 1;         // how many runs were dealt out

class Loader final {
public:
    Loader(const io::FileHandle& file, const fs::path& path, const LoadOptions& options)
        : m_file(file), m_path(path), m_options(options), m_size(io::fileSize(file, path)),
          // Every run but the last holds at least runBytes, and at least one frame.
          m_runs(
              new Run[static_cast<std::size_t>(m_size / std::max<std::size_t>(options.runBytes, kMinFrameLength)) + 1])
    {
        if (m_size > 0)
            m_data = io::allocateLarge(static_cast<std::size_t>(m_size));
    }

    // Stops the threads and joins them, whether the loading ended or failed.
    ~Loader() { stopThreads(); }

    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    LoadedFile load(const std::function<void(std::vector<CheckedFrame>&)>& take)
    {
        if (m_options.checkers > 0)
            startThreads();
        std::optional<std::uint64_t> failedAt;
        for (std::size_t i = 0; !failedAt; ++i) {
            Run* run = checkedRun(i);
            if (!run)
                break;
            if (run->fault)
                std::rethrow_exception(run->fault);
            take(run->frames);
            std::vector<CheckedFrame>().swap(run->frames); // taken: its memory goes back at once
            if (!run->failed)
                continue;
            if (run->error)
                throw BoxFormatError(*run->error + " (" + m_path.string() + ", frame at offset " +
                                     std::to_string(run->failedAt) + ")");
            failedAt = run->failedAt;
        }
        // A damaged tail is kept whole in a side file: the reading goes on to the end of the file.
        finishReading();
        LoadedFile loaded;
        loaded.data = m_data;
        loaded.size = m_have;
        loaded.allocated = m_size;
        loaded.end = failedAt ? *failedAt : m_walk.stopOffset();
        loaded.whole = !failedAt && m_walk.atEnd();
        return loaded;
    }

private:
    // The reader first, so that reading starts at once. Should it fail to start, the calling thread does
    // everything itself; should a checker fail to, the others and the calling thread check the runs.
    void startThreads()
    {
        m_threads.reserve(m_options.checkers + 1);
        try {
            m_threads.emplace_back([this] { readAll(); });
        } catch (const std::system_error&) {
            return;
        }
        try {
            for (std::size_t i = 0; i < m_options.checkers; ++i)
                m_threads.emplace_back([this] { checkRuns(); });
        } catch (const std::system_error&) {
        }
    }

    void stopThreads()
    {
        m_state.fetch_or(kStop);
        m_state.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

    // Reads the next part of the file and deals out the runs of frames it completes. False once the file
    // is read (or shorter than its size said).
    bool readPart()
    {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kReadPart, m_size - m_have));
        const std::size_t got = want > 0 ? io::readAt(m_file, m_data.get() + m_have, want, m_have, m_path) : 0;
        m_have += got;
        m_walk.extend({m_data.get(), static_cast<std::size_t>(m_have)});
        while (m_walk.nextByLength()) {
            ++m_runCount;
            if (m_walk.stopOffset() - m_runBegin >= m_options.runBytes)
                deal();
        }
        const bool last = got < want || m_have == m_size;
        if (last) {
            if (m_runCount > 0)
                deal();
            m_state.fetch_or(kReadEnded);
            m_state.notify_all();
        }
        return !last;
    }

    // Hands the frames walked since the last run to the checkers as a run.
    void deal()
    {
        Run& run = m_runs[m_dealt++];
        run.begin = m_runBegin;
        run.end = m_walk.stopOffset();
        run.count = m_runCount;
        m_state.fetch_add(1);
        m_state.notify_all();
        m_runBegin = run.end;
        m_runCount = 0;
    }

    // The reading thread.
    void readAll()
    {
        try {
            while ((m_state.load() & kStop) == 0 && readPart()) {
            }
        } catch (...) {
            m_readError = std::current_exception();
            m_state.fetch_or(kReadEnded);
            m_state.notify_all();
        }
    }

    // A checking thread: takes the next run (waiting for it to be dealt out when it has not been yet) and
    // checks it, until no run is left.
    void checkRuns()
    {
        for (;;) {
            const std::size_t k = m_claimed.fetch_add(1);
            std::uint64_t state = m_state.load();
            while ((state & (kStop | kReadEnded)) == 0 && (state & kDealtMask) <= k) {
                m_state.wait(state);
                state = m_state.load();
            }
            if ((state & kStop) != 0 || (state & kDealtMask) <= k)
                return;
            checkClaimed(m_runs[k]);
            m_runs[k].checked = true;
            m_runs[k].checked.notify_one();
        }
    }

    // Checks a run that this thread took; a failure other than the frames' own is kept for the calling
    // thread, which rethrows it when it comes to the run.
    void checkClaimed(Run& run)
    {
        try {
            check(m_data.get(), run);
        } catch (...) {
            run.fault = std::current_exception();
        }
    }

    // The run dealt out i-th, once it is checked; null when the file holds no more. Rethrows a failure of
    // reading once the runs before it are taken.
    Run* checkedRun(std::size_t i)
    {
        if (m_threads.empty()) {
            while (i >= m_dealt && (m_state & kReadEnded) == 0)
                readPart();
            if (i >= m_dealt)
                return nullptr;
            checkClaimed(m_runs[i]);
            return &m_runs[i];
        }
        for (;;) {
            const std::uint64_t state = m_state.load();
            if (i < (state & kDealtMask)) {
                Run& run = m_runs[i];
                std::size_t unclaimed = i;
                if (m_claimed.compare_exchange_strong(unclaimed, i + 1)) {
                    // No checking thread has taken it (they are busy, or the system is): checked here rather
                    // than waited for.
                    checkClaimed(run);
                    return &run;
                }
                run.checked.wait(false);
                return &run;
            }
            if ((state & kReadEnded) != 0) {
                if (m_readError)
                    std::rethrow_exception(m_readError);
                return nullptr;
            }
            m_state.wait(state);
        }
    }

    void finishReading()
    {
        if (m_threads.empty()) {
            while ((m_state & kReadEnded) == 0)
                readPart();
            return;
        }
        for (std::uint64_t state = m_state.load(); (state & kReadEnded) == 0; state = m_state.load())
            m_state.wait(state);
        if (m_readError)
            std::rethrow_exception(m_readError);
    }

    const io::FileHandle& m_file;
    const fs::path& m_path;
    const LoadOptions m_options;
    const std::uint64_t m_size;
    std::shared_ptr<char[]> m_data;
    const std::unique_ptr<Run[]> m_runs; // in the order they were dealt out

    // The reading's own (the reading thread's, when there is one).
    std::uint64_t m_have = 0;
    FrameReader m_walk{{}};
    std::uint64_t m_runBegin = 0;
    std::size_t m_runCount = 0;
    std::size_t m_dealt = 0;
    std::exception_ptr m_readError; // set before kReadEnded

    std::atomic<std::uint64_t> m_state{0}; // kStop, kReadEnded and the count of runs dealt out
    std::atomic<std::size_t> m_claimed{0}; // runs taken by a thread to check, dealt out or not yet
    std::vector<std::thread> m_threads;
};

} // namespace

LoadOptions LoadOptions::forSize(std::uint64_t fileSize)
{
    LoadOptions options;
    const unsigned cores = std::thread::hardware_concurrency();
    if (fileSize >= kThreadedLoadFrom && cores >= 2) {
        options.checkers = std::clamp<std::size_t>(cores - 2, 1, kMaxCheckers);
        options.runBytes = std::size_t{1} << 20;
    }
    return options;
}

LoadedFile loadBoxFile(const io::FileHandle& file, const fs::path& path, const LoadOptions& options,
                       const std::function<void(std::vector<CheckedFrame>& frames)>& take)
{
    Loader loader(file, path, options);
    return loader.load(take);
}

} // namespace brightwick::box
