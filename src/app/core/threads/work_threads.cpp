#include "core/threads/work_threads.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>
#include <utility>

namespace brightwick {

namespace {

// Waits a moment (a quarter of a millisecond) for `done` without sleeping: true when it came.
template <typename Done> bool spinUntil(Done done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(250);
    for (unsigned spins = 1;; ++spins) {
        if (done())
            return true;
        if (spins % 64 == 0 && std::chrono::steady_clock::now() > until)
            return false;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }
}

} // namespace

WorkThreads::WorkThreads(unsigned threads, std::size_t fewestPerBatch)
    : m_fewestPerBatch(std::max<std::size_t>(fewestPerBatch, 1))
{
    const unsigned wanted = threads == kAutomatic ? automaticCount() : threads;
    try {
        m_threads.reserve(wanted > 0 ? wanted - 1 : 0);
        while (m_threads.size() + 1 < wanted)
            m_threads.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
        // fewer threads: the calling thread takes their share
    } catch (const std::bad_alloc&) {
    }
}

WorkThreads::~WorkThreads()
{
    m_stopping = true;
    wakeIf(m_sleepingThreads, m_wake);
    for (std::thread& thread : m_threads)
        thread.join();
}

unsigned WorkThreads::automaticCount()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMost);
}

std::size_t WorkThreads::batchesFor(std::size_t records) const
{
    if (m_threads.empty())
        return 1;
    return std::clamp<std::size_t>(records / m_fewestPerBatch, 1, std::size_t{4} * count());
}

// Who waits for a change sleeps only after counting itself among `sleepers` and then finding no change;
// who makes the change looks at `sleepers` after it, and wakes them under the mutex they sleep with.
void WorkThreads::wakeIf(const std::atomic<unsigned>& sleepers, std::condition_variable& wake)
{
    if (sleepers == 0)
        return;
    {
        const std::lock_guard lock(m_mutex);
    }
    wake.notify_all();
}

void WorkThreads::run(std::size_t batches, const std::function<void(std::size_t)>& work)
{
    const Task task{&work, batches};
    if (m_threads.empty() || batches <= 1) {
        for (std::size_t batch = 0; batch < batches; ++batch)
            runBatch(task, batch);
    } else {
        // No thread is within a run here: the last one ended with every thread out of it, and a thread
        // that came later found no task.
        m_next = 0;
        m_task = &task;
        ++m_run;
        wakeIf(m_sleepingThreads, m_wake);
        runBatches(task);
        // Every batch is taken once the calling thread finds none left; the threads that took one are
        // busy. One that comes after this finds no task.
        m_task = nullptr;
        if (!spinUntil([&] { return m_busy == 0; })) {
            std::unique_lock lock(m_mutex);
            ++m_sleepingCaller;
            m_ended.wait(lock, [&] { return m_busy == 0; });
            --m_sleepingCaller;
        }
    }
    const std::lock_guard lock(m_mutex);
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void WorkThreads::serve()
{
    std::uint64_t seen = 0;
    for (;;) {
        if (!spinUntil([&] { return m_stopping || m_run != seen; })) {
            std::unique_lock lock(m_mutex);
            ++m_sleepingThreads;
            m_wake.wait(lock, [&] { return m_stopping || m_run != seen; });
            --m_sleepingThreads;
        }
        if (m_stopping)
            return;
        seen = m_run;
        ++m_busy;
        if (const Task* task = m_task)
            runBatches(*task);
        --m_busy;
        wakeIf(m_sleepingCaller, m_ended);
    }
}

void WorkThreads::runBatches(const Task& task)
{
    for (std::size_t batch = m_next++; batch < task.batches; batch = m_next++)
        runBatch(task, batch);
}

void WorkThreads::runBatch(const Task& task, std::size_t batch)
{
    try {
        (*task.work)(batch);
    } catch (...) {
        const std::lock_guard lock(m_mutex);
        if (!m_failure)
            m_failure = std::current_exception();
    }
}

} // namespace brightwick
