// The cleaners list over a real store: open-job counts that follow the job list, the status filter and
// its two empty states, the add dialog's rules, deleting (jobs keep the id), the row menu and the keys;
// and the jobs list's assign menu, which marks cleaners who are busy or not available at the job's time.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "support/screen_fixture_gui.h"
#include "support/temp_store.h"
#include "ui/dialogs/add_cleaner_dialog.h"
#include "ui/screens/cleaner_detail_screen.h"
#include "ui/screens/cleaners_screen.h"
#include "ui/screens/jobs_screen.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/floating_action_button.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {
namespace {

// Cleaners and jobs are created through the list providers, as the application's own screens see
// them, and the tests then compare the rows of the list model, the open dialogs and the stored
// records. The cleaner list is delivered newest first, so the cleaner added last is in row 0; the
// expected lists and row numbers in these tests depend on that.
class CleanersScreenTest : public test::ScreenFixture {
protected:
    // add() produces an active cleaner, so another status takes a second update, and the updated
    // copy is what is returned. Note the argument order: this helper takes the phone before the
    // email, while add() wants the email first.
    Cleaner addCleaner(const QString& first, const QString& last, CleanerStatus status = CleanerStatus::active,
                       const std::optional<QString>& phone = std::nullopt,
                       const std::optional<QString>& email = std::nullopt)
    {
        Cleaner cleaner = providers.cleanerListProvider().add(first, last, email, phone);
        if (status != CleanerStatus::active)
            cleaner = providers.cleanerListProvider().updateCleaner(cleaner.copyWith({.status = status}));
        return cleaner;
    }
    // Adds a job on a day of January 2025, the 6th being a Monday, assigns the cleaners one by one
    // and then sets the status. The client and property ids are plain texts with no records behind
    // them, which is enough for counting and assigning.
    Job addJob(const QStringList& cleanerIds, JobStatus status, const QString& window = "09:00-11:00", int day = 6)
    {
        JobListNotifier& jobs = providers.jobListProvider();
        const Job job = jobs.add("client", "property", DateTime::fromLocal(2025, 1, day, 9), window,
                                 ServiceType::standardClean, 2.0);
        for (const QString& id : cleanerIds)
            jobs.assignCleaner(job.id, id);
        // Scheduled and assigned are not forced: the job keeps the status that adding and
        // assigning have left it with. The others are set last, after the assignments.
        if (status != JobStatus::assigned && status != JobStatus::scheduled)
            jobs.updateStatus(job.id, status);
        // Looked up again because the job returned by add() predates the assignments and the
        // status change.
        return *jobs.find(job.id);
    }
    CleanersScreen* showScreen()
    {
        auto* screen = new CleanersScreen(providers, navigator);
        showRoot(screen, 700, 600);
        return screen;
    }
    // Reads one role from each row as text. A role without data gives an empty string, so "" in an
    // expected list means that the row shows nothing there.
    static QStringList rows(CleanersScreen* screen, int role = Qt::DisplayRole)
    {
        QStringList out;
        for (int row = 0; row < screen->model()->rowCount(); ++row)
            out << screen->model()->index(row, 0).data(role).toString();
        return out;
    }
};

// Covers the texts of a row, including cleaners with one name or none, and then changes jobs
// through the job provider while the screen is open to see that the counts follow.
TEST_F(CleanersScreenTest, RowsShowInitialsContactsAndOpenJobCountsThatFollowTheJobs)
{
    const Cleaner ann = addCleaner("Ann", "Lee", CleanerStatus::active, QString("555-0100"), QString("ann@x.org"));
    const Cleaner bo = addCleaner("", "Bo", CleanerStatus::onLeave);
    const Cleaner nobody = addCleaner("", "");
    addJob({ann.id}, JobStatus::scheduled);
    addJob({ann.id, bo.id}, JobStatus::noShow);
    addJob({bo.id}, JobStatus::requiresFollowup);
    const Job done = addJob({ann.id}, JobStatus::completed);
    addJob({bo.id}, JobStatus::cancelled);
    CleanersScreen* screen = showScreen();
    // Checks the model's consistency throughout the updates below and aborts on the first
    // violation.
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Newest first, as the cleaner list delivers them.
    EXPECT_EQ(rows(screen), QStringList({"Unnamed Cleaner", "Bo", "Ann Lee"}));
    // A missing first name leaves one initial, and a cleaner with no name at all gets a question
    // mark.
    EXPECT_EQ(rows(screen, CleanerListModel::InitialsRole), QStringList({"?", "B", "AL"}));
    // Ann has a scheduled job and the shared no-show, Bo the no-show and the follow-up, which
    // makes two each. Ann's completed and Bo's cancelled job are not counted.
    EXPECT_EQ(rows(screen, CleanerListModel::JobsRole), QStringList({"", "2 active jobs", "2 active jobs"}));
    // Row 2 is Ann, the first one added. Her contact lines are the phone and then the email; a
    // cleaner with neither has an empty list.
    EXPECT_EQ(screen->model()->index(2, 0).data(CleanerListModel::LinesRole).toStringList(),
              QStringList({"555-0100", "ann@x.org"}));
    EXPECT_TRUE(screen->model()->index(0, 0).data(CleanerListModel::LinesRole).toStringList().isEmpty());
    EXPECT_EQ(screen->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(), "Bo, 2 active jobs, On Leave");

    // A job closed elsewhere: the count follows; the last open one of a cleaner leaves no line.
    providers.jobListProvider().updateStatus(done.id, JobStatus::inProgress);
    // Reopening the completed job takes Ann from two to three.
    EXPECT_EQ(rows(screen, CleanerListModel::JobsRole)[2], "3 active jobs");
    // This also completes the no-show that Ann shares with Bo, so his count falls from two to one
    // and only the follow-up remains. Ann's falls to zero, which is shown as an empty text and not
    // as "0 active jobs".
    for (const JobPtr& job : providers.jobListProvider().state())
        if (job->assignedCleanerIds.contains(ann.id))
            providers.jobListProvider().updateStatus(job->id, JobStatus::completed);
    EXPECT_EQ(rows(screen, CleanerListModel::JobsRole), QStringList({"", "1 active job", ""}));
    Q_UNUSED(nobody);
}

// An empty list can mean that there are no cleaners or that none match the filter, and the two
// cases need different texts. The first is checked before any cleaner exists, the second by
// filtering for a status nobody has.
TEST_F(CleanersScreenTest, StatusFilterAllAgainAndBothEmptyStates)
{
    {
        // This pointer is confined to its block because showScreen() is called again below and
        // puts a new screen in its place.
        CleanersScreen* screen = showScreen();
        EXPECT_TRUE(screen->emptyState()->isVisible());
        EXPECT_EQ(screen->emptyState()->title(), "No cleaners yet");
        EXPECT_EQ(screen->emptyState()->message(), "Tap + to add your first cleaner");
    }
    addCleaner("Ann", "Lee");
    addCleaner("Bo", "Park", CleanerStatus::inactive);
    CleanersScreen* screen = showScreen();
    EXPECT_EQ(screen->filterButton()->toolTip(), "Filter by status");

    QTest::mouseClick(screen->filterButton(), Qt::LeftButton);
    EXPECT_EQ(menuTexts(screen->filterButton(), "cleanersFilterMenu"),
              QStringList({"All", "Active", "Inactive", "On Leave"}));
    // Entries are chosen by their value, "inactive", and not by the label shown in the menu.
    choose(screen->filterButton(), "cleanersFilterMenu", "inactive");
    EXPECT_EQ(rows(screen), QStringList({"Bo Park"}));

    QTest::mouseClick(screen->filterButton(), Qt::LeftButton);
    choose(screen->filterButton(), "cleanersFilterMenu", "onLeave");
    // Ann is active and Bo inactive, so filtering for "On Leave" leaves no rows.
    EXPECT_EQ(screen->model()->rowCount(), 0);
    EXPECT_TRUE(screen->emptyState()->isVisible());
    EXPECT_EQ(screen->emptyState()->title(), "No cleaners match filter");
    EXPECT_EQ(screen->emptyState()->message(), "");
    // With no message to show, its label is hidden and not merely blank.
    EXPECT_FALSE(screen->emptyState()->findChild<QWidget*>("emptyStateMessage")->isVisibleTo(screen));

    // Dismissing the menu changes nothing; "All" lists everyone again.
    QTest::mouseClick(screen->filterButton(), Qt::LeftButton);
    screen->filterButton()->findChild<ValueMenu*>("cleanersFilterMenu")->close();
    // Closing the menu without a choice must differ from choosing "All": the first keeps the old
    // filter, the second clears it to no value.
    EXPECT_EQ(screen->statusFilter(), CleanerStatus::onLeave);
    QTest::mouseClick(screen->filterButton(), Qt::LeftButton);
    choose(screen->filterButton(), "cleanersFilterMenu", "all");
    EXPECT_EQ(screen->statusFilter(), std::nullopt);
    EXPECT_EQ(rows(screen), QStringList({"Bo Park", "Ann Lee"}));
    EXPECT_TRUE(screen->listView()->isVisible());
}

// The dialog is used three times: with Enter after a refused attempt, with values that cannot be
// used, and with Cancel. One name is enough to add a cleaner, and each text is trimmed before it
// is judged.
TEST_F(CleanersScreenTest, AddDialogTrimsReadsTheRateAndRefusesTwoBlankNames)
{
    CleanersScreen* screen = showScreen();
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    auto* dialog = screen->findChild<AddCleanerDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Add Cleaner");

    // Both names blank: nothing happens, the dialog stays.
    QTest::keyClicks(dialog->firstNameEdit(), "   ");
    // The phone is filled in so that only the blank names can be the cause of the refusal.
    QTest::keyClicks(dialog->phoneEdit(), "555");
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(providers.cleanerListProvider().state().empty());

    // The same dialog goes on with what was typed before: the first name still holds three spaces
    // and the phone 555. The last name alone now makes the entry acceptable, and the blank first
    // name is stored as an empty text.
    QTest::keyClicks(dialog->lastNameEdit(), " Lee ");
    QTest::keyClicks(dialog->emailEdit(), " Ann@X.org ");
    QTest::keyClicks(dialog->rateEdit(), "25.5");
    QTest::keyClick(dialog->rateEdit(), Qt::Key_Return); // Enter adds
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(providers.cleanerListProvider().state().size(), 1u);
    const Cleaner added = *providers.cleanerListProvider().state().front();
    EXPECT_EQ(added.firstName, "");
    EXPECT_EQ(added.lastName, "Lee");
    EXPECT_EQ(added.email, QString("Ann@X.org")); // not lower-cased
    EXPECT_EQ(added.phone, QString("555"));
    EXPECT_EQ(added.hourlyRate, 25.5);
    EXPECT_EQ(added.status, CleanerStatus::active);
    EXPECT_TRUE(added.availability.empty());
    // The user id is separate from the cleaner's own id.
    EXPECT_NE(added.userId, added.id);
    EXPECT_EQ(rows(screen), QStringList({"Lee"}));

    // Ctrl+N opens it again; a rate that is not a number is stored as absent, blanks as absent.
    QTest::keyClick(screen->listView(), Qt::Key_N, Qt::ControlModifier);
    dialog = findDialog<AddCleanerDialog>("addCleanerDialog");
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->firstNameEdit(), "Bo");
    QTest::keyClicks(dialog->emailEdit(), "  ");
    QTest::keyClicks(dialog->rateEdit(), "abc");
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    // The newest cleaner is at the front of the state, so this is Bo and not Lee.
    const Cleaner bo = *providers.cleanerListProvider().state().front();
    EXPECT_EQ(bo.firstName, "Bo");
    EXPECT_EQ(bo.hourlyRate, std::nullopt);
    EXPECT_EQ(bo.email, std::nullopt);
    EXPECT_EQ(bo.phone, std::nullopt);

    // Cancel adds nothing.
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    dialog = findDialog<AddCleanerDialog>("addCleanerDialog");
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->firstNameEdit(), "Cy");
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // Still the two cleaners from before: the cancelled one was not added.
    EXPECT_EQ(providers.cleanerListProvider().state().size(), 2u);
}

// Deleting is tried from the Delete key, the row menu and a direct call, and each asks first. Only
// the confirmed one removes anything, and it leaves the cleaner's jobs untouched.
TEST_F(CleanersScreenTest, DeleteAsksThenRemovesTheCleanerAndJobsKeepItsId)
{
    const Cleaner ann = addCleaner("Ann", "Lee");
    const Cleaner nobody = addCleaner("", "");
    const Job job = addJob({ann.id}, JobStatus::assigned);
    CleanersScreen* screen = showScreen();

    // "Cancel" keeps the cleaner; the Delete key asks the same question.
    screen->listView()->setFocus();
    // Ann was added first, so she is in row 1 below the unnamed cleaner. The Delete key acts on
    // the current row, so this has to be set before the key is sent.
    screen->listView()->setCurrentIndex(screen->model()->index(1, 0));
    QTest::keyClick(screen->listView(), Qt::Key_Delete);
    auto* dialog = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Delete Cleaner?");
    EXPECT_EQ(dialog->message(), "Remove Ann Lee?");
    EXPECT_EQ(dialog->confirmButton()->text(), "Delete");
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_NE(providers.cleanerListProvider().find(ann.id), nullptr);

    // Activating the menu part stands for a click on the row's menu button.
    screen->listView()->activate(screen->model()->index(1, 0), CleanerCardDelegate::menuPart);
    EXPECT_EQ(menuTexts(screen, "cleanerRowMenu"), QStringList({"Edit", "Delete"}));
    choose(screen, "cleanerRowMenu", "delete");
    dialog = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(providers.cleanerListProvider().find(ann.id), nullptr);
    EXPECT_EQ(rows(screen), QStringList({"Unnamed Cleaner"}));
    // The job is read back through the service: it still names the deleted cleaner and is still
    // assigned, so code that resolves the ids of a job has to expect one without a cleaner.
    const Job stored = *providers.jobServiceProvider().getById(job.id);
    EXPECT_EQ(stored.assignedCleanerIds, QStringList{ann.id});
    EXPECT_EQ(stored.status, JobStatus::assigned);

    // A cleaner without a name is asked about as "this cleaner".
    screen->askDelete(nobody.id);
    dialog = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->message(), "Remove this cleaner?");
    // Cancelling closes the question before the fixture is torn down.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
}

// The three ways into the detail page are a click on the row, "Edit" in its menu and the Enter
// key. The page is popped between them so that a depth of 1 proves that the latest one opened it.
TEST_F(CleanersScreenTest, TappingARowEditAndEnterOpenTheDetailPageInViewingMode)
{
    const Cleaner ann = addCleaner("Ann", "Lee");
    CleanersScreen* screen = showScreen();
    const QRect row = screen->listView()->visualRect(screen->model()->index(0, 0));
    // The click lands a quarter of the row's width from its left edge, so in a row 600 wide at x =
    // 150, and not in the middle or on the right.
    QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, row.center() - QPoint(row.width() / 4, 0));
    ASSERT_EQ(navigator.depth(), 1);
    auto* detail = qobject_cast<CleanerDetailScreen*>(navigator.top()->content());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->cleanerId(), ann.id);
    EXPECT_FALSE(detail->isEditing());
    EXPECT_EQ(navigator.top()->title(), "Ann Lee");
    navigator.pop();

    screen->listView()->activate(screen->model()->index(0, 0), CleanerCardDelegate::menuPart);
    choose(screen, "cleanerRowMenu", "edit");
    ASSERT_EQ(navigator.depth(), 1);
    detail = qobject_cast<CleanerDetailScreen*>(navigator.top()->content());
    ASSERT_NE(detail, nullptr);
    // "Edit" opens the page without starting to edit, just as a click on the row does.
    EXPECT_FALSE(detail->isEditing());
    navigator.pop();

    screen->listView()->setFocus();
    screen->listView()->setCurrentIndex(screen->model()->index(0, 0));
    QTest::keyClick(screen->listView(), Qt::Key_Return);
    EXPECT_EQ(navigator.depth(), 1);
}

// The jobs list's assign menu marks a cleaner who is not available then or already busy, and still
// assigns whoever is chosen.
TEST_F(CleanersScreenTest, JobsAssignMenuMarksUnavailableAndBusyCleaners)
{
    // Ann has no availability entries and no jobs. The menu is expected to leave her unmarked, so
    // an empty availability list counts as no restriction.
    Cleaner free = addCleaner("Ann", "Free");
    Cleaner offMonday = addCleaner("Bo", "Weekend");
    offMonday.availability = {
        CleanerAvailability{.id = "s1", .dayOfWeek = 6, .startTime = "08:00", .endTime = "18:00", .available = true}};
    // Bo does have hours on the job's weekday, but they start at 13:00, so a job from 09:00 to
    // 11:00 lies outside them.
    offMonday.availability.push_back(
        {.id = "s2", .dayOfWeek = 1, .startTime = "13:00", .endTime = "18:00", .available = true});
    providers.cleanerListProvider().updateCleaner(offMonday);
    const Cleaner busy = addCleaner("Cy", "Busy");
    // Cy's other job is on the same day and overlaps the new one between 10:00 and 11:00. The menu
    // shows the window of that other job.
    addJob({busy.id}, JobStatus::inProgress, "10:00-12:00");
    // The job to assign: Monday 2025-01-06, 09:00-11:00, nobody on it yet.
    const Job job = providers.jobListProvider().add("client", "property", DateTime::fromLocal(2025, 1, 6, 9),
                                                    "09:00-11:00", ServiceType::deepClean, 2.0);

    // showScreen() builds the cleaners list, so the jobs screen is put into the navigator by hand.
    auto* jobs = new JobsScreen(providers, navigator);
    navigator.setRoot(jobs);
    navigator.resize(700, 600);
    navigator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    // Two jobs are listed, so the row is found by job id. It stays -1 if the job is not there, and
    // the assertion below stops the test.
    int row = -1;
    for (int r = 0; r < jobs->model()->rowCount(); ++r)
        if (jobs->model()->index(r, 0).data(JobListModel::JobIdRole).toString() == job.id)
            row = r;
    ASSERT_GE(row, 0);
    jobs->listView()->activate(jobs->model()->index(row, 0), JobCardDelegate::assignPart);
    auto* menu = jobs->findChild<ValueMenu*>("jobAssignMenu");
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    QStringList marked;
    // An icon on an entry is what marks a cleaner, so the texts and the marked entries are
    // collected separately and compared with their own lists.
    for (QAction* action : menu->actions()) {
        texts << action->text();
        if (!action->icon().isNull())
            marked << action->text();
    }
    EXPECT_EQ(texts, QStringList({"Cy Busy \u2014 busy 10:00-12:00", "Bo Weekend \u2014 unavailable", "Ann Free"}));
    EXPECT_EQ(marked, QStringList({"Cy Busy \u2014 busy 10:00-12:00", "Bo Weekend \u2014 unavailable"}));

    // Marked, not forbidden.
    choose(jobs, "jobAssignMenu", offMonday.id);
    EXPECT_EQ(providers.jobListProvider().find(job.id)->assignedCleanerIds, QStringList{offMonday.id});
    Q_UNUSED(free);
}

} // namespace
} // namespace brightwick
