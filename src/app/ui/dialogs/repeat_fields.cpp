/*
 * Turns a few controls into a recurrence rule with a start and an end, and fills the controls from
 * an existing series. The start day drives much of it: the monthly entries are worded and computed
 * from it, and so are the first weekday and the end day. Changes by the user end in update(),
 * which shows the rows that apply, rewrites the summary and emits changed(). Code that sets
 * several controls blocks the signals of the chips and calls update() itself at the end. What was
 * chosen is read from the item data of the boxes, not from their positions.
 */
#include "ui/dialogs/repeat_fields.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "core/time/date_format.h"
#include "services/recurrence.h"
#include "ui/widgets/choice_controls.h"
#include "ui/widgets/form_dialog.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/picker_dialogs.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

// Monday comes first to match QDate::dayOfWeek(), where Monday is 1 and Sunday 7; the index is the
// weekday less one.
constexpr const char* kShortDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr int kMaxVisits = 520;
// Kept as item data in the "Ends" box and read back by series() and update().
enum Ends { never = 0, onDate = 1, afterVisits = 2 };

QString dayText(QDate day)
{
    return DateFormat::format(skeleton::yMMMd, DateTime::fromLocal(day.year(), day.month(), day.day()));
}

} // namespace

RepeatFields::RepeatFields(QWidget* parent)
    : QWidget(parent), m_start(QDate::currentDate()), m_repeat(new QComboBox), m_weekdayRow(new QWidget),
      m_endRow(new QWidget), m_ends(new QComboBox), m_endDate(new QPushButton), m_count(new QSpinBox),
      m_summary(new ThemedLabel(QString(), TextStyle::bodySmall, ColorRole::textMuted))
{
    setObjectName(QStringLiteral("repeatFields"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    metrics::setLayoutSpacing(column, metrics::xs);

    m_repeat->setObjectName(QStringLiteral("repeatChoice"));
    m_repeat->setAccessibleName(QStringLiteral("Repeats"));
    column->addWidget(fieldCaption(QStringLiteral("Repeats"), m_repeat));
    column->addWidget(m_repeat);

    m_weekdayRow->setObjectName(QStringLiteral("repeatWeekdays"));
    auto* days = new QHBoxLayout(m_weekdayRow);
    days->setContentsMargins(0, 0, 0, 0);
    metrics::setLayoutSpacing(days, metrics::xxs);
    // Each chip carries its weekday, 1 to 7, as its value and sits at that number less one in
    // m_weekdays, where weekdayChip() looks it up.
    for (int weekday = 1; weekday <= 7; ++weekday) {
        auto* chip = new ChoiceChip(QString::fromLatin1(kShortDays[weekday - 1]), weekday);
        chip->setObjectName(QStringLiteral("repeatWeekday%1").arg(weekday));
        chip->setAccessibleName(QString::fromLatin1(kShortDays[weekday - 1]));
        m_weekdays[static_cast<std::size_t>(weekday - 1)] = chip;
        days->addWidget(chip);
        connect(chip, &ChoiceChip::toggled, this, &RepeatFields::update);
    }
    days->addStretch(1);
    column->addWidget(m_weekdayRow);

    auto* ends = new QHBoxLayout(m_endRow);
    ends->setContentsMargins(0, 0, 0, 0);
    metrics::setLayoutSpacing(ends, metrics::s);
    m_ends->setObjectName(QStringLiteral("repeatEnds"));
    m_ends->setAccessibleName(QStringLiteral("Ends"));
    m_ends->addItem(QStringLiteral("Never ends"), never);
    m_ends->addItem(QStringLiteral("Ends on a date"), onDate);
    m_ends->addItem(QStringLiteral("Ends after a number of visits"), afterVisits);
    m_endDate->setObjectName(QStringLiteral("repeatEndDate"));
    m_endDate->setAutoDefault(false);
    m_count->setObjectName(QStringLiteral("repeatCount"));
    m_count->setAccessibleName(QStringLiteral("Number of visits"));
    m_count->setRange(1, kMaxVisits);
    m_count->setValue(10);
    m_count->setSuffix(QStringLiteral(" visits"));
    ends->addWidget(m_ends, 1);
    ends->addWidget(m_endDate);
    ends->addWidget(m_count);
    column->addWidget(m_endRow);

    m_summary->setObjectName(QStringLiteral("repeatSummary"));
    m_summary->setWordWrap(true);
    // Plain text keeps the label from reading anything in the summary as markup.
    m_summary->setTextFormat(Qt::PlainText);
    column->addWidget(m_summary);

    fillRepeatChoices();
    // The end day starts three months after the first visit, ready for when "Ends on a date" is
    // chosen.
    m_endDay = m_start.addMonths(3);
    connect(m_repeat, &QComboBox::currentIndexChanged, this, &RepeatFields::update);
    connect(m_ends, &QComboBox::currentIndexChanged, this, &RepeatFields::update);
    connect(m_count, &QSpinBox::valueChanged, this, &RepeatFields::update);
    connect(m_endDate, &QPushButton::clicked, this, &RepeatFields::pickEndDate);
    // The signals are connected by now, but nobody can listen to changed() yet; this call checks
    // the first weekday's chip and brings rows and summary into line with the starting choice.
    setStartDay(m_start);
}

// Rebuilds the list for the present m_start and keeps the earlier choice where it still exists.
// The signals of the box are blocked, because clearing and refilling it would run update() on a
// half-built list; the caller runs update() afterwards.
void RepeatFields::fillRepeatChoices()
{
    const QSignalBlocker blocker(m_repeat);
    // The box is empty on the first call and has no current data, which counts as "Does not
    // repeat".
    const int chosen = m_repeat->currentData().isValid() ? m_repeat->currentData().toInt() : none;
    m_repeat->clear();
    m_repeat->addItem(QStringLiteral("Does not repeat"), none);
    m_repeat->addItem(QStringLiteral("Every week"), weekly1);
    // The number of weeks is itself the item data, so rule() can use it directly as the interval.
    for (int weeks = 2; weeks <= 4; ++weeks)
        m_repeat->addItem(QStringLiteral("Every %1 weeks").arg(weeks), weeks);
    RecurrenceRule byDay;
    byDay.frequency = RepeatFrequency::monthly;
    byDay.monthDay = m_start.day();
    m_repeat->addItem(ruleText(byDay), monthDay);
    RecurrenceRule byWeekday;
    byWeekday.frequency = RepeatFrequency::monthly;
    byWeekday.monthWeekday = m_start.dayOfWeek();
    // Days 1 to 7 are the first of their weekday in the month, 8 to 14 the second, and so on: the
    // 15th gives 14 / 7 + 1 = 3, the third.
    byWeekday.monthWeek = (m_start.day() - 1) / 7 + 1;
    m_repeat->addItem(ruleText(byWeekday), monthWeekday);
    // The last weekday is offered only when a week later falls outside the month. The 24th of a
    // 30-day month gives 31, so it is both the fourth and the last; the 15th gives 22 and gets no
    // such entry.
    if (m_start.day() + 7 > m_start.daysInMonth()) {
        byWeekday.monthWeek = -1;
        m_repeat->addItem(ruleText(byWeekday), monthLastWeekday);
    }
    const int index = m_repeat->findData(chosen);
    // A choice that the new day no longer offers, such as the last weekday, falls back to the
    // first entry.
    m_repeat->setCurrentIndex(index < 0 ? 0 : index);
}

// An invalid day changes nothing. Otherwise the monthly entries are rebuilt, and an end day now
// before the start moves to three months after it.
void RepeatFields::setStartDay(QDate day)
{
    if (!day.isValid())
        return;
    m_start = day;
    fillRepeatChoices();
    // The weekday of the first visit is chosen while the choice is still the one it gave.
    const bool onlyOldDay = std::count_if(m_weekdays.begin(), m_weekdays.end(),
                                          [](const ChoiceChip* chip) { return chip->isChecked(); }) <= 1;
    // With no chip or one chip checked, the new day's weekday takes its place; with Monday and
    // Thursday checked, both stay. The blockers keep each chip from running update() in turn.
    if (onlyOldDay) {
        for (ChoiceChip* chip : m_weekdays) {
            const QSignalBlocker blocker(chip);
            chip->setChecked(chip->value().toInt() == day.dayOfWeek());
        }
    }
    if (m_endDay < m_start)
        m_endDay = m_start.addMonths(3);
    update();
}

void RepeatFields::setFrom(const RecurringSeries& series)
{
    // This comes first: it rebuilds the monthly entries for the series' start and may set a
    // weekday chip, which the rule's own weekdays below then replace.
    setStartDay(series.startDate);
    const RecurrenceRule& rule = series.rule;
    int choice = none;
    if (rule.frequency == RepeatFrequency::weekly) {
        choice = std::clamp(rule.interval, 1, 4);
        for (ChoiceChip* chip : m_weekdays) {
            const QSignalBlocker blocker(chip);
            chip->setChecked(std::find(rule.weekdays.begin(), rule.weekdays.end(), chip->value().toInt()) !=
                             rule.weekdays.end());
        }
    } else if (rule.monthDay > 0) {
        choice = monthDay;
    } else {
        choice = rule.monthWeek == -1 ? monthLastWeekday : monthWeekday;
    }
    const int index = m_repeat->findData(choice);
    m_repeat->setCurrentIndex(index < 0 ? 0 : index);
    if (series.endDate) {
        m_endDay = *series.endDate;
        m_ends->setCurrentIndex(m_ends->findData(onDate));
    } else if (series.maxVisits) {
        m_count->setValue(*series.maxVisits);
        m_ends->setCurrentIndex(m_ends->findData(afterVisits));
    } else {
        m_ends->setCurrentIndex(m_ends->findData(never));
    }
    // Setting a box to the entry it already shows emits nothing and the chips were blocked, so the
    // display is refreshed here in any case.
    update();
}

bool RepeatFields::repeats() const
{
    return m_repeat->currentData().toInt() != none;
}

// Meant for when repeats() is true: "Does not repeat" has no branch of its own and would come out
// as a monthly rule. isComplete() and update() ask repeats() first.
RecurrenceRule RepeatFields::rule() const
{
    RecurrenceRule rule;
    const int choice = m_repeat->currentData().toInt();
    if (choice >= weekly1 && choice <= weekly4) {
        rule.frequency = RepeatFrequency::weekly;
        rule.interval = choice;
        for (const ChoiceChip* chip : m_weekdays)
            if (chip->isChecked())
                rule.weekdays.push_back(chip->value().toInt());
        return rule;
    }
    rule.frequency = RepeatFrequency::monthly;
    if (choice == monthDay) {
        rule.monthDay = m_start.day();
    } else {
        rule.monthWeekday = m_start.dayOfWeek();
        // Uses the same week number as fillRepeatChoices(), so the rule matches the text of the
        // entry; -1 stands for the last week.
        rule.monthWeek = choice == monthLastWeekday ? -1 : (m_start.day() - 1) / 7 + 1;
    }
    return rule;
}

bool RepeatFields::isComplete() const
{
    if (!repeats())
        return true;
    const RecurringSeries shape = series();
    if (shape.rule.frequency == RepeatFrequency::weekly && shape.rule.weekdays.empty())
        return false;
    // setFrom() takes over a series' end date as it is, so it can lie before the start. An end on
    // the start day itself is accepted.
    return !shape.endDate || *shape.endDate >= m_start;
}

RecurringSeries RepeatFields::series() const
{
    RecurringSeries s;
    s.rule = rule();
    s.startDate = m_start;
    // At most one of end date and visit count is set; "Never ends" leaves both empty.
    switch (m_ends->currentData().toInt()) {
    case onDate:
        s.endDate = m_endDay;
        break;
    case afterVisits:
        s.maxVisits = m_count->value();
        break;
    default:
        break;
    }
    return s;
}

// Passes the first visit's day and the day five years later along with the present end day; the
// picked day is stored before update() writes it on the button.
void RepeatFields::pickEndDate()
{
    DatePickerDialog::pick(
        this, m_endDay,
        [this](QDate day) {
            m_endDay = day;
            update();
        },
        m_start, m_start.addYears(5));
}

// Hides QWidget::update(), so a plain update() in this class refreshes the controls and does not
// ask for a repaint.
void RepeatFields::update()
{
    const bool on = repeats();
    const int choice = m_repeat->currentData().toInt();
    m_weekdayRow->setVisible(on && choice >= weekly1 && choice <= weekly4);
    m_endRow->setVisible(on);
    m_endDate->setVisible(on && m_ends->currentData().toInt() == onDate);
    m_count->setVisible(on && m_ends->currentData().toInt() == afterVisits);
    m_endDate->setText(dayText(m_endDay));
    m_endDate->setAccessibleName(QStringLiteral("End date: ") + dayText(m_endDay));
    QString text;
    if (on) {
        const RecurringSeries shape = series();
        // These two tests mirror isComplete(), so the summary says what is lacking whenever a
        // repeating choice is incomplete.
        if (shape.rule.frequency == RepeatFrequency::weekly && shape.rule.weekdays.empty()) {
            text = QStringLiteral("Choose at least one day of the week.");
        } else if (shape.endDate && *shape.endDate < m_start) {
            text = QStringLiteral("The end date comes before the first visit.");
        } else {
            text = ruleText(shape.rule) + QStringLiteral(", from ") + dayText(m_start) + QStringLiteral(". ") +
                   seriesEndText(shape) + QLatin1Char('.');
            if (const QString note = skippedMonthsNote(shape.rule); !note.isEmpty())
                text += QLatin1Char(' ') + note;
        }
    }
    m_summary->setText(text);
    m_summary->setVisible(on);
    Q_EMIT changed();
}

} // namespace brightwick
