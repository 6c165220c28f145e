#pragma once
// "CALENDAR": the switch "Sync to Calendar" (on only once the calendar service grants access) and, while it
// is on, the row that chooses the calendar through the "Select Calendar" dialog.

#include "ui/screens/settings/settings_section.h"

namespace brightwick {

class ProviderContainer;
class SettingsDivider;
class SettingsRow;

class CalendarSection final : public SettingsSection {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalendarSection)

public:
    // `calendar` asks for access and lists the calendars; the settings are the sync service's.
    CalendarSection(ProviderContainer& providers, CalendarService& calendar, QWidget* parent = nullptr);

    // Reads the calendar settings again: the switch, and the calendar row with its subtitle while it is on.
    void refresh() override;

    SettingsRow* syncRow() const { return m_sync; }       // objectName "calendarSyncRow"
    SettingsRow* calendarRow() const { return m_choose; } // "calendarRow"

private:
    void setCalendarSync(bool on);
    void chooseCalendar();

    ProviderContainer& m_providers;
    CalendarService& m_calendar;
    SettingsRow* m_sync;
    SettingsDivider* m_divider;
    SettingsRow* m_choose;
};

} // namespace brightwick
