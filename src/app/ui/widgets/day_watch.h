#pragma once
// Screens that show "today" follow the calendar day with a DayWatch. A single-shot timer set for the next
// local midnight is not enough on its own: a timer sleeps with the machine, so after a night with the
// laptop closed it fires late and the screen shows yesterday. The watch also compares the wall clock
// with the day it was armed on at a coarse interval, and says when the day moved on either way.
//
//     m_dayWatch = new DayWatch(this, m_clock);
//     connect(m_dayWatch, &DayWatch::dayChanged, this, &Screen::rebuild);
//     m_dayWatch->arm(); // in rebuild(): the day of the clock now, both timers set

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

#include "core/time/date_time.h"

namespace brightwick {

class UiTimer;

class DayWatch final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DayWatch)

public:
    static constexpr std::chrono::minutes kCheckInterval{1};

    // The timers come from `owner`'s window (TimerSource) when first armed; `clock` gives now.
    DayWatch(QWidget* owner, std::function<DateTime()> clock);
    ~DayWatch() override;

    // Takes the clock's local day as the one shown and sets the midnight timer and the periodic look.
    void arm();
    // The local day armed on (invalid before the first arm()).
    QDate day() const { return m_day; }
    // Null before the first arm().
    UiTimer* midnightTimer() const { return m_midnight.get(); }
    UiTimer* checkTimer() const { return m_check.get(); }

Q_SIGNALS:
    // The midnight timer fired, or a periodic look found the clock on another day than the one armed on.
    // Receivers rebuild and arm() again.
    void dayChanged();

private:
    void check();

    QWidget* m_owner;
    QPointer<QWidget> m_timersWindow;
    std::function<DateTime()> m_clock;
    QDate m_day;
    std::unique_ptr<UiTimer> m_midnight;
    std::unique_ptr<UiTimer> m_check;
};

} // namespace brightwick
