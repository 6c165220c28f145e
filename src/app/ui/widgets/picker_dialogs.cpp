#include "ui/widgets/picker_dialogs.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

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
    ok->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(ok);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return row;
}

} // namespace

DatePickerDialog::DatePickerDialog(QDate initial, QDate first, QDate last, QWidget* parent)
    : QDialog(parent), m_calendar(new QCalendarWidget)
{
    setObjectName(QStringLiteral("datePickerDialog"));
    setAccessibleName(QStringLiteral("Select date"));
    setWindowTitle(QStringLiteral("Select date"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(new ThemedLabel(QStringLiteral("Select date"), TextStyle::labelMedium));
    m_calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    m_calendar->setAccessibleName(QStringLiteral("Calendar"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    if (first.isValid())
        m_calendar->setMinimumDate(first);
    if (last.isValid())
        m_calendar->setMaximumDate(last);
    if (initial.isValid())
        m_calendar->setSelectedDate(initial);
    layout->addWidget(m_calendar);
    layout->addLayout(pickerButtons(this, m_ok));
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
}

DatePickerDialog* DatePickerDialog::pick(QWidget* parent, QDate initial, std::function<void(QDate)> chosen,
                                         QDate first, QDate last)
{
    auto* dialog = new DatePickerDialog(initial, first, last, parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, dialog, [dialog, chosen = std::move(chosen)] {
        if (chosen)
            chosen(dialog->selectedDate());
    });
    dialog->open();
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
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(new ThemedLabel(QStringLiteral("Select time"), TextStyle::labelMedium));
    m_edit->setObjectName(QStringLiteral("timePickerEdit"));
    m_edit->setAccessibleName(QStringLiteral("Time"));
    m_edit->setDisplayFormat(QStringLiteral("h:mm AP"));
    m_edit->setTime(initial.isValid() ? QTime(initial.hour(), initial.minute()) : QTime(9, 0));
    m_edit->setFont(styleFont(TextStyle::titleLarge));
    m_edit->setMinimumWidth(scaledPixels(180));
    layout->addWidget(m_edit);
    layout->addLayout(pickerButtons(this, m_ok));
}

TimePickerDialog* TimePickerDialog::pick(QWidget* parent, QTime initial, std::function<void(QTime)> chosen)
{
    auto* dialog = new TimePickerDialog(initial, parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, dialog, [dialog, chosen = std::move(chosen)] {
        if (chosen)
            chosen(dialog->selectedTime());
    });
    dialog->open();
    return dialog;
}

QTime TimePickerDialog::selectedTime() const
{
    const QTime time = m_edit->time();
    return QTime(time.hour(), time.minute());
}

} // namespace brightwick
