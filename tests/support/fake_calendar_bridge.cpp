/*
 * Each operation raises its counter, then passes the callback and its scripted result to one
 * shared helper, which replies inline or through a zero-delay timer.
 */
#include "support/fake_calendar_bridge.h"

#include <QTimer>

namespace brightwick::test {

template <typename T> void FakeCalendarBridge::answer(const Callback<T>& done, const BridgeResult<T>& result)
{
    // The delayed branch copies callback and result, so changing the script afterwards doesn't
    // alter a reply already queued.
    if (answerAtOnce)
        done(result);
    else
        QTimer::singleShot(0, [done, result] { done(result); });
}

void FakeCalendarBridge::checkAccess(Callback<bool> done)
{
    // Counted before replying, so an inline callback already sees the new count.
    ++checkAccessCalls;
    answer(done, checkAccessAnswer);
}

void FakeCalendarBridge::requestAccess(Callback<bool> done)
{
    ++requestAccessCalls;
    answer(done, requestAccessAnswer);
}

void FakeCalendarBridge::listCalendars(Callback<QList<DeviceCalendar>> done)
{
    ++listCalendarsCalls;
    answer(done, listCalendarsAnswer);
}

DeviceCalendar makeCalendar(const QString& id, std::optional<bool> readOnly, std::optional<QString> name,
                            std::optional<quint32> color)
{
    DeviceCalendar calendar;
    calendar.id = id;
    calendar.readOnly = readOnly;
    calendar.name = std::move(name);
    calendar.color = color;
    return calendar;
}

} // namespace brightwick::test
