#pragma once
// "CALENDAR": the switch "Sync to Calendar" (on only once the calendar service grants access) and, while it
// is on, the row that chooses the calendar through the "Select Calendar" dialog; below them the calendar
// file for calendar apps: its switch "Calendar File" and the row that shows the file's path and chooses its
// folder (providers/calendar_file_writer.h keeps the file; this section only changes its settings).

#include "ui/screens/settings/settings_section.h"

namespace brightwick {

class ProviderContainer;
class SettingsDivider;
class SettingsRow;

class CalendarSection final : public SettingsSection {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalendarSection)

public:
    // `calendar` asks for access and lists the calendars; the settings are the sync service's. The
    // calendar file's folder comes from `chooseFolder` (QFileDialog without it).
    CalendarSection(ProviderContainer& providers, CalendarService& calendar,
                    SettingsSeams::PathChooser chooseFolder = {}, QWidget* parent = nullptr);

    // Reads the calendar settings again: the switch, and the calendar row with its subtitle while it is on;
    // the calendar file's switch and its path (or why it was not written).
    void refresh() override;

    SettingsRow* syncRow() const { return m_sync; }                     // objectName "calendarSyncRow"
    SettingsRow* calendarRow() const { return m_choose; }               // "calendarRow"
    SettingsRow* calendarFileRow() const { return m_file; }             // "calendarFileRow"
    SettingsRow* calendarFileFolderRow() const { return m_fileFolder; } // "calendarFileFolderRow"

private:
    void setCalendarSync(bool on);
    void chooseCalendar();
    void setCalendarFile(bool on);
    // The folder chosen, or an empty text when the chooser was cancelled.
    QString askFileFolder();
    void chooseFileFolder();

    ProviderContainer& m_providers;
    CalendarService& m_calendar;
    SettingsRow* m_sync;
    SettingsDivider* m_divider;
    SettingsRow* m_choose;
    SettingsSeams::PathChooser m_chooseFolder;
    SettingsRow* m_file;
    SettingsRow* m_fileFolder;
};

} // namespace brightwick
