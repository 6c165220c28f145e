#pragma once
// Timers for the UI kit that run on a clock the test moves: install it on a window, and advance()
// fires every timer whose time has come, in order, without waiting.
//
//     ManualTimerSource timers;
//     TimerSource::install(&window, &timers);
//     MessageBar::show(screen, "Saved");
//     timers.advance(3999ms);  // still shown
//     timers.advance(1ms);     // closed

#include <QPointer>

#include <chrono>
#include <memory>
#include <vector>

#include "ui/widgets/timer_source.h"

namespace brightwick::test {

class ManualTimerSource final : public TimerSource {
    Q_OBJECT

public:
    std::unique_ptr<UiTimer> makeTimer() override;

    // Moves the clock on and fires the timers that come due, earliest first.
    void advance(std::chrono::milliseconds by);
    std::chrono::milliseconds now() const { return m_now; }
    // Timers started and not yet fired or stopped.
    int activeCount() const;

private:
    friend class ManualTimer;
    std::chrono::milliseconds m_now{0};
    std::vector<QPointer<UiTimer>> m_timers;
};

} // namespace brightwick::test
