/*
 * The source holds the clock, and its timers compute their due times from it when started;
 * advance() then steps from one due time to the next. Callers own the timers. Both sides hold
 * QPointers, so either may be destroyed first.
 */
#include "support/manual_timer_gui.h"

#include <algorithm>

namespace brightwick::test {

class ManualTimer final : public UiTimer {
public:
    explicit ManualTimer(ManualTimerSource& source) : m_source(&source) {}

    void start(std::chrono::milliseconds duration) override
    {
        m_due = (m_source ? m_source->m_now : std::chrono::milliseconds{0}) + duration;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    std::chrono::milliseconds due() const { return m_due; }
    void fire()
    {
        // Cleared before the signal, so a handler that calls start() leaves the timer active.
        m_active = false;
        Q_EMIT timeout();
    }

private:
    QPointer<ManualTimerSource> m_source;
    std::chrono::milliseconds m_due{0};
    bool m_active = false;
};

std::unique_ptr<UiTimer> ManualTimerSource::makeTimer()
{
    auto timer = std::make_unique<ManualTimer>(*this);
    m_timers.emplace_back(timer.get());
    return timer;
}

void ManualTimerSource::advance(std::chrono::milliseconds by)
{
    const std::chrono::milliseconds target = m_now + by;
    // Each pass searches afresh because handlers can change the timers. If one restarts itself for
    // 10 ms, advance(25ms) from 0 fires it at 10 and 20, then rests at 25.
    for (;;) {
        // The earliest timer due by the target; firing one may start or stop others.
        ManualTimer* next = nullptr;
        for (const QPointer<UiTimer>& timer : m_timers) {
            auto* manual = static_cast<ManualTimer*>(timer.data());
            // The strict comparison lets the timer made first win a tie.
            if (manual != nullptr && manual->isActive() && manual->due() <= target &&
                (next == nullptr || manual->due() < next->due()))
                next = manual;
        }
        if (next == nullptr)
            break;
        // Set the clock before firing, so timers started by the handler count from this due time,
        // not from the target.
        m_now = next->due();
        next->fire();
    }
    m_now = target;
    // Entries of destroyed timers are skipped as null above and removed here, outside the scan.
    std::erase_if(m_timers, [](const QPointer<UiTimer>& timer) { return timer.isNull(); });
}

int ManualTimerSource::activeCount() const
{
    return static_cast<int>(
        std::count_if(m_timers.begin(), m_timers.end(), [](const QPointer<UiTimer>& t) { return t && t->isActive(); }));
}

} // namespace brightwick::test
