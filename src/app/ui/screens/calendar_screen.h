#pragma once
// The "Calendar" destination: the jobs on a calendar (month, two weeks or week), with up to three dots
// in the jobs' status colours on each day that has jobs, and the selected day's jobs as cards below.
// Tapping a card pushes the job's detail page. Any change of the job, client or property list shows at
// once: the dots and the day's cards follow.

#include <QDate>
#include <QWidget>

#include <functional>
#include <vector>

#include "ui/screens/screen_seams.h"
#include "ui/widgets/calendar_view.h"
#include "ui/widgets/card_list.h"
#include "views/calendar_views.h"
#include "views/row_list_model.h"

class QStackedWidget;
class QToolButton;

namespace brightwick {

class ClientListNotifier;
class Navigator;
class DayWatch;
class NoJobsView;
class PropertyListNotifier;
class ProviderContainer;
class ThemedLabel;

// One job of the selected day.
struct DayJobRow {
    JobPtr job;

    const QString& key() const { return job->id; }
    bool operator==(const DayJobRow&) const = default;
};

// The selected day's jobs in list order, updated in place. A card's client and property are looked up by
// id when a view asks for its texts.
class DayJobListModel final : public RowListModel<DayJobRow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DayJobListModel)

public:
    enum Role {
        JobIdRole = Qt::UserRole + 1,
        SubtitleRole,  // "Deep Clean | 09:00-11:00"
        PropertyRole,  // the property's name, or empty when the property is gone
        StatusRole,    // JobStatus as int
        RecurringRole, // a visit of a recurring series: the card carries the repeat icon
    };

    explicit DayJobListModel(QObject* parent = nullptr);

    // Display: the client's full name or "Unknown Client".
    void setJobs(std::vector<JobPtr> jobs, const ClientListNotifier& clients, const PropertyListNotifier& properties);
    JobPtr jobAt(int row) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const ClientListNotifier* m_clients = nullptr;
    const PropertyListNotifier* m_properties = nullptr;
};

// A day's job card: a bar in the status colour, the client, "<service> | <time>", the property's name,
// and the status chip at the right.
class DayJobCardDelegate final : public CardDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DayJobCardDelegate)

public:
    explicit DayJobCardDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect cardRect(const QRect& rowRect) const override;
    QList<CardPart> parts(const QRect& rowRect, const QModelIndex& index) const override;
};

class CalendarScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalendarScreen)

public:
    using Clock = ScreenSeams::Clock;

    // `clock` gives "now" (the system clock when empty); tests pass a fixed one.
    CalendarScreen(ProviderContainer& providers, Navigator& navigator, ScreenSeams seams = {},
                   QWidget* parent = nullptr);

    CalendarView* calendar() const { return m_calendar; }
    QDate selectedDay() const { return m_selected; }
    QDate focusedDay() const { return m_calendar->focusedDay(); }
    DayJobListModel* dayModel() const { return m_dayModel; }
    CardListView* dayList() const { return m_dayList; }
    QToolButton* todayButton() const { return m_todayButton; }
    // The selected day's header: "January 5, 2025" and "3 jobs".
    QString dayTitle() const;
    QString dayCountText() const;
    // The dots of a day as the calendar paints them (at most three) and its job count.
    DayMarkers markersFor(QDate day) const;

    // "Go to today": today is selected and its page shown.
    void goToToday();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void showSelectedDay();
    void selectDay(QDate day);
    void openJob(const QModelIndex& index);
    void refreshIcons();
    // The calendar day moved on (midnight, or a wake after it): "today" moves, and a selection that was
    // on the old today goes with it.
    void dayChanged();

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    Clock m_clock;
    QDate m_selected;
    JobDayIndex m_index;
    quint64 m_indexedGeneration = 0;
    bool m_indexed = false;

    QToolButton* m_todayButton;
    CalendarView* m_calendar;
    ThemedLabel* m_dayTitle;
    ThemedLabel* m_dayCount;
    QStackedWidget* m_stack;
    CardListView* m_dayList;
    NoJobsView* m_noJobs;
    DayJobListModel* m_dayModel;
    DayWatch* m_dayWatch;
};

} // namespace brightwick
