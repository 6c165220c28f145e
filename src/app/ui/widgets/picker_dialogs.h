#pragma once
// The date picker and the time-of-day picker. Both open without blocking (modal over the window, which
// is dimmed) and answer through a callback only when the user presses "OK". The date picker shows
// weekends in `accent` and the days outside the pickable range muted and struck through. The inner widgets carry
// objectNames so tests can drive them: "datePickerCalendar" (QCalendarWidget), "timePickerEdit" (QTimeEdit),
// "pickerOk", "pickerCancel".

#include <QDate>
#include <QDialog>
#include <QTime>

#include <functional>

class QCalendarWidget;
class QPushButton;
class QTimeEdit;

namespace brightwick {

class DatePickerDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatePickerDialog)

public:
    // `first` and `last` bound the choice; an invalid date leaves that side open.
    DatePickerDialog(QDate initial, QDate first = {}, QDate last = {}, QWidget* parent = nullptr);

    static DatePickerDialog* pick(QWidget* parent, QDate initial, std::function<void(QDate)> chosen, QDate first = {},
                                  QDate last = {});

    QDate selectedDate() const;
    QCalendarWidget* calendar() const { return m_calendar; }
    QPushButton* okButton() const { return m_ok; }
    // Whether the day lies within the pickable range.
    bool isPickable(QDate day) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyDayColors();

    QCalendarWidget* m_calendar;
    QPushButton* m_ok;
};

class TimePickerDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimePickerDialog)

public:
    explicit TimePickerDialog(QTime initial, QWidget* parent = nullptr);

    static TimePickerDialog* pick(QWidget* parent, QTime initial, std::function<void(QTime)> chosen);

    // Hours and minutes; seconds are always 0.
    QTime selectedTime() const;
    QTimeEdit* timeEdit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }

private:
    QTimeEdit* m_edit;
    QPushButton* m_ok;
};

} // namespace brightwick
