/*
 * Builds the calendar card and turns clicks on its rows into changes of stored settings. The rows
 * are only a view: a handler writes through the sync service or the calendar file writer and then
 * calls refresh(), which reads the settings back, so a switch whose change failed returns to the
 * stored value. Calendar access, the list of calendars and the dialog's choice come back through
 * callbacks, which hold the section by QPointer because it may be destroyed before they run.
 * Changes go through guarded(), whose result tells whether the action succeeded.
 */
#include "ui/screens/settings/calendar_section.h"

#include <QFileDialog>
#include <QPointer>
#include <QVBoxLayout>

#include "providers/calendar_file_writer.h"
#include "providers/providers.h"
#include "services/calendar_service.h"
#include "services/sync_service.h"
#include "ui/dialogs/select_calendar_dialog.h"
#include "ui/widgets/card.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/settings_rows.h"

namespace brightwick {

CalendarSection::CalendarSection(ProviderContainer& providers, CalendarService& calendar,
                                 SettingsSeams::PathChooser chooseFolder, QWidget* parent)
    : SettingsSection(parent), m_providers(providers), m_calendar(calendar),
      m_sync(new SettingsRow(QStringLiteral("calendar_today"), ColorRole::accent, QStringLiteral("Sync to Calendar"),
                             QStringLiteral("Create calendar events for scheduled jobs"),
                             SettingsRow::Trailing::toggle)),
      m_divider(new SettingsDivider),
      m_choose(new SettingsRow(QStringLiteral("event"), ColorRole::accent, QStringLiteral("Calendar"), QString(),
                               SettingsRow::Trailing::chevron)),
      m_chooseFolder(std::move(chooseFolder)),
      m_file(new SettingsRow(QStringLiteral("event_note"), ColorRole::accent, QStringLiteral("Calendar File"),
                             QStringLiteral("Keep a calendar file of jobs for calendar apps"),
                             SettingsRow::Trailing::toggle)),
      m_fileFolder(new SettingsRow(QStringLiteral("folder_open"), ColorRole::accent,
                                   QStringLiteral("Calendar File Folder"), QString(), SettingsRow::Trailing::chevron))
{
    setObjectName(QStringLiteral("calendarSection"));
    m_sync->setObjectName(QStringLiteral("calendarSyncRow"));
    m_divider->setObjectName(QStringLiteral("calendarDivider"));
    m_choose->setObjectName(QStringLiteral("calendarRow"));
    Card* card = makeRowsCard(QStringLiteral("calendarCard"));
    card->addWidget(m_sync);
    card->addWidget(m_divider); // goes with the calendar row
    card->addWidget(m_choose);
    // The calendar file: the answer where no calendar store is connected (a Linux desktop).
    m_file->setObjectName(QStringLiteral("calendarFileRow"));
    m_fileFolder->setObjectName(QStringLiteral("calendarFileFolderRow"));
    m_fileFolder->setSubtitleLines(2);
    auto* fileDivider = new SettingsDivider;
    fileDivider->setObjectName(QStringLiteral("calendarFileDivider"));
    auto* folderDivider = new SettingsDivider;
    folderDivider->setObjectName(QStringLiteral("calendarFileFolderDivider"));
    card->addWidget(fileDivider);
    card->addWidget(m_file);
    card->addWidget(folderDivider);
    card->addWidget(m_fileFolder);
    column()->addWidget(card);
    // The handlers hang on clicked rather than toggled: Qt emits clicked for the user's press but
    // not for setChecked(), so refresh() can set the switches without starting a change. The
    // argument is the state the click has just put the switch in.
    connect(m_sync->toggle(), &QAbstractButton::clicked, this, &CalendarSection::setCalendarSync);
    connect(m_choose, &QAbstractButton::clicked, this, &CalendarSection::chooseCalendar);
    connect(m_file->toggle(), &QAbstractButton::clicked, this, &CalendarSection::setCalendarFile);
    connect(m_fileFolder, &QAbstractButton::clicked, this, &CalendarSection::chooseFileFolder);
    // A write in the background (after a change, at a new day) may succeed or fail while the card shows.
    connect(&providers.calendarFileProvider(), &CalendarFileWriter::stateChanged, this, &CalendarSection::refresh);
    // Fills the two subtitles created empty above and hides the calendar row when sync is off.
    refresh();
}

void CalendarSection::refresh()
{
    SyncService& sync = m_providers.syncServiceProvider();
    const bool on = sync.calendarSyncEnabled();
    m_sync->toggle()->setChecked(on);
    m_divider->setVisible(on);
    m_choose->setVisible(on);
    // A missing id and an empty one both count as no calendar chosen.
    const auto id = sync.calendarId();
    m_choose->setSubtitle(id && !id->isEmpty() ? QStringLiteral("Calendar selected")
                                               : QStringLiteral("Tap to choose a calendar"));

    const CalendarFileWriter& file = m_providers.calendarFileProvider();
    m_file->toggle()->setChecked(file.isEnabled());
    const QString path = file.filePath();
    const std::optional<QString>& error = file.lastError();
    m_fileFolder->setSubtitle(path.isEmpty()              ? QStringLiteral("Not set \u2014 tap to choose a folder")
                              : error && file.isEnabled() ? QStringLiteral("Not written: ") + *error
                                                          : path);
    // The tooltip keeps the path readable while the subtitle shows an error instead.
    m_fileFolder->setToolTip(path);
}

// Switching off is stored at once; switching on first has to wait for the answer about access.
// Each way out with the section still alive ends in refresh(), so the switch shows what was stored
// and not what was clicked.
void CalendarSection::setCalendarSync(bool on)
{
    if (!on) {
        guarded(this, QStringLiteral("Switching calendar sync"),
                [this] { m_providers.syncServiceProvider().setCalendarSyncEnabled(false); });
        refresh();
        return;
    }
    m_sync->toggle()->setChecked(false); // on once access is granted
    QPointer<CalendarSection> self(this);
    m_calendar.requestPermissions([self](bool granted) {
        // The answer may arrive after the settings screen was closed; then nothing is switched on.
        if (!self)
            return;
        if (!granted) {
            MessageBar::show(self, QStringLiteral("Calendar permission denied"));
            self->refresh();
            return;
        }
        guarded(self, QStringLiteral("Switching calendar sync"),
                [&] { self->m_providers.syncServiceProvider().setCalendarSyncEnabled(true); });
        self->refresh();
    });
}

// Works in two waits, first for the list and then for the dialog, and checks after each that the
// section still exists.
void CalendarSection::chooseCalendar()
{
    QPointer<CalendarSection> self(this);
    m_calendar.getCalendars([self](QList<DeviceCalendar> calendars) {
        // A list that arrives after the user has left the screen must not open a dialog over
        // another page.
        if (!self || !self->isVisible())
            return;
        if (calendars.isEmpty()) {
            MessageBar::show(self, QStringLiteral("No writable calendars found"));
            return;
        }
        // With no calendar stored the dialog gets an empty text as the current id.
        const QString current = self->m_providers.syncServiceProvider().calendarId().value_or(QString());
        SelectCalendarDialog::ask(self, calendars, current, [self](const QString& id) {
            if (!self)
                return;
            guarded(self, QStringLiteral("Choosing the calendar"),
                    [&] { self->m_providers.syncServiceProvider().setCalendarId(id); });
            self->refresh();
        });
    });
}

// ---------------------------------------------------------------------------------------------------------
// The calendar file

void CalendarSection::setCalendarFile(bool on)
{
    CalendarFileWriter& file = m_providers.calendarFileProvider();
    // The file needs a folder before it can be switched on. Switching off, or on again with a
    // folder already stored, skips the chooser.
    if (on && !file.folder()) {
        // A folder first; cancelling the chooser leaves the file off.
        const QString folder = askFileFolder();
        // The click has already moved the switch to on, so refresh() is needed to put it back.
        if (folder.isEmpty()) {
            refresh();
            return;
        }
        // Stops here when the folder was not accepted, so that the file is not enabled without
        // one.
        if (!guarded(this, QStringLiteral("Choosing the calendar file folder"), [&] { file.setFolder(folder); })) {
            refresh();
            return;
        }
    }
    const bool done = guarded(this, QStringLiteral("Switching the calendar file"), [&] { file.setEnabled(on); });
    refresh();
    // The path is announced only after a successful switch to on; switching off says nothing.
    if (done && on)
        MessageBar::show(this, QStringLiteral("Calendar file: ") + file.filePath());
}

QString CalendarSection::askFileFolder()
{
    const std::optional<QString> current = m_providers.calendarFileProvider().folder();
    // Starts at the present folder, or at the storage directory when none was chosen yet.
    const QString start = current ? *current : m_providers.storageProvider().directory();
    return m_chooseFolder
               ? m_chooseFolder(this, start)
               : QFileDialog::getExistingDirectory(this, QStringLiteral("Choose Calendar File Folder"), start);
}

void CalendarSection::chooseFileFolder()
{
    const QString folder = askFileFolder();
    if (folder.isEmpty())
        return;
    CalendarFileWriter& file = m_providers.calendarFileProvider();
    // Only the folder changes here; the switch stays as it is. The path in the message is read
    // after setFolder(), so it is the new one.
    const bool done =
        guarded(this, QStringLiteral("Choosing the calendar file folder"), [&] { file.setFolder(folder); });
    refresh();
    if (done)
        MessageBar::show(this, QStringLiteral("Calendar file: ") + file.filePath());
}

} // namespace brightwick
