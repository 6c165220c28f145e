#pragma once
// A small pool of threads for work cut into batches: run(n, work) calls work(0) ... work(n - 1), each once,
// on the pool's threads and the calling one, and returns when all have ended.
//
//   WorkThreads threads;                        // one a processor, at most kMost
//   threads.run(threads.batchesFor(records), [&](std::size_t batch) { ... });

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brightwick {

// Threads that runs of work go to besides the calling thread, started once and kept for many runs (an
// import's plans: a slice of 5,000 records plans in about a millisecond and starting a thread costs some
// tens of microseconds; a scan's two passes). Joined when this goes. Used by one thread at a time.
class WorkThreads final {
public:
    static constexpr unsigned kAutomatic = 0;
    static constexpr unsigned kMost = 12;
    static constexpr std::size_t kFewestPerBatch = 128;

    // `threads` counts the calling thread: kAutomatic takes the processor's threads, at most kMost; 1
    // runs everything on the calling thread. A thread that cannot be started leaves fewer. A run cuts its
    // records into batches of at least `fewestPerBatch`.
    explicit WorkThreads(unsigned threads = kAutomatic, std::size_t fewestPerBatch = kFewestPerBatch);
    ~WorkThreads();
    WorkThreads(const WorkThreads&) = delete;
    WorkThreads& operator=(const WorkThreads&) = delete;

    static unsigned automaticCount();
    unsigned count() const { return static_cast<unsigned>(m_threads.size()) + 1; }
    // How many batches a run over `records` records takes: 1 when it is not worth sharing; several per
    // thread, so that a thread that starts late finds the others took its share.
    std::size_t batchesFor(std::size_t records) const;
    // Runs work(0) ... work(batches - 1), each once, on these threads and the calling one, and returns
    // when every one has ended; then rethrows the first exception a batch threw.
    void run(std::size_t batches, const std::function<void(std::size_t)>& work);

private:
    struct Task {
        const std::function<void(std::size_t)>* work;
        std::size_t batches;
    };
    void serve();
    void runBatches(const Task& task);
    void runBatch(const Task& task, std::size_t batch);
    void wakeIf(const std::atomic<unsigned>& sleepers, std::condition_variable& wake);

    std::size_t m_fewestPerBatch;
    // The runs come a fraction of a millisecond apart during an import: a thread waits for the next one,
    // and the calling thread for the end of one, a moment before sleeping. A thread that finds a run is
    // `busy` before it looks at the task, so that the calling thread does not end the run (or start the
    // next) while it does.
    std::atomic<const Task*> m_task{nullptr}; // of the run under way
    std::atomic<std::size_t> m_next{0};       // the next batch to take
    std::atomic<unsigned> m_busy{0};          // threads within a run
    std::atomic<std::uint64_t> m_run{0};      // counts the runs
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;              // for sleeping, and m_failure
    std::condition_variable m_wake;  // a run started, or the threads stop
    std::condition_variable m_ended; // the last thread left a run
    std::atomic<unsigned> m_sleepingThreads{0};
    std::atomic<unsigned> m_sleepingCaller{0};
    std::exception_ptr m_failure;
    std::vector<std::thread> m_threads;
};

} // namespace brightwick
