/*
 * Chains the bridge's callbacks into a single answer: a listing first goes through the access
 * check, and a refusal or failure ends as false or an empty list. The callbacks handed to the
 * bridge hold a QPointer, so an answer arriving after the service is gone is dropped.
 */
#include "services/calendar_service.h"

#include <QPointer>

namespace brightwick {

CalendarService::CalendarService(std::unique_ptr<CalendarBridge> bridge, QObject* parent)
    : QObject(parent), m_bridge(bridge ? std::move(bridge) : std::make_unique<UnconnectedCalendarBridge>())
{
}

CalendarService::~CalendarService() = default;

void CalendarService::requestPermissions(std::function<void(bool)> done)
{
    QPointer<CalendarService> self(this);
    m_bridge->checkAccess([self, done = std::move(done)](BridgeResult<bool> already) mutable {
        if (!self)
            return;
        if (already.success && already.value.value_or(false)) {
            done(true);
            return;
        }
        self->m_bridge->requestAccess([self, done = std::move(done)](BridgeResult<bool> asked) {
            if (!self)
                return;
            done(asked.success && asked.value.value_or(false));
        });
    });
}

void CalendarService::getCalendars(std::function<void(QList<DeviceCalendar>)> done)
{
    QPointer<CalendarService> self(this);
    // self needs no test before its use here, because requestPermissions calls this directly after
    // its own test.
    requestPermissions([self, done = std::move(done)](bool granted) mutable {
        if (!granted) {
            done({});
            return;
        }
        self->m_bridge->listCalendars([self, done = std::move(done)](BridgeResult<QList<DeviceCalendar>> listed) {
            if (!self)
                return;
            QList<DeviceCalendar> writable;
            if (listed.success && listed.value) {
                for (const DeviceCalendar& calendar : *listed.value) {
                    // The comparison with false also leaves out a calendar whose flag is unset.
                    if (calendar.readOnly == false)
                        writable.append(calendar);
                }
            }
            done(writable);
        });
    });
}

} // namespace brightwick
