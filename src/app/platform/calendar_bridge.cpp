/*
 * Answers each calendar request with a failure, through one shared helper.
 */
#include "platform/calendar_bridge.h"

#include <QTimer>

namespace brightwick {

namespace {

// The zero-length timer runs the callback from the event loop, after the request has returned,
// never inside it.
template <typename T> void failLater(CalendarBridge::Callback<T> done)
{
    QTimer::singleShot(0, [done = std::move(done)] { done(BridgeResult<T>::failed()); });
}

} // namespace

void UnconnectedCalendarBridge::checkAccess(Callback<bool> done)
{
    failLater(std::move(done));
}

void UnconnectedCalendarBridge::requestAccess(Callback<bool> done)
{
    failLater(std::move(done));
}

void UnconnectedCalendarBridge::listCalendars(Callback<QList<DeviceCalendar>> done)
{
    failLater(std::move(done));
}

} // namespace brightwick
