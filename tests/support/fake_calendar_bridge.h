#pragma once

#include "platform/calendar_bridge.h"

namespace brightwick::test {

// A calendar bridge with scripted answers. Each operation answers its script (by default: failed),
// on the next turn of the event loop unless `answerAtOnce` is set, and counts its calls.
class FakeCalendarBridge final : public CalendarBridge {
public:
    void checkAccess(Callback<bool> done) override;
    void requestAccess(Callback<bool> done) override;
    void listCalendars(Callback<QList<DeviceCalendar>> done) override;

    BridgeResult<bool> checkAccessAnswer;
    BridgeResult<bool> requestAccessAnswer;
    BridgeResult<QList<DeviceCalendar>> listCalendarsAnswer;
    bool answerAtOnce = false;

    int checkAccessCalls = 0;
    int requestAccessCalls = 0;
    int listCalendarsCalls = 0;

private:
    template <typename T> void answer(const Callback<T>& done, const BridgeResult<T>& result);
};

// A writable (or read-only) calendar for scripts.
DeviceCalendar makeCalendar(const QString& id, std::optional<bool> readOnly = false,
                            std::optional<QString> name = std::nullopt, std::optional<quint32> color = std::nullopt);

} // namespace brightwick::test
