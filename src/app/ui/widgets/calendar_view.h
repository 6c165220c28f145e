#pragma once
// The kit's calendar: a grid of days in a month, two-week or week layout, with up to three coloured dots
// under a day that has entries. It is model/view: CalendarDayModel holds the days on the page (seven
// columns, one row per week) and answers each day's date, state and dots; CalendarDayDelegate paints a
// day cell; CalendarView puts them under a header with the page's title, the paging buttons and the
// layout choice.
//
//     auto* calendar = new CalendarView;
//     calendar->setRange(first, last);                      // days outside cannot be reached
//     calendar->setMarkerSource([&](QDate day) { return DayMarkers{...}; });
//     calendar->setFocusedDay(today); calendar->setSelectedDay(today);
//     connect(calendar, &CalendarView::daySelected, this, &Screen::selectDay);
//     calendar->refreshMarkers();                           // after the entries changed
//
// Keys on the grid: the arrows move the selection by a day or a week (the page follows), Page Up and
// Page Down show the previous or next page without changing the selection, Home and End go to the first
// and last day of the page, Enter and Space select the day under the keyboard cursor.

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include <functional>

#include "models/color_role.h"

class QToolButton;

namespace brightwick {

// The first day of every week the program shows: the calendar's rows and the date picker's.
inline constexpr Qt::DayOfWeek kFirstDayOfWeek = Qt::Sunday;

class SegmentedControl;
class ThemedLabel;

enum class CalendarLayout { month, twoWeeks, week };

// What a day shows besides its number: the dots (at most three are painted) and how many entries it has.
struct DayMarkers {
    QList<ColorRole> dots;
    int count = 0;
    QString description; // what a screen reader adds after the date ("3 jobs"); empty: nothing
};

class CalendarDayModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalendarDayModel)

public:
    enum Role {
        DateRole = Qt::UserRole + 1, // QDate
        InFocusedMonthRole,          // bool: the day belongs to the focused day's month
        TodayRole,                   // bool
        SelectedRole,                // bool
        InRangeRole,                 // bool: the day can be selected
        DotsRole,                    // QVariantList of int (ColorRole), at most three
        CountRole,                   // int: the day's entries
    };
    static constexpr int kMaxDots = 3;

    explicit CalendarDayModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The page: the weeks (Sunday first) that show `focused` in `layout`.
    void setPage(QDate focused, CalendarLayout layout);
    QDate focusedDay() const { return m_focused; }
    CalendarLayout layout() const { return m_layout; }
    QDate firstShownDay() const { return m_first; }
    QDate lastShownDay() const { return m_first.addDays(static_cast<qint64>(m_weeks) * 7 - 1); }

    void setSelectedDay(QDate day);
    QDate selectedDay() const { return m_selected; }
    void setToday(QDate day);
    QDate today() const { return m_today; }
    void setRange(QDate first, QDate last);
    bool inRange(QDate day) const;
    QDate rangeFirst() const { return m_rangeFirst; }
    QDate rangeLast() const { return m_rangeLast; }

    void setMarkerSource(std::function<DayMarkers(QDate)> source);
    // The marker source's answers changed: every shown day is announced as changed.
    void refreshMarkers();
    DayMarkers markers(QDate day) const;

    QModelIndex indexOf(QDate day) const;
    QDate dayAt(const QModelIndex& index) const;

private:
    void announce(QDate day);

    QDate m_focused;
    QDate m_first;
    int m_weeks = 0;
    CalendarLayout m_layout = CalendarLayout::month;
    QDate m_selected;
    QDate m_today;
    QDate m_rangeFirst;
    QDate m_rangeLast;
    std::function<DayMarkers(QDate)> m_markers;
    // The source's answers for the shown days, asked once per day until the page or the entries change.
    mutable QHash<QDate, DayMarkers> m_markerCache;
};

// Paints one day: the number (muted outside the focused month, faint and struck through outside the
// range), a filled `accent` circle behind the selected day, an `accent` ring around today, the dots
// along the bottom edge, and the focus ring on the keyboard's day.
class CalendarDayDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalendarDayDelegate)

public:
    explicit CalendarDayDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the dots of a cell go: `count` circles of the dot size with a pixel either side, centred,
    // their bottom a pixel above the cell's bottom edge.
    static QList<QRect> dotRects(const QRect& cell, int count);
    // The height of a day cell, following the UI scale.
    static int cellHeight();
};

// The grid of days: a table view with the keys above.
class CalendarGrid final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalendarGrid)

public:
    explicit CalendarGrid(QWidget* parent = nullptr);

Q_SIGNALS:
    void dayActivated(QDate day);
    void pageRequested(int step); // -1 back, +1 forward

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class CalendarView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalendarView)

public:
    explicit CalendarView(QWidget* parent = nullptr);

    CalendarDayModel* model() const { return m_model; }
    CalendarGrid* grid() const { return m_grid; }
    SegmentedControl* layoutControl() const { return m_layoutControl; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    // The page's title: "January 2025" ("yMMMM" of the focused day).
    QString title() const;

    void setRange(QDate first, QDate last);
    void setToday(QDate day);
    void setFocusedDay(QDate day);
    QDate focusedDay() const { return m_model->focusedDay(); }
    void setSelectedDay(QDate day);
    QDate selectedDay() const { return m_model->selectedDay(); }
    void setCalendarLayout(CalendarLayout layout);
    CalendarLayout calendarLayout() const { return m_model->layout(); }
    void setMarkerSource(std::function<DayMarkers(QDate)> source);
    void refreshMarkers();

    // Shows the previous (-1) or next (+1) page: a month, two weeks or a week. A page that would lie wholly
    // outside the range is not shown; the focused day stays within the range. False when nothing moved.
    bool page(int step);
    // Selects a day in range as a click would (the page follows); false for a day outside the range.
    bool selectDay(QDate day);

Q_SIGNALS:
    // A day was chosen by click or key: the selected and focused day are now `day`.
    void daySelected(QDate day);
    // The page moved; the selection stayed.
    void pageChanged(QDate focused);
    void calendarLayoutChanged(CalendarLayout layout);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showPage(QDate focused);
    void updateHeader();
    void refreshIcons();
    void fitHeight();

    CalendarDayModel* m_model;
    CalendarGrid* m_grid;
    ThemedLabel* m_title;
    QToolButton* m_previous;
    QToolButton* m_next;
    SegmentedControl* m_layoutControl;
    QList<ThemedLabel*> m_weekdays;
};

} // namespace brightwick
