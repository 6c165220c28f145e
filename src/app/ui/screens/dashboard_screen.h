#pragma once
// The "Dashboard" destination, the first screen a user sees: a greeting, four figures about today's work
// and the money still owed, the next upcoming jobs and four quick actions that open the creation dialogs
// of other screens. Nothing is kept but what is on screen: every rebuild works the figures out afresh
// from the lists (views/dashboard_views.h) and the clock, and updates the cards and rows in place.
//
// Each figure card is a button that opens the list behind it (figureActivated; the shell switches to the
// destination and narrows its list). A rebuild also arms a DayWatch (the next local midnight, and a look at
// the wall clock every minute in case the machine slept through it), so a dashboard left open overnight
// shows the new day's figures.
//
//     auto* dashboard = new DashboardScreen(container, navigator, parent, [] { return fixedNow; });
//     connect(dashboard, &DashboardScreen::figureActivated, shell, &openTheListBehindIt);

#include <QStyledItemDelegate>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "models/color_role.h"
#include "ui/screens/screen_seams.h"
#include "views/dashboard_views.h"
#include "views/row_list_model.h"

class QListView;
class QToolButton;
class QPushButton;
class QStackedWidget;

namespace brightwick {

class Card;
class Navigator;
class ProviderContainer;
class StatCard;
class StatGrid;
class ThemedLabel;
class DayWatch;
class UiTimer;

// One upcoming job. The texts are part of the row, so a renamed or deleted client changes the row.
struct UpcomingJobRow {
    JobPtr job;
    QString title;
    QString subtitle;

    const QString& key() const { return job->id; }
    bool operator==(const UpcomingJobRow&) const = default;
};

// The upcoming jobs (at most seven), updated in place.
class UpcomingJobModel final : public RowListModel<UpcomingJobRow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpcomingJobModel)

public:
    enum Role {
        JobIdRole = Qt::UserRole + 1,
        SubtitleRole, // "Jan 5, 2025 at 09:00-11:00"
        StatusRole,   // JobStatus as int
    };

    explicit UpcomingJobModel(QObject* parent = nullptr) : RowListModel(parent) {}

    // Brings the rows to these, in place.
    RowUpdate setJobs(std::vector<UpcomingJobRow> rows) { return setRows(std::move(rows)); }

    // Display: the client's name; AccessibleTextRole: everything the row says.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// Paints an upcoming job's row: the status icon, the client's name over the date line, the status chip.
class UpcomingJobDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpcomingJobDelegate)

public:
    explicit UpcomingJobDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    static int rowHeight();
};

class DashboardScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardScreen)

public:
    using Clock = ScreenSeams::Clock;
    enum class Figure { todaysJobs, activeClients, outstanding, overdue };
    Q_ENUM(Figure)

    // An empty clock is the system clock.
    DashboardScreen(ProviderContainer& providers, Navigator& navigator, ScreenSeams seams = {},
                    QWidget* parent = nullptr);
    ~DashboardScreen() override;

    // What the cards show since the last rebuild, and the reference times it used.
    const DashboardFigures& figures() const { return m_figures; }
    const DashboardTimes& times() const { return m_times; }
    StatCard* statCard(Figure figure) const { return m_cards[static_cast<std::size_t>(figure)]; }
    int statColumns() const;
    UpcomingJobModel* upcomingModel() const { return m_upcoming; }
    QListView* upcomingList() const { return m_upcomingList; }
    QToolButton* devLogButton() const { return m_devLogButton; }
    // The greeting ("Welcome back!", or "Welcome to Brightwick" on a first start) and, on a first start
    // of an empty store, the card of the two ways in: the first client, or the demo data.
    ThemedLabel* welcomeLabel() const { return m_welcome; }
    bool isFirstStartShown() const;
    QPushButton* firstClientButton() const { return m_firstClientButton; } // "firstStartAddClient"
    QPushButton* demoDataButton() const { return m_demoButton; }           // "firstStartDemoData"
    // The midnight refresh; null before the first rebuild.
    UiTimer* midnightTimer() const;

    // Works the figures and the upcoming list out from the lists and the clock now, updates the cards
    // and rows that changed, and arms the midnight timer.
    void rebuild();

Q_SIGNALS:
    // A figure card was pressed; `now` is the time of the rebuild whose figure it showed.
    void figureActivated(brightwick::DashboardScreen::Figure figure, const brightwick::DateTime& now);
    // The first start's "Load Demo Data": the shell runs the settings' demo data flow.
    void demoDataRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildTitleBar();
    QWidget* buildStatGrid();
    QWidget* buildUpcomingCard();
    QWidget* buildQuickActions();
    QWidget* buildFirstStartCard();
    void showGreeting();
    QPushButton* makeActionButton(const QString& objectName, const QString& text, const QString& icon);

    void showDevLog();
    void addClient();
    void scheduleJob();
    void createInvoice();
    void addProperty();
    void refreshIcons();

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    Clock m_clock;
    DashboardTimes m_times;
    DashboardFigures m_figures;

    QToolButton* m_devLogButton = nullptr;
    ThemedLabel* m_welcome = nullptr;
    ThemedLabel* m_subtitle = nullptr;
    Card* m_firstStartCard = nullptr;
    QPushButton* m_firstClientButton = nullptr;
    QPushButton* m_demoButton = nullptr;
    StatGrid* m_grid = nullptr;
    std::array<StatCard*, 4> m_cards{};
    UpcomingJobModel* m_upcoming;
    QStackedWidget* m_upcomingStack = nullptr;
    QListView* m_upcomingList = nullptr;
    QWidget* m_upcomingEmpty = nullptr;
    ThemedLabel* m_upcomingEmptyText = nullptr;
    std::vector<QPushButton*> m_actions;
    DayWatch* m_dayWatch;
};

} // namespace brightwick
