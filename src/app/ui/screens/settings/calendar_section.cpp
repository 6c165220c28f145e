/*
 * Shows the calendar settings kept by the sync service and changes them through it. Switching sync
 * off takes effect at once; switching it on waits for the calendar service to answer the
 * permission request, and choosing a calendar waits for the list and then for the dialog. Those
 * answers come through callbacks, which check that the section still exists before using it. After
 * a settings change is tried, refresh() reads the stored settings again, so the controls show what
 * was really saved.
 */
#include "ui/screens/settings/calendar_section.h"

#include <QPointer>
#include <QVBoxLayout>

#include "providers/providers.h"
#include "services/calendar_service.h"
#include "services/sync_service.h"
#include "ui/dialogs/select_calendar_dialog.h"
#include "ui/widgets/card.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/settings_rows.h"

namespace brightwick {

CalendarSection::CalendarSection(ProviderContainer& providers, CalendarService& calendar, QWidget* parent)
    : SettingsSection(parent), m_providers(providers), m_calendar(calendar),
      m_sync(new SettingsRow(QStringLiteral("calendar_today"), ColorRole::accent, QStringLiteral("Sync to Calendar"),
                             QStringLiteral("Create calendar events for scheduled jobs"),
                             SettingsRow::Trailing::toggle)),
      m_divider(new SettingsDivider),
      m_choose(new SettingsRow(QStringLiteral("event"), ColorRole::accent, QStringLiteral("Calendar"), QString(),
                               SettingsRow::Trailing::chevron))
{
    setObjectName(QStringLiteral("calendarSection"));
    m_sync->setObjectName(QStringLiteral("calendarSyncRow"));
    m_divider->setObjectName(QStringLiteral("calendarDivider"));
    m_choose->setObjectName(QStringLiteral("calendarRow"));
    // The card starts without rows and gets them one by one, so that the section holds its own
    // divider and can hide it together with the calendar row.
    Card* card = makeRowsCard(QStringLiteral("calendarCard"));
    card->addWidget(m_sync);
    card->addWidget(m_divider); // goes with the calendar row
    card->addWidget(m_choose);
    column()->addWidget(card);
    // clicked comes from the user only. With toggled, the setChecked() calls in this class would
    // start another switch of the setting.
    connect(m_sync->toggle(), &QAbstractButton::clicked, this, &CalendarSection::setCalendarSync);
    connect(m_choose, &QAbstractButton::clicked, this, &CalendarSection::chooseCalendar);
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
}

void CalendarSection::setCalendarSync(bool on)
{
    // Switching off needs no permission. The refresh also runs when saving failed, which puts the
    // switch back to the stored value.
    if (!on) {
        guarded(this, QStringLiteral("Switching calendar sync"),
                [this] { m_providers.syncServiceProvider().setCalendarSyncEnabled(false); });
        refresh();
        return;
    }
    // The click has already turned the switch on, so it is turned back while the answer is
    // awaited.
    m_sync->toggle()->setChecked(false); // on once access is granted
    // A QPointer becomes null when the section is destroyed, which a plain `this` in the callback
    // could not show.
    QPointer<CalendarSection> self(this);
    m_calendar.requestPermissions([self](bool granted) {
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

void CalendarSection::chooseCalendar()
{
    QPointer<CalendarSection> self(this);
    m_calendar.getCalendars([self](QList<DeviceCalendar> calendars) {
        // The list may arrive after the user has left the settings; a section that is no longer
        // visible opens no dialog and shows no message.
        if (!self || !self->isVisible())
            return;
        if (calendars.isEmpty()) {
            MessageBar::show(self, QStringLiteral("No writable calendars found"));
            return;
        }
        // With no calendar chosen yet, the dialog gets an empty id as the current one.
        const QString current = self->m_providers.syncServiceProvider().calendarId().value_or(QString());
        SelectCalendarDialog::ask(self, calendars, current, [self](const QString& id) {
            // Checked again, because the section can go away while the dialog is open.
            if (!self)
                return;
            guarded(self, QStringLiteral("Choosing the calendar"),
                    [&] { self->m_providers.syncServiceProvider().setCalendarId(id); });
            self->refresh();
        });
    });
}

} // namespace brightwick
