#pragma once
// The "Repeats" part of the scheduling dialog: how often (does not repeat, every 1 to 4 weeks on chosen
// weekdays, monthly on the day or on the nth or last weekday of the first visit), and when the series
// ends (never, on a date, after a number of visits). Below them a line says what was chosen, and that
// months without the day are skipped where that can happen.

#include <QDate>
#include <QWidget>

#include <array>

#include "models/recurring_series.h"

class QComboBox;
class QPushButton;
class QSpinBox;

namespace brightwick {

class ChoiceChip;
class ThemedLabel;

class RepeatFields final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RepeatFields)

public:
    explicit RepeatFields(QWidget* parent = nullptr);

    // The first visit's day: the monthly choices and the weekday chosen at first follow it.
    void setStartDay(QDate day);
    // Starts from a series' rule and end ("this and following visits").
    void setFrom(const RecurringSeries& series);

    bool repeats() const;
    // Whether the choice makes a series: a weekly rule needs a weekday, an end date must not come
    // before the start.
    bool isComplete() const;
    // The rule, start day and end as chosen; the other fields empty.
    RecurringSeries series() const;

    QComboBox* repeatBox() const { return m_repeat; }
    ChoiceChip* weekdayChip(int weekday) const { return m_weekdays[static_cast<std::size_t>(weekday - 1)]; }
    QComboBox* endsBox() const { return m_ends; }
    QPushButton* endDateButton() const { return m_endDate; }
    QSpinBox* countBox() const { return m_count; }
    ThemedLabel* summary() const { return m_summary; }

Q_SIGNALS:
    void changed();

private:
    enum Choice { none = 0, weekly1 = 1, weekly4 = 4, monthDay = 10, monthWeekday = 11, monthLastWeekday = 12 };
    void fillRepeatChoices();
    void pickEndDate();
    void update();
    RecurrenceRule rule() const;

    QDate m_start;
    QDate m_endDay;
    QComboBox* m_repeat;
    QWidget* m_weekdayRow;
    std::array<ChoiceChip*, 7> m_weekdays{};
    QWidget* m_endRow;
    QComboBox* m_ends;
    QPushButton* m_endDate;
    QSpinBox* m_count;
    ThemedLabel* m_summary;
};

} // namespace brightwick
