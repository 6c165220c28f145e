#include "ui/widgets/day_watch.h"

#include <QWidget>

#include "ui/widgets/timer_source.h"
#include "views/dashboard_views.h"

namespace brightwick {

DayWatch::DayWatch(QWidget* owner, std::function<DateTime()> clock)
    : QObject(owner), m_owner(owner), m_clock(std::move(clock))
{
}

DayWatch::~DayWatch() = default;

void DayWatch::arm()
{
    // The timers come from the window the owner is in when armed (a screen made before it was placed in
    // its window gets the window's timers at its next arming).
    if (!m_midnight || m_timersWindow != m_owner->window()) {
        m_timersWindow = m_owner->window();
        m_midnight = TimerSource::timerFor(m_owner);
        m_check = TimerSource::timerFor(m_owner);
        connect(m_midnight.get(), &UiTimer::timeout, this, &DayWatch::dayChanged);
        connect(m_check.get(), &UiTimer::timeout, this, &DayWatch::check);
    }
    const DateTime now = m_clock ? m_clock() : DateTime::now();
    m_day = now.date();
    m_midnight->start(untilNextLocalMidnight(now));
    m_check->start(kCheckInterval);
}

void DayWatch::check()
{
    const DateTime now = m_clock ? m_clock() : DateTime::now();
    if (now.date() != m_day) {
        Q_EMIT dayChanged();
        return;
    }
    m_check->start(kCheckInterval);
}

} // namespace brightwick
