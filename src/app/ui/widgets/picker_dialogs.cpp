/*
 * Two small dialogs, one around a calendar and one around a time field, that hand their result to
 * a callback. pick() creates the dialog, connects the callback to its accepted signal and opens it
 * without waiting, so the caller goes on before anything is chosen. Cancel ends in reject(), which
 * leaves the callback uncalled. The date dialog also colours the days of the page on show, and
 * does so again when the page or the theme changes.
 */
#include "ui/widgets/picker_dialogs.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"
#include "ui/widgets/calendar_view.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

// Builds the row of buttons for both dialogs and hands the OK button back through `ok`. The
// buttons have no parent until the caller adds the row to the dialog's layout, which makes them
// children of the dialog.
QHBoxLayout* pickerButtons(QDialog* dialog, QPushButton*& ok)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("pickerCancel"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    cancel->setProperty(kButtonKindProperty, "text");
    ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("pickerOk"));
    ok->setAccessibleName(QStringLiteral("OK"));
    // The default button is the one Enter presses in a dialog.
    ok->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(ok);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return row;
}

} // namespace

// An invalid QDate means "not given": the calendar then keeps its own limit on that side, or its
// own selection, which is today.
DatePickerDialog::DatePickerDialog(QDate initial, QDate first, QDate last, QWidget* parent)
    : QDialog(parent), m_calendar(new QCalendarWidget)
{
    setObjectName(QStringLiteral("datePickerDialog"));
    setAccessibleName(QStringLiteral("Select date"));
    setWindowTitle(QStringLiteral("Select date"));
    auto* layout = new QVBoxLayout(this);
    metrics::setLayoutMetrics(layout, metrics::pickerPadding, metrics::s);
    layout->addWidget(new ThemedLabel(QStringLiteral("Select date"), TextStyle::labelMedium));
    m_calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    m_calendar->setAccessibleName(QStringLiteral("Calendar"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    m_calendar->setFirstDayOfWeek(kFirstDayOfWeek);
    if (first.isValid())
        m_calendar->setMinimumDate(first);
    if (last.isValid())
        m_calendar->setMaximumDate(last);
    if (initial.isValid())
        m_calendar->setSelectedDate(initial);
    layout->addWidget(m_calendar);
    layout->addLayout(pickerButtons(this, m_ok));
    // A double click or Enter on a day accepts the dialog at once, without a press of OK.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    // The marks cover only the page on show, so turning to another month has to set them anew. The
    // first page is handled by the direct call below.
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, &DatePickerDialog::applyDayColors);
    applyDayColors();
}

void DatePickerDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        applyDayColors();
}

// Sets the formats of weekdays and header, the arrow icons and then the marks of single days. A
// format set for a date is laid over that of its weekday, so a Saturday out of range shows the
// unavailable colour and not the weekend one.
void DatePickerDialog::applyDayColors()
{
    // Weekdays in `text`, weekends in `accent`, and the days that cannot be picked (before the first
    // pickable day, after the last) muted and struck through, with the weekday names muted: all from
    // the roles, readable on `surface` (core/theme/kit_colors.h).
    const CalendarColors colors = calendarColors(currentTallowColors());
    QTextCharFormat weekday;
    weekday.setForeground(kitColor(colors.weekday));
    QTextCharFormat weekend;
    weekend.setForeground(kitColor(colors.weekend));
    for (const Qt::DayOfWeek day : {Qt::Monday, Qt::Tuesday, Qt::Wednesday, Qt::Thursday, Qt::Friday})
        m_calendar->setWeekdayTextFormat(day, weekday);
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    QTextCharFormat header;
    header.setForeground(kitColor(colors.header));
    m_calendar->setHeaderTextFormat(header);
    // The month arrows on the `accent` title bar, as icons of the kit in the colour for text on accent.
    for (const auto& [name, glyph] :
         {std::pair{"qt_calendar_prevmonth", u"chevron_left"}, std::pair{"qt_calendar_nextmonth", u"chevron_right"}}) {
        // The arrows are Qt's own buttons inside the calendar and can be reached only by their
        // object names. If a lookup finds nothing, that arrow keeps its standard icon.
        if (auto* arrow = m_calendar->findChild<QToolButton*>(QLatin1String(name))) {
            arrow->setIcon(icons::icon(glyph, kitColor(colors.selectedLabel)));
            arrow->setIconSize(metrics::icon.size());
        }
    }

    // A null date stands for all dates here, so this must come before the new marks, not after
    // them.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat()); // clears the marks of the page shown before
    QTextCharFormat unavailable;
    unavailable.setForeground(kitColor(colors.unavailable));
    unavailable.setFontStrikeOut(true);
    const QDate first(m_calendar->yearShown(), m_calendar->monthShown(), 1);
    // The grid shows six weeks and can begin up to a week before the 1st, so the loop takes a week
    // more on both sides. For March it runs from 22 February (21 in a leap year, 1 March less 7
    // days being 23 February) to 19 April, 49 days after the 1st.
    for (QDate day = first.addDays(-7); day <= first.addDays(6 * 7 + 7); day = day.addDays(1))
        if (!isPickable(day))
            m_calendar->setDateTextFormat(day, unavailable);
}

// Both limits count as pickable: with a range from the 10th to the 20th, the 9th and the 21st are
// out.
bool DatePickerDialog::isPickable(QDate day) const
{
    return day >= m_calendar->minimumDate() && day <= m_calendar->maximumDate();
}

// The returned pointer is good only while the dialog is open, since openModal() lets it delete
// itself on closing. `chosen` runs during accepted, when the calendar can still be read, and may
// be empty.
DatePickerDialog* DatePickerDialog::pick(QWidget* parent, QDate initial, std::function<void(QDate)> chosen, QDate first,
                                         QDate last)
{
    auto* dialog = new DatePickerDialog(initial, first, last, parent ? parent->window() : nullptr);
    // With the dialog as context object the connection, and the callback stored in it, goes away
    // together with the dialog.
    connect(dialog, &QDialog::accepted, dialog, [dialog, chosen = std::move(chosen)] {
        if (chosen)
            chosen(dialog->selectedDate());
    });
    openModal(dialog);
    return dialog;
}

QDate DatePickerDialog::selectedDate() const
{
    return m_calendar->selectedDate();
}

TimePickerDialog::TimePickerDialog(QTime initial, QWidget* parent) : QDialog(parent), m_edit(new QTimeEdit)
{
    setObjectName(QStringLiteral("timePickerDialog"));
    setAccessibleName(QStringLiteral("Select time"));
    setWindowTitle(QStringLiteral("Select time"));
    auto* layout = new QVBoxLayout(this);
    metrics::setLayoutMetrics(layout, metrics::pickerPadding, metrics::s);
    layout->addWidget(new ThemedLabel(QStringLiteral("Select time"), TextStyle::labelMedium));
    m_edit->setObjectName(QStringLiteral("timePickerEdit"));
    m_edit->setAccessibleName(QStringLiteral("Time"));
    m_edit->setDisplayFormat(QStringLiteral("h:mm AP"));
    // Seconds are dropped, so 14:35:50 starts as 2:35 PM; an invalid time starts at 9:00 AM.
    m_edit->setTime(initial.isValid() ? QTime(initial.hour(), initial.minute()) : QTime(9, 0));
    m_edit->setFont(styleFont(TextStyle::titleLarge));
    m_edit->setMinimumWidth(metrics::timeEditWidth.px());
    layout->addWidget(m_edit);
    layout->addLayout(pickerButtons(this, m_ok));
}

// Works as DatePickerDialog::pick() does: it returns at once, and `chosen` gets the time only if
// the dialog is accepted.
TimePickerDialog* TimePickerDialog::pick(QWidget* parent, QTime initial, std::function<void(QTime)> chosen)
{
    auto* dialog = new TimePickerDialog(initial, parent ? parent->window() : nullptr);
    connect(dialog, &QDialog::accepted, dialog, [dialog, chosen = std::move(chosen)] {
        if (chosen)
            chosen(dialog->selectedTime());
    });
    openModal(dialog);
    return dialog;
}

// Builds the time anew from hour and minute, so the result has no seconds or milliseconds.
QTime TimePickerDialog::selectedTime() const
{
    const QTime time = m_edit->time();
    return QTime(time.hour(), time.minute());
}

} // namespace brightwick
