#pragma once
// The application's connection to the operating system's calendar store. Only three operations are
// used: check access, request access and list calendars. Each answers once, on the event loop, with a
// success flag and, on success, a value; a failed operation carries no value.

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace brightwick {

template <typename T> struct BridgeResult {
    bool success = false;
    std::optional<T> value; // only ever set when success is true

    static BridgeResult ok(T v) { return BridgeResult{true, std::move(v)}; }
    // Succeeded but gave no value.
    static BridgeResult empty() { return BridgeResult{true, std::nullopt}; }
    static BridgeResult failed() { return BridgeResult{false, std::nullopt}; }
};

// One calendar as the bridge reports it.
struct DeviceCalendar {
    QString id;
    std::optional<QString> name;
    std::optional<bool> readOnly;  // absent when the store does not say
    std::optional<quint32> color;  // ARGB
    std::optional<bool> isDefault; // reported, not used by the application
    std::optional<QString> accountName;
    std::optional<QString> accountType;

    friend bool operator==(const DeviceCalendar&, const DeviceCalendar&) = default;
};

class CalendarBridge {
public:
    template <typename T> using Callback = std::function<void(BridgeResult<T>)>;

    virtual ~CalendarBridge() = default;
    // Whether access is already granted; never asks the user.
    virtual void checkAccess(Callback<bool> done) = 0;
    // Asks for access (the operating system may ask the user first); the value is whether it was granted.
    virtual void requestAccess(Callback<bool> done) = 0;
    virtual void listCalendars(Callback<QList<DeviceCalendar>> done) = 0;
};

// The bridge used when no operating-system calendar store is connected (the case on Linux): every
// operation fails, answered on the next turn of the event loop.
class UnconnectedCalendarBridge final : public CalendarBridge {
public:
    void checkAccess(Callback<bool> done) override;
    void requestAccess(Callback<bool> done) override;
    void listCalendars(Callback<QList<DeviceCalendar>> done) override;
};

} // namespace brightwick
