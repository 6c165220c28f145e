#pragma once
// The thin layer between the settings screen's calendar card and the operating system's calendar
// store: it obtains access and lists the calendars the user may choose. No calendar events are made.

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

#include "platform/calendar_bridge.h"

namespace brightwick {

class CalendarService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalendarService)

public:
    // Without a bridge the service uses one that is connected to no calendar store.
    explicit CalendarService(std::unique_ptr<CalendarBridge> bridge = nullptr, QObject* parent = nullptr);
    ~CalendarService() override;

    // Answers true when the application may use the calendars: at once when access is already granted,
    // otherwise after asking for it. Any bridge failure answers false.
    void requestPermissions(std::function<void(bool granted)> done);

    // Answers the writable calendars in the bridge's order; an empty list when access is refused or the
    // listing fails. A calendar that does not say whether it is read-only is left out.
    void getCalendars(std::function<void(QList<DeviceCalendar> calendars)> done);

    // The answers arrive on the event loop; none arrives once the service is destroyed.

private:
    std::unique_ptr<CalendarBridge> m_bridge;
};

} // namespace brightwick
