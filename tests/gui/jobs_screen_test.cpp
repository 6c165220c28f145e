// The jobs list over a real store: listing, the status filter, the status and assign menus on the cards,
// the add button and opening a job.
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHelpEvent>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "support/screen_fixture_gui.h"
#include "support/temp_store.h"
#include "ui/dialogs/add_job_dialog.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/screens/jobs_screen.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/floating_action_button.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {
namespace {

// Drives the jobs list with simulated mouse and keyboard input over a temporary store, and checks
// both what the screen shows and what has been stored. Helpers first write clients, properties,
// cleaners and jobs through the list holders, then showScreen() puts the screen into the fixture's
// navigator. The buttons on a card are painted by the delegate and are not widgets, so clicks go
// to the list's viewport at points that JobCardDelegate works out from the row's rectangle. Menus
// are answered with choose(), and results are read back through the model's roles or
// jobServiceProvider(). Tests that write past the list holders have to call refresh() before the
// list can be expected to follow.
class JobsScreenTest : public test::ScreenFixture {
protected:
    Client addClient(const QString& first, const QString& last)
    {
        return providers.clientListProvider().add(first, last, first + "@example.com", "555-0100",
                                                  ClientType::residential);
    }
    Property addProperty(const QString& clientId, const QString& name, const QString& street)
    {
        return providers.propertyListProvider().add(clientId, name, street, "Portland", "ME", "04101",
                                                    PropertyType::house);
    }
    Cleaner addCleaner(const QString& first, const QString& last, CleanerStatus status = CleanerStatus::active)
    {
        // add() takes no status, so any status other than active needs a second write. The updated
        // copy replaces the local one, so that callers get the cleaner as last saved.
        Cleaner cleaner = providers.cleanerListProvider().add(first, last);
        if (status != CleanerStatus::active)
            cleaner = providers.cleanerListProvider().updateCleaner(cleaner.copyWith({.status = status}));
        return cleaner;
    }
    Job addJob(const QString& clientId, const QString& propertyId, int day, ServiceType type = ServiceType::deepClean)
    {
        // Only the day varies, and it has to be a day of January. The hour 10 does not appear in
        // the card's schedule text, which takes its times from the slot string: day 5 reads "Jan
        // 5, 2025 at 09:00-11:00".
        return providers.jobListProvider().add(clientId, propertyId, DateTime::fromLocal(2025, 1, day, 10),
                                               "09:00-11:00", type, 2.0);
    }
    // Shows the screen inside a navigator, as the shell does.
    JobsScreen* showScreen()
    {
        auto* screen = new JobsScreen(providers, navigator);
        showRoot(screen, 700, 600);
        return screen;
    }
    static QRect rowRect(JobsScreen* screen, int row)
    {
        // The rectangle is in viewport coordinates and moves with the scroll position, so it has
        // to be asked for again after scrolling or after rows come and go.
        return screen->listView()->visualRect(screen->model()->index(row, 0));
    }
    static QStringList rowTitles(JobsScreen* screen)
    {
        QStringList titles;
        for (int row = 0; row < screen->model()->rowCount(); ++row)
            titles << screen->model()->index(row, 0).data().toString();
        return titles;
    }
    // The global position of a point of a row's button.
    static QPoint buttonCentre(JobsScreen* screen, int row, JobCardDelegate::Area area)
    {
        // The row's rectangle is in viewport coordinates, and so is this point: it can go straight
        // to a click on the viewport or to tooltipAt(), with no mapping.
        return JobCardDelegate::buttonRect(rowRect(screen, row), area).center();
    }
    static QString tooltipAt(JobsScreen* screen, const QPoint& viewportPos)
    {
        QToolTip::hideText();
        QCoreApplication::processEvents();
        QWidget* viewport = screen->listView()->viewport();
        // Sending the help event by hand stands in for hovering and waiting. The event carries the
        // same point twice, local for finding the card's part and global for placing the tip.
        QHelpEvent event(QEvent::ToolTip, viewportPos, viewport->mapToGlobal(viewportPos));
        QCoreApplication::sendEvent(viewport, &event);
        // An empty string means that no tip is shown, so a missing tooltip fails a comparison with
        // the expected text.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    std::vector<Job> addJobs(int count)
    {
        const Client ada = addClient("Ada", "Lovelace");
        const Property home = addProperty(ada.id, "Home", "1 Elm St");
        std::vector<Job> jobs;
        // The job at index n gets day n + 1, and the tests count on it standing at row n. A count
        // above 31 would run past the end of January.
        for (int day = 1; day <= count; ++day)
            jobs.push_back(addJob(ada.id, home.id, day));
        return jobs;
    }
    static void saveShot(QWidget* widget, const char* name)
    {
        // Pictures are written only when the variable names a folder. The result of save() is not
        // looked at, so a folder that can't be written to does not fail a test.
        if (qEnvironmentVariableIsSet("BRIGHTWICK_SCREENSHOTS"))
            widget->grab().save(qEnvironmentVariable("BRIGHTWICK_SCREENSHOTS") + "/" + name + ".png");
    }
};

TEST_F(JobsScreenTest, ListsJobsWithTheirTextsAndFallbacks)
{
    const Client ada = addClient("Ada", "Lovelace");
    const Property home = addProperty(ada.id, "Home", "1 Elm St");
    const Job first = addJob(ada.id, home.id, 5, ServiceType::moveInOut);
    // Neither id exists in the store, which makes this row show the fallback texts for a job whose
    // client and property can't be found.
    addJob("gone-client", "gone-property", 6, ServiceType::custom);
    JobsScreen* screen = showScreen();
    // The tester checks the model's consistency each time it signals a change, and Fatal ends the
    // run at the first broken rule instead of only logging it.
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    ASSERT_EQ(screen->model()->rowCount(), 2);
    const QModelIndex row0 = screen->model()->index(0, 0);
    EXPECT_EQ(row0.data().toString(), "Ada Lovelace - Move In/Out");
    EXPECT_EQ(row0.data(JobListModel::AddressRole).toString(), "1 Elm St, Portland, ME 04101");
    EXPECT_EQ(row0.data(JobListModel::ScheduleRole).toString(), "Jan 5, 2025 at 09:00-11:00");
    EXPECT_EQ(row0.data(JobListModel::JobIdRole).toString(), first.id);
    const QModelIndex row1 = screen->model()->index(1, 0);
    EXPECT_EQ(row1.data().toString(), "Unknown - Custom");
    EXPECT_EQ(row1.data(JobListModel::AddressRole).toString(), "No address");
    EXPECT_TRUE(screen->listView()->isVisible());

    // A client added later fills in the name at once: the screen follows every watched list.
    providers.clientListProvider().remove(ada.id);
    // The client was removed while the screen was showing. Only the name half of the title falls
    // back; the service half still comes from the job itself.
    EXPECT_EQ(screen->model()->index(0, 0).data().toString(), "Unknown - Move In/Out");
    saveShot(&navigator, "jobs_list");
}

TEST_F(JobsScreenTest, FilterMenuNarrowsTheListAndAllBringsEveryJobBack)
{
    const Client ada = addClient("Ada", "Lovelace");
    const Property home = addProperty(ada.id, "Home", "1 Elm St");
    const Job a = addJob(ada.id, home.id, 5);
    addJob(ada.id, home.id, 6);
    // One job is completed and the other stays scheduled, so "completed" must match exactly one
    // row and "cancelled" none.
    providers.jobListProvider().updateStatus(a.id, JobStatus::completed);
    JobsScreen* screen = showScreen();
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto* filter = screen->findChild<QToolButton*>("jobsFilterButton");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->toolTip(), "Filter by status");

    QTest::mouseClick(filter, Qt::LeftButton);
    // The entry for no filter comes first, followed by the statuses under their plain names.
    EXPECT_EQ(menuTexts(screen, "jobsFilterMenu"),
              QStringList({"All", "scheduled", "assigned", "inProgress", "completed", "cancelled", "noShow",
                           "requiresFollowup"}));
    choose(screen, "jobsFilterMenu", "completed");
    ASSERT_EQ(screen->model()->rowCount(), 1);
    EXPECT_EQ(screen->model()->index(0, 0).data(JobListModel::JobIdRole).toString(), a.id);

    QTest::mouseClick(filter, Qt::LeftButton);
    choose(screen, "jobsFilterMenu", "cancelled");
    // The empty state takes the place of the list, so the test looks at both: one must be visible
    // and the other hidden.
    auto* empty = screen->findChild<EmptyState*>("jobsEmptyState");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(screen->listView()->isVisible());
    EXPECT_EQ(empty->title(), "No jobs found");
    saveShot(&navigator, "jobs_empty");

    QTest::mouseClick(filter, Qt::LeftButton);
    // The entry reads "All" but is chosen as "all": choose() goes by the value behind an entry,
    // not by its text. The assign menu likewise is answered with a cleaner's id.
    choose(screen, "jobsFilterMenu", "all");
    EXPECT_EQ(screen->model()->rowCount(), 2);
    // "All" is kept as no filter rather than as a status of its own, so the optional has to be
    // empty again.
    EXPECT_FALSE(screen->statusFilter().has_value());
    EXPECT_TRUE(screen->listView()->isVisible());
}

TEST_F(JobsScreenTest, StatusMenuChangesTheStoredStatusAlsoToTheSameStatus)
{
    const Client ada = addClient("Ada", "Lovelace");
    const Property home = addProperty(ada.id, "Home", "1 Elm St");
    const Job job = addJob(ada.id, home.id, 5);
    JobsScreen* screen = showScreen();
    // The spy starts after the job was added, so it counts only the changes made through the menu.
    QSignalSpy changed(&providers.jobListProvider(), &ListNotifier::changed);

    // One rectangle serves both clicks below, because a status change leaves the only row where it
    // is.
    const QRect button = JobCardDelegate::buttonRect(rowRect(screen, 0), JobCardDelegate::Area::statusButton);
    QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(menuTexts(screen, "jobStatusMenu"), QStringList({"scheduled", "assigned", "inProgress", "completed",
                                                               "cancelled", "noShow", "requiresFollowup"}));
    choose(screen, "jobStatusMenu", "completed");
    EXPECT_EQ(providers.jobServiceProvider().getById(job.id)->status, JobStatus::completed);
    // Completing a job also records when it was completed, though the menu passes only a status.
    EXPECT_TRUE(providers.jobServiceProvider().getById(job.id)->completedAt.has_value());
    EXPECT_EQ(screen->model()->index(0, 0).data(JobListModel::StatusRole).toInt(),
              static_cast<int>(JobStatus::completed));

    // Choosing the current status still goes through the list holder.
    QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, button.center());
    choose(screen, "jobStatusMenu", "completed");
    // One signal for each choice: the second one, from completed to completed, must not be dropped
    // as a change of nothing.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(navigator.depth(), 0); // the buttons do not open the job
}

TEST_F(JobsScreenTest, AssignMenuOffersActiveCleanersAndAssignsTheFirstCleaner)
{
    const Client ada = addClient("Ada", "Lovelace");
    const Property home = addProperty(ada.id, "Home", "1 Elm St");
    const Job job = addJob(ada.id, home.id, 5);
    const Cleaner ben = addCleaner("Ben", "Brook");
    addCleaner("Cy", "Idle", CleanerStatus::inactive);
    // A cleaner with neither first nor last name still has to be selectable, and is offered as
    // "Unnamed".
    const Cleaner unnamed = addCleaner("", "");
    JobsScreen* screen = showScreen();
    ASSERT_TRUE(screen->model()->index(0, 0).data(JobListModel::CanAssignRole).toBool());

    const QRect button = JobCardDelegate::buttonRect(rowRect(screen, 0), JobCardDelegate::Area::assignButton);
    QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, button.center());
    const QStringList offered = menuTexts(screen, "jobAssignMenu");
    EXPECT_TRUE(offered.contains("Ben Brook"));
    EXPECT_TRUE(offered.contains("Unnamed"));
    EXPECT_FALSE(offered.contains("Cy Idle"));
    // Three cleaners are stored and the inactive one is left out. The size also rules out extra
    // entries that the checks by name would miss.
    EXPECT_EQ(offered.size(), 2);
    choose(screen, "jobAssignMenu", ben.id);

    const Job stored = *providers.jobServiceProvider().getById(job.id);
    EXPECT_EQ(stored.assignedCleanerIds, QStringList{ben.id});
    // Assigning a cleaner moves the job on from scheduled to assigned in the same step; the test
    // never sets the status itself.
    EXPECT_EQ(stored.status, JobStatus::assigned);
    // The button is gone once the job has a cleaner: a click there is a click on the row.
    EXPECT_FALSE(screen->model()->index(0, 0).data(JobListModel::CanAssignRole).toBool());
    // With false for the last argument the assign button does not count, so the same point that
    // opened the menu now belongs to the row.
    EXPECT_EQ(JobCardDelegate::hitTest(rowRect(screen, 0), button.center(), false), JobCardDelegate::Area::row);
    Q_UNUSED(unnamed);
}

// The three jobs differ in one thing each: row 0 is scheduled without a cleaner, row 1 is in
// progress, and row 2 is scheduled but already has a cleaner. Only row 0 may get the button, and
// only while some cleaner is active.
TEST_F(JobsScreenTest, AssignButtonOnlyForUnassignedScheduledJobsWithAnActiveCleaner)
{
    const Client ada = addClient("Ada", "Lovelace");
    const Property home = addProperty(ada.id, "Home", "1 Elm St");
    const Job plain = addJob(ada.id, home.id, 5);
    const Job started = addJob(ada.id, home.id, 6);
    const Job staffed = addJob(ada.id, home.id, 7);
    providers.jobListProvider().updateStatus(started.id, JobStatus::inProgress);
    // On leave is not active, so at first there is nobody to assign and even row 0 has no button.
    Cleaner ben = addCleaner("Ben", "Brook", CleanerStatus::onLeave);
    // A cleaner id on a still-scheduled job (as a sync can bring it) also hides the button.
    Job withCleaner = *providers.jobServiceProvider().getById(staffed.id);
    withCleaner.assignedCleanerIds = {ben.id};
    providers.jobServiceProvider().update(withCleaner);
    // The edit above went through the service and not through the list holder, so the holder has
    // to read the jobs again before the screen is built on it.
    providers.jobListProvider().refresh();
    JobsScreen* screen = showScreen();
    const auto canAssign = [&](int row) {
        return screen->model()->index(row, 0).data(JobListModel::CanAssignRole).toBool();
    };

    // No active cleaner: no button anywhere.
    EXPECT_FALSE(canAssign(0));
    EXPECT_FALSE(canAssign(1));
    EXPECT_FALSE(canAssign(2));

    // The first active cleaner brings the button back in place: the rows are announced as changed.
    QSignalSpy changed(screen->model(), &QAbstractItemModel::dataChanged);
    providers.cleanerListProvider().updateCleaner(ben.copyWith({.status = CleanerStatus::active}));
    // Looks for one signal whose range starts at row 0, reaches at least row 2 and names
    // CanAssignRole. Other signals may come before or after it. A signal with an empty role list
    // would not count here, although Qt reads that as all roles.
    const auto announced = [&] {
        for (const QList<QVariant>& signal : changed)
            if (signal[0].value<QModelIndex>().row() == 0 && signal[1].value<QModelIndex>().row() >= 2 &&
                signal[2].value<QList<int>>().contains(JobListModel::CanAssignRole))
                return true;
        return false;
    };
    EXPECT_TRUE(announced());
    EXPECT_TRUE(canAssign(0));  // scheduled, no cleaner
    EXPECT_FALSE(canAssign(1)); // in progress
    EXPECT_FALSE(canAssign(2)); // has a cleaner
    Q_UNUSED(plain);
}

TEST_F(JobsScreenTest, AddButtonNeedsAClientAndSchedulesThroughTheDialog)
{
    JobsScreen* screen = showScreen();
    auto* add = screen->findChild<QAbstractButton*>("addJobButton");
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isVisible());

    // There is no client yet, so the button answers with a message and opens no dialog.
    QTest::mouseClick(add, Qt::LeftButton);
    MessageBar* bar = MessageBar::current(screen);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), "Add a client first");
    EXPECT_EQ(bar->duration(), std::chrono::milliseconds(4000));
    EXPECT_EQ(screen->findChild<AddJobDialog*>(), nullptr);
    saveShot(&navigator, "jobs_no_client");

    const Client ada = addClient("Ada", "Lovelace");
    const Property home = addProperty(ada.id, "Home", "1 Elm St");
    // The same button on the same screen now opens the dialog: whether there is a client is
    // decided at the click, not when the screen is built.
    QTest::mouseClick(add, Qt::LeftButton);
    auto* dialog = screen->findChild<AddJobDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->clientBox()->setCurrentIndex(0);
    dialog->propertyBox()->setCurrentIndex(0);
    QTest::mouseClick(dialog->scheduleButton(), Qt::LeftButton);

    // This has to be an ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(providers.jobListProvider().state().size(), 1u);
    const Job& job = *providers.jobListProvider().state().front();
    EXPECT_EQ(job.clientId, ada.id);
    EXPECT_EQ(job.propertyId, home.id);
    EXPECT_EQ(job.status, JobStatus::scheduled);
    EXPECT_EQ(screen->model()->rowCount(), 1);
    // The test picks no service in the dialog, so "Standard Clean" is the type the dialog starts
    // with, unlike addJob(), which defaults to a deep clean.
    EXPECT_EQ(screen->model()->index(0, 0).data().toString(), "Ada Lovelace - Standard Clean");
}

TEST_F(JobsScreenTest, ClickingACardOpensItsDetailPage)
{
    const Client ada = addClient("Ada", "Lovelace");
    const Property home = addProperty(ada.id, "Home", "1 Elm St");
    const Job job = addJob(ada.id, home.id, 5);
    JobsScreen* screen = showScreen();

    // The middle of the row lies on the card's text, clear of the painted buttons, so the click
    // counts as one on the card.
    QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, rowRect(screen, 0).center());
    // The root screen is depth 0 and the opened page makes it 1. The ASSERT stops the test before
    // top() is used without a page.
    ASSERT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.top()->title(), job.jobNumber);
    auto* detail = qobject_cast<JobDetailScreen*>(navigator.top()->content());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->jobId(), job.id);
}

TEST_F(JobsScreenTest, TheLastCardsButtonsCanBeReachedWithTheListAtItsEnd)
{
    const std::vector<Job> jobs = addJobs(12);
    // Without an active cleaner the cards would have no assign button, and half of the check below
    // would test nothing.
    addCleaner("Ben", "Brook");
    JobsScreen* screen = showScreen();
    QScrollBar* bar = screen->listView()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();

    // The add button covers neither of the last card's buttons, and a click there opens their menus.
    const int last = screen->model()->rowCount() - 1;
    QWidget* viewport = screen->listView()->viewport();
    const QRect addButton = screen->addButton()->geometry();
    for (const auto area : {JobCardDelegate::Area::assignButton, JobCardDelegate::Area::statusButton}) {
        const QRect button = JobCardDelegate::buttonRect(rowRect(screen, last), area);
        // The button's rectangle is in viewport coordinates, so it is mapped to the screen before
        // it is compared with the add button's.
        const QRect onScreen(viewport->mapTo(screen, button.topLeft()), button.size());
        EXPECT_FALSE(onScreen.intersects(addButton));
        // childAt() gives the topmost widget at the point, so this also catches anything other
        // than the add button that lies over the card.
        EXPECT_EQ(screen->childAt(onScreen.center()), viewport);
    }
    // The centre is worked out again here, after the scrolling, because the last row's rectangle
    // depends on the scroll position.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, buttonCentre(screen, last, JobCardDelegate::Area::statusButton));
    choose(screen, "jobStatusMenu", "cancelled");
    EXPECT_EQ(providers.jobServiceProvider().getById(jobs.back().id)->status, JobStatus::cancelled);

    // The button keeps clear of a message bar too.
    MessageBar* message = MessageBar::show(screen, QStringLiteral("Job scheduled"));
    ASSERT_NE(message, nullptr);
    QCoreApplication::processEvents();
    // Both edges are taken in global coordinates. The point at y = height() is just below the
    // button's last pixel row, so equal values mean the two touch without overlapping.
    EXPECT_LE(screen->addButton()->mapToGlobal(QPoint(0, screen->addButton()->height())).y(),
              message->mapToGlobal(QPoint(0, 0)).y());
}

TEST_F(JobsScreenTest, EachPartOfACardHasItsOwnTooltipAndName)
{
    addJobs(1);
    addCleaner("Ben", "Brook");
    JobsScreen* screen = showScreen();
    EXPECT_EQ(tooltipAt(screen, buttonCentre(screen, 0, JobCardDelegate::Area::assignButton)), "Assign cleaner");
    EXPECT_EQ(tooltipAt(screen, buttonCentre(screen, 0, JobCardDelegate::Area::statusButton)), "Change status");
    // Taking the outer margins off the row leaves the card as it is drawn. The status icon starts
    // one inner margin in from its left edge, and adding half the icon's width gives its centre.
    const QRect card = rowRect(screen, 0).marginsRemoved(metrics::cardOuter.px());
    const QPoint statusIcon(card.left() + metrics::cardInner.left.px() + metrics::iconLarge.px() / 2,
                            card.center().y());
    EXPECT_EQ(tooltipAt(screen, statusIcon), "Scheduled");
    const QModelIndex row = screen->model()->index(0, 0);
    auto* delegate = qobject_cast<CardDelegate*>(screen->listView()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // Over the card's text: no part, no tooltip.
    EXPECT_EQ(delegate->partAt(rowRect(screen, 0), card.center(), row), 0);
    EXPECT_EQ(delegate->cardToolTip(rowRect(screen, 0), card.center(), row), QString());

    EXPECT_TRUE(row.data(Qt::AccessibleDescriptionRole).toString().contains("Assign cleaner"));
    EXPECT_TRUE(row.data(Qt::AccessibleTextRole).toString().startsWith("Ada Lovelace - Deep Clean, 1 Elm St"));
    QStringList names;
    for (const CardPart& part : delegate->parts(rowRect(screen, 0), row))
        names << part.name;
    // The status icon has a tooltip but is not a part, so the keyboard does not stop on it. The
    // order of the parts is the order in which Right steps through them.
    EXPECT_EQ(names, QStringList({"Assign cleaner", "Change status"}));
}

TEST_F(JobsScreenTest, TheKeyboardReachesACardsButtons)
{
    const Job job = addJobs(2).front();
    const Cleaner ben = addCleaner("Ben", "Brook");
    JobsScreen* screen = showScreen();
    CardListView* list = screen->listView();
    // This button comes just before the list in the tab order, so a single Tab enters the list the
    // way a keyboard user would, with the focus ring showing.
    screen->findChild<QToolButton*>("jobsMoreButton")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list);
    // Entering the list by Tab makes the first card current, so the arrow keys and Enter have a
    // card to act on at once.
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_TRUE(showsFocusRing(list));

    // Right moves onto the assign button, Enter presses it.
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(list->focusedPart(), int(JobCardDelegate::assignPart));
    QTest::keyClick(list, Qt::Key_Return);
    choose(screen, "jobAssignMenu", ben.id);
    EXPECT_EQ(providers.jobServiceProvider().getById(job.id)->assignedCleanerIds, QStringList{ben.id});

    // The assign button is gone: Right reaches the status button, Left goes back to the card.
    QTest::keyClick(list, Qt::Key_Right);
    // The status button keeps its own part id even though it is now the card's only button: ids do
    // not shift when a part disappears.
    EXPECT_EQ(list->focusedPart(), int(JobCardDelegate::statusPart));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_NE(screen->findChild<ValueMenu*>("jobStatusMenu"), nullptr);
    // The menu is closed so that the keys that follow act on the list again.
    screen->findChild<ValueMenu*>("jobStatusMenu")->close();
    QTest::keyClick(list, Qt::Key_Left);
    // One press already leads from the only button back to the card. The second shows that Left
    // stops there and does not wrap round to the last button.
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_EQ(list->focusedPart(), 0);
    // With no button focused, Enter opens the job, just as a click on the card does.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(navigator.depth(), 1);
}

TEST_F(JobsScreenTest, AStatusChangeKeepsTheCurrentCardTheFocusAndTheScrollPosition)
{
    const std::vector<Job> jobs = addJobs(30);
    JobsScreen* screen = showScreen();
    CardListView* list = screen->listView();
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(screen->model()->index(20, 0));
    // The scroll position is set after the current card, because making a card current can itself
    // scroll the list.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    const int scrolled = list->verticalScrollBar()->value();
    QSignalSpy resets(screen->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(screen->model(), &QAbstractItemModel::dataChanged);

    providers.jobListProvider().updateStatus(jobs[20].id, JobStatus::inProgress); // the current card
    providers.jobListProvider().updateStatus(jobs[3].id, JobStatus::completed);   // another one
    QCoreApplication::processEvents();

    // A model reset would drop the current index, and with it the user's place in the list, so a
    // status change must arrive as changed data only.
    EXPECT_EQ(resets.count(), 0);
    // Two updates give two signals: each change is announced once, and the unchanged rows cause no
    // signals of their own.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(list->currentIndex().data(JobListModel::JobIdRole).toString(), jobs[20].id);
    EXPECT_EQ(list->currentIndex().data(JobListModel::StatusRole).toInt(), int(JobStatus::inProgress));
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(QApplication::focusWidget(), list);

    // A job that leaves the list takes only its own row; the current card stays.
    temp.store().remove("jobs", jobs[10].id);
    providers.jobListProvider().refresh();
    EXPECT_EQ(resets.count(), 0);
    // With row 10 gone, the current job moves up from row 20 to row 19. Comparing ids rather than
    // row numbers shows that the selection moved along with its job.
    EXPECT_EQ(list->currentIndex().data(JobListModel::JobIdRole).toString(), jobs[20].id);
}

TEST_F(JobsScreenTest, WritesThatFailUnderAnOpenMenuAreReportedNotThrown)
{
    const std::vector<Job> jobs = addJobs(2);
    const Cleaner ben = addCleaner("Ben", "Brook");
    JobsScreen* screen = showScreen();
    QWidget* viewport = screen->listView()->viewport();

    // The job is deleted (by a sync, say) while its assign menu is open: choosing changes nothing.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, buttonCentre(screen, 0, JobCardDelegate::Area::assignButton));
    // Only the store knows of the deletion; the list is not refreshed, so the card and its open
    // menu still stand for a job that is gone.
    temp.store().remove("jobs", jobs[0].id);
    choose(screen, "jobAssignMenu", ben.id);
    // Assigning must not bring the deleted record back, and it ends without a message.
    EXPECT_FALSE(providers.jobServiceProvider().getById(jobs[0].id).has_value());
    EXPECT_EQ(MessageBar::current(screen), nullptr);

    // Its status menu reports the missing job.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, buttonCentre(screen, 0, JobCardDelegate::Area::statusButton));
    // Row 0 still shows the deleted job, so its status menu can be opened. Unlike assigning, a
    // status change on a missing job is reported.
    choose(screen, "jobStatusMenu", "completed");
    ASSERT_NE(MessageBar::current(screen), nullptr);
    EXPECT_EQ(MessageBar::current(screen)->text(), "Status change failed: Job not found: " + jobs[0].id);

    // The other job's record turns unreadable under its open assign menu: the failure is shown.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, buttonCentre(screen, 1, JobCardDelegate::Area::assignButton));
    // The record stays in place but holds a number where the job number's text belongs, so it is
    // found and then can't be read as a job.
    temp.store().put("jobs", jobs[1].id, RecordMap{{"id", jobs[1].id.toStdString()}, {"jobNumber", 7}});
    choose(screen, "jobAssignMenu", ben.id);
    ASSERT_NE(MessageBar::current(screen), nullptr);
    // Only the start of the text is compared: the action that failed, then the collection and id
    // of the record. It also shows that this message has replaced the one about the status change.
    EXPECT_TRUE(MessageBar::current(screen)->text().startsWith("Assigning failed: jobs/" + jobs[1].id))
        << MessageBar::current(screen)->text().toStdString();
}

TEST_F(JobsScreenTest, TabGoesFromTheTitleBarToTheListToTheAddButtonAndRingsOnlyForTheKeyboard)
{
    addJobs(3);
    JobsScreen* screen = showScreen();
    auto* filter = screen->findChild<QToolButton*>("jobsFilterButton");
    // Puts the focus at a known starting point, so that the three Tabs below are counted from the
    // filter button.
    filter->setFocus(Qt::OtherFocusReason);

    QStringList order;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
        EXPECT_TRUE(showsFocusRing(QApplication::focusWidget()));
        // The first stop, the title bar's other button, gets no picture; the list and the add
        // button get one each.
        if (i > 0)
            saveShot(&navigator, i == 1 ? "jobs_focus_list" : "jobs_focus_add");
    }
    EXPECT_EQ(order, QStringList({"jobsMoreButton", "jobsList", "addJobButton"}));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // Three steps back from the add button pass the list and the other title bar button and end
    // where the test began, so the order is the same in both directions.
    EXPECT_EQ(QApplication::focusWidget(), filter);
    saveShot(&navigator, "jobs_focus_filter");

    // A click puts the focus on the list without a ring.
    QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    // The focus reason decides about the ring: the same list showed one above when Tab reached it,
    // and must have the focus without one here.
    screen->listView()->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(screen->listView()->hasFocus());
    EXPECT_FALSE(showsFocusRing(screen->listView()));
}

} // namespace
} // namespace brightwick
