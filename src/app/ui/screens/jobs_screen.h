#pragma once
// The "Jobs" destination: every job as a card, narrowed to one status by the filter menu, with a
// status menu and a first-cleaner menu on each card and a floating button that schedules a new job.
// Tapping a card pushes the job's detail page.

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

#include "providers/list_notifiers.h"
#include "ui/screens/screen_seams.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/list_screen_frame.h"
#include "ui/widgets/value_menu.h"
#include "views/dashboard_views.h"
#include "views/job_views.h"
#include "views/row_list_model.h"

namespace brightwick {

class FloatingActionButton;
class ListFilterChip;
class Navigator;
class ProviderContainer;

// One listed job. Records are shared and replaced whole when they change, so an equal pointer means an
// unchanged job.
// Whether a card offers the assign button is read from the job when a view asks (CanAssignRole), so a row
// is the job alone.
struct JobRow {
    JobPtr job;

    const QString& key() const { return job->id; }
    bool operator==(const JobRow&) const = default;
};

// The listed jobs, updated in place (row inserts, removes, moves and dataChanged), so the current card and
// the scroll position stay. A card's client and property are looked up by id in their lists when a view
// asks for its texts; when either list changes, every row's texts are announced as changed.
class JobListModel final : public RowListModel<JobRow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JobListModel)

public:
    enum Role {
        JobIdRole = Qt::UserRole + 1,
        AddressRole,   // the property's full address or "No address"
        ScheduleRole,  // "Jan 5, 2025 at 09:00-11:00"
        StatusRole,    // JobStatus as int
        CanAssignRole, // the card offers the assign button
        RecurringRole, // a visit of a recurring series: the card carries the repeat icon
    };

    explicit JobListModel(QObject* parent = nullptr);

    // Brings the rows to the jobs of the list (only those with `status` when set; only today's jobs as the
    // dashboard counts them when `today` is set), their clients and properties looked up by id in the
    // other lists.
    RowUpdate setLists(const JobListNotifier& jobs, const ClientListNotifier& clients,
                       const PropertyListNotifier& properties, const CleanerListNotifier& cleaners,
                       std::optional<JobStatus> status, const std::optional<DashboardTimes>& today = std::nullopt);

    JobPtr jobAt(int row) const;

    // Display: the title; AccessibleTextRole: everything the card says; AccessibleDescriptionRole: its
    // buttons and the keys that reach them.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const ClientListNotifier* m_clients = nullptr;
    const PropertyListNotifier* m_properties = nullptr;
    quint64 m_clientsSeen = 0;
    quint64 m_propertiesSeen = 0;
    bool m_anyActiveCleaner = false;
};

// Paints a job card: status icon, title, address and schedule lines, and the trailing buttons ("parts":
// assign, when the card offers it, and the status menu).
class JobCardDelegate final : public CardDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JobCardDelegate)

public:
    enum class Area { none, row, assignButton, statusButton };
    enum Part { assignPart = 1, statusPart = 2 };

    explicit JobCardDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QRect cardRect(const QRect& rowRect) const override;
    QList<CardPart> parts(const QRect& rowRect, const QModelIndex& index) const override;
    // Over the status icon: the status label.
    QString cardToolTip(const QRect& rowRect, const QPoint& point, const QModelIndex& index) const override;

    // Where a point of a row's rectangle falls; the assign button exists only when the row offers it.
    static Area hitTest(const QRect& rowRect, const QPoint& point, bool canAssign);
    static QRect buttonRect(const QRect& rowRect, Area button);
};

class JobsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JobsScreen)

public:
    JobsScreen(ProviderContainer& providers, Navigator& navigator, ScreenSeams seams = {}, QWidget* parent = nullptr);

    std::optional<JobStatus> statusFilter() const { return m_filter; }
    JobListModel* model() const { return m_model; }
    CardListView* listView() const { return m_frame->list(); }
    FloatingActionButton* addButton() const { return m_frame->addButton(); }

    // Same as choosing the entry of the filter menu (nothing = "All"); ends the today filter.
    void setStatusFilter(std::optional<JobStatus> status);
    // Lists only the jobs the dashboard's "Today's Jobs" counts at `now` (scheduled from today's midnight
    // until 24 hours later, not cancelled), with a chip that says so until the filter menu or the chip's
    // remove control lists every job again.
    void showTodaysJobs(const DateTime& now);
    bool showsTodaysJobs() const { return m_today.has_value(); }
    ListFilterChip* todayChip() const { return m_frame->filterChip(); }

private:
    void rebuild();
    void activate(const QModelIndex& index, int part, const QPoint& globalPos);
    void showFilterMenu();
    void showAssignMenu(const QModelIndex& index, const QPoint& globalPos);
    void showStatusMenu(const QModelIndex& index, const QPoint& globalPos);
    void openDetail(const QModelIndex& index);
    void showAddDialog();

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    std::optional<JobStatus> m_filter;
    JobListModel* m_model;
    JobCardDelegate* m_delegate;
    ListScreenFrame* m_frame;
    std::optional<DashboardTimes> m_today;
};

} // namespace brightwick
