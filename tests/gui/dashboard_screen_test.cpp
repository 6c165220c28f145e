// The dashboard over a real store: the four figures and the upcoming list at their edges, updates in
// place, the quick actions and their dialogs, "Add a client first", the "Dev Log" dialog, the grid's
// columns, the figure cards opening their lists through the shell, and the refresh at midnight.
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "core/time/money.h"
#include "providers/providers.h"
#include "support/manual_timer_gui.h"
#include "support/temp_store.h"
#include "ui/dialogs/add_client_dialog.h"
#include "ui/dialogs/add_job_dialog.h"
#include "ui/dialogs/add_property_dialog.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/clients_screen.h"
#include "ui/screens/dashboard/stat_card.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/screens/invoices_screen.h"
#include "ui/screens/jobs_screen.h"
#include "ui/widgets/day_watch.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {
namespace {

using namespace std::chrono_literals;
using Figure = DashboardScreen::Figure;

// The fixture joins a store, a navigator, a clock and hand-driven timers, so that a test decides
// both what time it is and when a timer fires. The clock and the timers are separate: setting
// `now` fires nothing, and advancing `timers` leaves `now` where it was, so a test about midnight
// has to move both. A test fills the store through the add helpers, calls showScreen, then reads
// the cards and the upcoming model.
class DashboardScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyTallowTheme(buildTallowTheme(ThemeState{}));
        // Installed on the navigator before showScreen builds the screen beneath it. The screen is
        // handed no timers of its own, yet its midnight timer and the message bar answer to
        // timers.advance.
        TimerSource::install(&navigator, &timers);
    }

    Client addClient(const QString& first, ClientStatus status = ClientStatus::lead)
    {
        Client client = providers.clientListProvider().add(first, "Tester", first + "@example.com", "555-0100",
                                                           ClientType::residential);
        // The add call takes no status and yields a lead, so another status needs a second write.
        // The updated record is what the caller gets back, not the one first added.
        if (status != ClientStatus::lead)
            client = providers.clientListProvider().updateClient(client.copyWith({.status = status}));
        return client;
    }
    // The window is "09:00-11:00" whatever the time in `at`, so tests that use this helper tell
    // jobs apart by the stored time alone. The property "p1" is never stored, and these tests do
    // not need it.
    Job addJob(const QString& clientId, const DateTime& at, JobStatus status = JobStatus::scheduled)
    {
        Job job = providers.jobListProvider().add(clientId, "p1", at, "09:00-11:00", ServiceType::standardClean, 2.0);
        if (status != JobStatus::scheduled)
            job = providers.jobListProvider().updateStatus(job.id, status);
        return job;
    }
    // The status is set before the payment, so a part payment lands on an invoice already sent.
    // With total 80, status sent and paid 20, the invoice still owes 60.
    Invoice addInvoice(const QString& clientId, double total, const DateTime& due,
                       InvoiceStatus status = InvoiceStatus::draft, double paid = 0)
    {
        auto& invoices = providers.invoiceListProvider();
        Invoice invoice = invoices.add(clientId, due, {}, total, 0, total);
        if (status != InvoiceStatus::draft)
            invoice = invoices.updateStatus(invoice.id, status);
        if (paid > 0)
            invoice = invoices.addPayment(invoice.id, NewPayment{.amount = paid, .receivedAt = now});
        return invoice;
    }

    // The screen inside a navigator, as the shell shows it, on the test's clock and timers.
    DashboardScreen* showScreen(int width = 1000)
    {
        // The clock is a lambda that reads the `now` member at each call, so a test can change
        // `now` after the screen is built and the screen sees the new time when it next asks.
        auto* screen = new DashboardScreen(providers, navigator, {.clock = [this] { return now; }}, &navigator);
        navigator.setRoot(screen);
        navigator.resize(width, 900);
        navigator.show();
        // An EXPECT and not an ASSERT, because a fatal assertion returns without a value and so
        // compiles only in a function returning void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&navigator));
        return screen;
    }
    // The order of the list is fixed here: today's jobs, active clients, outstanding, overdue.
    // Expected lists in the tests must follow it.
    static QStringList cardValues(DashboardScreen* screen)
    {
        QStringList values;
        for (const Figure figure : {Figure::todaysJobs, Figure::activeClients, Figure::outstanding, Figure::overdue})
            values << screen->statCard(figure)->value();
        return values;
    }
    // Reads the rows from the model and not from what the view paints, so the list need not be
    // scrolled or drawn. Pass a role to get the subtitles or the accessible texts in place of the
    // names.
    static QStringList upcoming(DashboardScreen* screen, int role = Qt::DisplayRole)
    {
        QStringList rows;
        for (int row = 0; row < screen->upcomingModel()->rowCount(); ++row)
            rows << screen->upcomingModel()->index(row, 0).data(role).toString();
        return rows;
    }
    static QPushButton* action(DashboardScreen* screen, const char* name)
    {
        auto* button = screen->findChild<QPushButton*>(name);
        EXPECT_NE(button, nullptr) << name;
        return button;
    }

    // Saturday 15 March 2025, 12:00 local time (New York).
    DateTime now = DateTime::fromLocal(2025, 3, 15, 12);
    // The midnight that opens the default day. It does not follow `now`: a test that moves the
    // clock to another day has to build its own dates.
    DateTime today = DateTime::fromLocal(2025, 3, 15);
    // The order of these members matters. The container is built from the store, so the store
    // comes first; the navigator comes last, so it is destroyed first and takes the screen with it
    // while the providers, timers and clock the screen uses still exist.
    test::TempStore temp;
    ProviderContainer providers{temp.store()};
    test::ManualTimerSource timers;
    Navigator navigator;
};

// Each record sits on one side of a boundary: midnight at either end of the day, the present
// moment, or a status that counts for one figure and not for another. The expected values below
// depend on all of them together, so a record added here changes the sums.
TEST_F(DashboardScreenTest, FiguresAndUpcomingJobsAtTheirEdges)
{
    const Client ada = addClient("Ada", ClientStatus::active);
    addClient("Bob", ClientStatus::active);
    addClient("Cy"); // a lead
    const Client gone = addClient("Gone");
    addJob(ada.id, today);                                    // today, and already begun
    addJob(ada.id, today.addMicroseconds(-500'000));          // yesterday, half a second before midnight
    addJob(ada.id, now.addSecs(3600), JobStatus::assigned);   // today and upcoming
    addJob(ada.id, now.addSecs(7200), JobStatus::cancelled);  // neither
    addJob(ada.id, now.addSecs(-3600), JobStatus::completed); // today only
    addJob(ada.id, now.addSecs(9000), JobStatus::completed);  // today only
    addJob(gone.id, today.addSecs(86'400));                   // tomorrow's midnight: upcoming only
    addJob(ada.id, today.addSecs(2 * 86'400), JobStatus::requiresFollowup);
    // The client is removed after her job is added, and the job stays in the store. Its row must
    // then fall back to "Unknown Client" and not vanish.
    providers.clientListProvider().remove(gone.id);
    addInvoice(ada.id, 100, now.addSecs(-1), InvoiceStatus::sent);           // overdue
    addInvoice(ada.id, 50, now);                                             // due exactly now: not overdue
    addInvoice(ada.id, 80, now.addSecs(-86'400), InvoiceStatus::sent, 20);   // partly paid, overdue
    addInvoice(ada.id, 70, now.addSecs(-86'400), InvoiceStatus::sent, 70);   // paid: nothing
    addInvoice(ada.id, 999, now.addSecs(-86'400), InvoiceStatus::cancelled); // cancelled: nothing

    DashboardScreen* screen = showScreen();
    // Fatal mode stops the program at the first breach of the item model rules, so a faulty model
    // cannot pass unnoticed.
    QAbstractItemModelTester tester(screen->upcomingModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Today's jobs are those at midnight, 11:00, 13:00 and 14:30; the cancelled one is left out,
    // which gives 4. Ada and Bob are active, which gives 2. Outstanding is 100 + 50 + (80 - 20) =
    // 210, where the 50 is a draft. Overdue are the 100 and the rest of the 80, which gives 2.
    EXPECT_EQ(cardValues(screen), QStringList({"4", "2", "$210.00", "2"}));
    EXPECT_EQ(screen->statCard(Figure::todaysJobs)->accessibleName(), "Today's Jobs: 4");
    // The jobs at midnight and at 13:00 today share one window, yet only the later is listed:
    // whether a job is still to come is judged by its stored time against the clock. The completed
    // job at 14:30 is in the future too, but its status keeps it out.
    EXPECT_EQ(upcoming(screen), QStringList({"Ada Tester", "Unknown Client", "Ada Tester"}));
    // The subtitle joins the stored date with the window's text. The first job is stored at 13:00,
    // and that hour appears nowhere in its row.
    EXPECT_EQ(
        upcoming(screen, UpcomingJobModel::SubtitleRole),
        QStringList({"Mar 15, 2025 at 09:00-11:00", "Mar 16, 2025 at 09:00-11:00", "Mar 17, 2025 at 09:00-11:00"}));
    EXPECT_EQ(upcoming(screen, Qt::AccessibleTextRole).first(), "Ada Tester, Mar 15, 2025 at 09:00-11:00, Assigned");
    EXPECT_TRUE(screen->upcomingList()->isVisible());
    EXPECT_EQ(screen->findChild<QLabel*>("dashboardWelcome")->text(), "Welcome back!");
    EXPECT_EQ(screen->findChild<QLabel*>("dashboardSubtitle")->text(), "Here's what's happening today.");
}

// The list holds at most seven rows. Eight jobs on eight successive days leave exactly one
// waiting, so removing a row shows whether the next job moves up.
TEST_F(DashboardScreenTest, SevenOfEightFutureJobsAndChangesInPlace)
{
    const Client ada = addClient("Ada");
    std::vector<Job> jobs;
    for (int i = 1; i <= 8; ++i)
        jobs.push_back(addJob(ada.id, now.addSecs(i * 86'400)));
    DashboardScreen* screen = showScreen();
    ASSERT_EQ(screen->upcomingModel()->rowCount(), 7);
    // The last row is the seventh job by date, so the one left out is the latest, jobs[7].
    EXPECT_EQ(screen->upcomingModel()->index(6, 0).data(UpcomingJobModel::JobIdRole).toString(), jobs[6].id);

    // Completing the first job takes its row out and brings in the eighth, without a reset.
    QSignalSpy resets(screen->upcomingModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(screen->upcomingModel(), &QAbstractItemModel::dataChanged);
    providers.jobListProvider().updateStatus(jobs[0].id, JobStatus::completed);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(screen->upcomingModel()->index(0, 0).data(UpcomingJobModel::JobIdRole).toString(), jobs[1].id);
    EXPECT_EQ(screen->upcomingModel()->index(6, 0).data(UpcomingJobModel::JobIdRole).toString(), jobs[7].id);

    // A status change within the seven changes that row only.
    providers.jobListProvider().updateStatus(jobs[2].id, JobStatus::inProgress);
    EXPECT_EQ(resets.count(), 0);
    // The spy has been counting since before the first job was completed, so a total of one also
    // shows that taking that row out and bringing in the eighth job reported no changed rows. With
    // jobs[0] gone, jobs[1] is row 0 and jobs[2] is row 1.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.last().at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(screen->upcomingModel()->index(1, 0).data(UpcomingJobModel::StatusRole).toInt(),
              static_cast<int>(JobStatus::inProgress));

    // Renaming the client renames the rows.
    Client renamed = *providers.clientListProvider().find(ada.id);
    renamed.firstName = "Augusta";
    providers.clientListProvider().updateClient(renamed);
    EXPECT_EQ(upcoming(screen).first(), "Augusta Tester");

    // With none left, the empty state.
    for (const Job& job : jobs)
        providers.jobListProvider().updateStatus(job.id, JobStatus::cancelled);
    // The loop cancels all eight, including the job already completed and the one in progress, so
    // no row is left whichever status it had before.
    EXPECT_EQ(screen->upcomingModel()->rowCount(), 0);
    EXPECT_FALSE(screen->upcomingList()->isVisible());
    EXPECT_TRUE(screen->findChild<QWidget*>("upcomingJobsEmpty")->isVisible());
    EXPECT_EQ(screen->findChild<QLabel*>("upcomingJobsEmptyText")->text(), "No upcoming jobs");
}

// The steps build on each other: the property needs the client saved first, and the job needs
// both. Each record is checked in the providers, not in the dialog, so the test covers the whole
// way from the button to the store.
TEST_F(DashboardScreenTest, QuickActionsOpenTheirDialogsAndSavingCreatesTheRecord)
{
    DashboardScreen* screen = showScreen();

    QTest::mouseClick(action(screen, "addClientAction"), Qt::LeftButton);
    // The click returns while the dialog is still open, which is what lets the test type into it.
    // A dialog that ran its own event loop inside the click would hold the test here. Dialogs are
    // looked up by type, so an earlier one of another type does not get in the way.
    auto* clientDialog = screen->findChild<AddClientDialog*>();
    ASSERT_NE(clientDialog, nullptr);
    QTest::keyClicks(clientDialog->firstNameEdit(), "Ada");
    QTest::keyClicks(clientDialog->lastNameEdit(), "Lovelace");
    QTest::keyClicks(clientDialog->emailEdit(), "ada@example.com");
    QTest::keyClicks(clientDialog->phoneEdit(), "555-0100");
    QTest::mouseClick(clientDialog->saveButton(), Qt::LeftButton);
    ASSERT_EQ(providers.clientListProvider().state().size(), 1u);
    const QString clientId = providers.clientListProvider().state().front()->id;

    QTest::mouseClick(action(screen, "addPropertyAction"), Qt::LeftButton);
    auto* propertyDialog = screen->findChild<AddPropertyDialog*>();
    ASSERT_NE(propertyDialog, nullptr);
    // One entry, the client saved a moment ago: the box is filled from the current store when the
    // dialog opens.
    EXPECT_EQ(propertyDialog->clientBox()->count(), 1);
    propertyDialog->clientBox()->setCurrentIndex(0);
    QTest::keyClicks(propertyDialog->nameEdit(), "Home");
    QTest::keyClicks(propertyDialog->addressEdit(), "1 Elm St");
    QTest::keyClicks(propertyDialog->cityEdit(), "Portland");
    QTest::keyClicks(propertyDialog->zipEdit(), "04101");
    QTest::mouseClick(propertyDialog->saveButton(), Qt::LeftButton);
    ASSERT_EQ(providers.propertyListProvider().state().size(), 1u);
    EXPECT_EQ(providers.propertyListProvider().state().front()->clientId, clientId);

    QTest::mouseClick(action(screen, "scheduleJobAction"), Qt::LeftButton);
    auto* jobDialog = screen->findChild<AddJobDialog*>();
    ASSERT_NE(jobDialog, nullptr);
    jobDialog->clientBox()->setCurrentIndex(0);
    jobDialog->propertyBox()->setCurrentIndex(0);
    QTest::mouseClick(jobDialog->scheduleButton(), Qt::LeftButton);
    ASSERT_EQ(providers.jobListProvider().state().size(), 1u);
    EXPECT_EQ(providers.jobListProvider().state().front()->clientId, clientId);
    // Scheduled 24 hours after the dialog opened (the real clock), which is after the dashboard's 2025.
    EXPECT_EQ(screen->upcomingModel()->rowCount(), 1);

    // "Create Invoice" pushes the invoices screen as a page; its back control returns.
    QTest::mouseClick(action(screen, "createInvoiceAction"), Qt::LeftButton);
    // The depth counts the pages pushed on top of the root, so the dashboard alone is 0 and the
    // invoices page makes it 1.
    ASSERT_EQ(navigator.depth(), 1);
    EXPECT_NE(qobject_cast<InvoicesScreen*>(navigator.top()->content()), nullptr);
    EXPECT_EQ(navigator.top()->title(), "Invoices");
    QTest::mouseClick(navigator.top()->backButton(), Qt::LeftButton);
    EXPECT_EQ(navigator.depth(), 0);
    EXPECT_TRUE(screen->isVisible());
}

// Both actions that need a client are tried in turn, then the two that do not. The second round
// also needs the first bar to be gone, since it looks for the current bar again.
TEST_F(DashboardScreenTest, WithoutClientsTheActionsThatNeedOneSayAddAClientFirst)
{
    DashboardScreen* screen = showScreen();
    for (const char* name : {"scheduleJobAction", "addPropertyAction"}) {
        SCOPED_TRACE(name);
        QTest::mouseClick(action(screen, name), Qt::LeftButton);
        MessageBar* bar = MessageBar::current(screen);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->text(), "Add a client first");
        EXPECT_EQ(screen->findChild<QDialog*>(), nullptr);
        // The bar may be deleted when its time is up, so it is watched through a QPointer, which
        // turns null instead of dangling. The bar stays for 4 seconds: still there at 3999 ms,
        // gone with the next millisecond.
        QPointer<MessageBar> guard(bar);
        timers.advance(3999ms);
        EXPECT_TRUE(guard && guard->isVisible());
        timers.advance(1ms);
        // No event loop runs between these lines, so a deleteLater would stay pending. Sending the
        // deferred deletes by hand carries it out before the check and before the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!guard || !guard->isVisible());
    }
    QTest::mouseClick(action(screen, "addClientAction"), Qt::LeftButton);
    EXPECT_NE(screen->findChild<AddClientDialog*>(), nullptr);
    // Closed before the next click, so that the invoice action is pressed with no dialog open.
    screen->findChild<AddClientDialog*>()->reject();
    QTest::mouseClick(action(screen, "createInvoiceAction"), Qt::LeftButton);
    EXPECT_EQ(navigator.depth(), 1);
}

// The dialog is looked up by object name because it is a plain QDialog. After the close button it
// may be either hidden or already deleted, and the last check accepts both.
TEST_F(DashboardScreenTest, DevLogShowsItsFixedTextAndCloses)
{
    DashboardScreen* screen = showScreen();
    EXPECT_EQ(screen->devLogButton()->toolTip(), "Dev Log");
    QTest::mouseClick(screen->devLogButton(), Qt::LeftButton);
    auto* dialog = screen->findChild<QDialog*>("devLogDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Dev Log");
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>("devLogText")->toPlainText(),
              "Brightwick v1.0.0\nLog viewer placeholder.");
    EXPECT_TRUE(dialog->findChild<QPlainTextEdit*>("devLogText")->isReadOnly());
    QPointer<QDialog> guard(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>("devLogClose"), Qt::LeftButton);
    EXPECT_TRUE(!guard || !guard->isVisible());
}

TEST_F(DashboardScreenTest, GridHasFourColumnsAboveSixHundredPixelsAndTwoUpToIt)
{
    DashboardScreen* screen = showScreen(1400);
    auto* grid = screen->findChild<QWidget*>("dashboardStatGrid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(screen->statColumns(), 4);
    // With four columns the first and the last card stand side by side and share a y position;
    // with two, the last card falls to the second row.
    const auto sameRow = [&] {
        return screen->statCard(Figure::todaysJobs)->y() == screen->statCard(Figure::overdue)->y();
    };
    EXPECT_TRUE(sameRow());
    navigator.resize(500, 900);
    // Resizing the navigator reaches the grid through the layouts, and this lets their pending
    // events run before the columns are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->statColumns(), 2);
    EXPECT_FALSE(sameRow());
    // The grid itself is resized here, because the screen's margins would hide the exact limit if
    // only the window were set. The steps 600, 601, 600 cross the limit in both directions, and
    // the column count must follow at once, without events being processed.
    for (const auto& [width, columns] : {std::pair{600, 2}, {601, 4}, {600, 2}}) {
        SCOPED_TRACE(width);
        grid->resize(width, grid->height());
        EXPECT_EQ(screen->statColumns(), columns);
    }
}

TEST_F(DashboardScreenTest, AFigureTooWideForItsCardIsDrawnSmallerNeverCut)
{
    const Client ada = addClient("Ada", ClientStatus::active);
    addInvoice(ada.id, 896123.45, now.addDays(10), InvoiceStatus::sent);
    DashboardScreen* screen = showScreen(620); // four narrow columns
    StatCard* card = screen->statCard(Figure::outstanding);
    ASSERT_EQ(card->value(), formatMoney(896123.45));
    // A card this wide has room for the whole amount, so its font gives the normal size that the
    // narrower widths are compared with. The comparison is in pixels; a font set in points would
    // report -1.
    card->resize(2000, card->height());
    const int fullSize = card->valueFont().pixelSize();
    for (const int width : {400, 150, 120, 90}) {
        SCOPED_TRACE(width);
        card->resize(width, card->height());
        // The room for the figure is the card's width less its padding on both sides. The text
        // measured in the card's chosen font must fit in that, so the test fails if the padding is
        // changed in the card alone.
        const int available = card->rect().marginsRemoved(metrics::cardPadding.px()).width();
        const QFont font = card->valueFont();
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(card->value()), available);
        EXPECT_LE(font.pixelSize(), fullSize);
    }
    EXPECT_LT(card->valueFont().pixelSize(), fullSize); // 90 pixels: smaller, and whole
}

// Covers both ways in: a mouse click, and Return on a card that has the focus.
TEST_F(DashboardScreenTest, FigureCardsAreButtonsReachedByTheKeyboard)
{
    DashboardScreen* screen = showScreen();
    QSignalSpy opened(screen, &DashboardScreen::figureActivated);
    QTest::mouseClick(screen->statCard(Figure::overdue), Qt::LeftButton);
    screen->statCard(Figure::todaysJobs)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->statCard(Figure::todaysJobs), Qt::Key_Return);
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened.at(0).at(0).value<Figure>(), Figure::overdue);
    EXPECT_EQ(opened.at(1).at(0).value<Figure>(), Figure::todaysJobs);
    // The signal carries the moment as well as the figure, taken from the screen's own clock, so
    // whoever opens the list can judge "today" or "overdue" by the same time.
    EXPECT_EQ(opened.at(1).at(1).value<DateTime>(), now);

    // Tab goes from the "Dev Log" button through the four cards to the quick actions.
    QWidget* next = screen->devLogButton();
    QStringList order;
    for (int i = 0; i < 8; ++i) {
        next = next->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus || !next->isVisible())
            next = next->nextInFocusChain();
        order << next->objectName();
    }
    EXPECT_EQ(order, QStringList({"todaysJobsCard", "activeClientsCard", "outstandingCard", "overdueCard",
                                  "addClientAction", "scheduleJobAction", "createInvoiceAction", "addPropertyAction"}));
}

TEST_F(DashboardScreenTest, RebuildsAtTheNextLocalMidnight)
{
    const Client ada = addClient("Ada");
    // Set before the screen is shown, because the first wait is worked out from the clock at that
    // time: from 23:59 to midnight is 60,000 ms, which the test splits into 59,999 and 1.
    now = DateTime::fromLocal(2025, 3, 15, 23, 59);
    addJob(ada.id, DateTime::fromLocal(2025, 3, 16, 10));
    DashboardScreen* screen = showScreen();
    EXPECT_EQ(screen->statCard(Figure::todaysJobs)->value(), "0");
    ASSERT_NE(screen->midnightTimer(), nullptr);
    EXPECT_TRUE(screen->midnightTimer()->isActive());

    // The clock moves first so that it already reads the new day when the timer fires. The figure
    // must still be "0" after 59,999 ms: changing the clock alone rebuilds nothing.
    now = DateTime::fromLocal(2025, 3, 16);
    timers.advance(59'999ms); // not yet
    EXPECT_EQ(screen->statCard(Figure::todaysJobs)->value(), "0");
    timers.advance(1ms); // midnight
    EXPECT_EQ(screen->statCard(Figure::todaysJobs)->value(), "1");
    EXPECT_EQ(screen->times().today, DateTime::fromLocal(2025, 3, 16));
    EXPECT_TRUE(screen->midnightTimer()->isActive()); // armed again for the next midnight

    // A timer that fires early (the clock still says 23:00) rebuilds and waits for the hour that is left.
    now = DateTime::fromLocal(2025, 3, 16, 23, 0);
    // The last rebuild was at midnight, so the timer was armed for 24 hours. When it fires the
    // clock says 23:00 on the same day, the count stays at 1, and the new wait is one hour, which
    // the last step uses up.
    timers.advance(std::chrono::hours(24));
    EXPECT_EQ(screen->statCard(Figure::todaysJobs)->value(), "1");
    EXPECT_TRUE(screen->midnightTimer()->isActive());
    now = DateTime::fromLocal(2025, 3, 17);
    timers.advance(std::chrono::hours(1));
    EXPECT_EQ(screen->statCard(Figure::todaysJobs)->value(), "0");
}

// On the day the clocks spring forward (23 hours in New York) the next day's midnight job is not one of
// today's; within a day the upcoming list runs by the start of each job's window, not by the stored time
// (a booked job stores the moment it was booked).
TEST_F(DashboardScreenTest, TodayIsACalendarDayAndUpcomingJobsRunByTheirStart)
{
    const Client ada = addClient("Ada");
    now = DateTime::fromLocal(2025, 3, 9, 8);
    JobListNotifier& jobs = providers.jobListProvider();
    jobs.add(ada.id, "p1", DateTime::fromLocal(2025, 3, 10), "08:00-09:00", ServiceType::standardClean, 1.0);
    jobs.add(ada.id, "p1", DateTime::fromLocal(2025, 3, 9, 13), "10:00-12:00", ServiceType::standardClean, 2.0);
    jobs.add(ada.id, "p1", DateTime::fromLocal(2025, 3, 9, 9), "15:00-16:00", ServiceType::standardClean, 1.0);
    DashboardScreen* screen = showScreen();
    EXPECT_EQ(screen->statCard(Figure::todaysJobs)->value(), "2");
    // Sorted by stored time, the 15:00 window (stored 09:00) would come before the 10:00 one
    // (stored 13:00). The jobs are also added with the latest day first, so the order they were
    // added in cannot give this result either.
    EXPECT_EQ(upcoming(screen, UpcomingJobModel::SubtitleRole),
              QStringList({"Mar 9, 2025 at 10:00-12:00", "Mar 9, 2025 at 15:00-16:00", "Mar 10, 2025 at 08:00-09:00"}));
}

// A timer sleeps with the machine: after a night with the laptop closed the midnight timer is still due,
// but a look at the wall clock within a minute of waking moves the dashboard to the new day.
TEST_F(DashboardScreenTest, AfterANightAsleepTheWallClockMovesTheDayOn)
{
    const Client ada = addClient("Ada");
    now = DateTime::fromLocal(2025, 3, 15, 22, 0);
    addJob(ada.id, DateTime::fromLocal(2025, 3, 16, 10));
    DashboardScreen* screen = showScreen();
    EXPECT_EQ(screen->statCard(Figure::todaysJobs)->value(), "0");

    now = DateTime::fromLocal(2025, 3, 16, 8, 0); // woken up; the timers slept through the night
    // Only one check interval passes, while the midnight timer was armed for two hours. The move
    // to the 16th therefore comes from comparing the clock's day, not from that timer, which must
    // be running again afterwards.
    timers.advance(DayWatch::kCheckInterval);
    EXPECT_EQ(screen->statCard(Figure::todaysJobs)->value(), "1");
    EXPECT_EQ(screen->times().today, DateTime::fromLocal(2025, 3, 16));
    EXPECT_TRUE(screen->midnightTimer()->isActive());
}

// The shell: each figure card opens its destination, narrowed to what the figure counts.
struct ShellWindow {
    ShellWindow() : container(temp.store()), app(container, window)
    {
        TimerSource::install(&window, &timers);
        window.resize(1200, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    AppShell& shell() { return *app.shell(); }
    // Null while another destination is showing, because the cast is made on the current screen.
    // Tests go back to the dashboard index before they call it again.
    DashboardScreen* dashboard() { return qobject_cast<DashboardScreen*>(shell().currentScreen()); }

    test::TempStore temp;
    ProviderContainer container;
    test::ManualTimerSource timers;
    QWidget window;
    BrightwickApp app;
};

// One set of records serves all four cards: each destination must show the rows its card counted,
// and the full list once the filter is lifted. The window is open before the records are added, so
// the figures have to follow the store as it changes.
TEST(DashboardShellTest, FigureCardsOpenTheListsBehindThem)
{
    applyTallowTheme(buildTallowTheme(ThemeState{}));
    ShellWindow w;
    ProviderContainer& c = w.container;
    const Client ada = c.clientListProvider().add("Ada", "Lovelace", "ada@example.com", "555", {});
    c.clientListProvider().updateClient(ada.copyWith({.status = ClientStatus::active}));
    c.clientListProvider().add("Bob", "Lead", "bob@example.com", "555", {});
    // The shell's dashboard runs on the system clock: the records are placed around it.
    const DateTime today = DateTime::now().dateOnly();
    const Job todays = c.jobListProvider().add(ada.id, "p", today, "09:00", ServiceType::deepClean, 2);
    const Job cancelled = c.jobListProvider().add(ada.id, "p", today, "10:00", ServiceType::deepClean, 2);
    c.jobListProvider().updateStatus(cancelled.id, JobStatus::cancelled);
    c.jobListProvider().add(ada.id, "p", today.addDays(2), "09:00", ServiceType::deepClean, 2);
    // This invoice stays a draft and is overdue by its date alone. Of the other two, one is due in
    // ten days and one is paid in full, so the overdue figure is 1 out of 3.
    const Invoice late = c.invoiceListProvider().add(ada.id, today.addDays(-10), {}, 10, 0, 10);
    c.invoiceListProvider().add(ada.id, today.addDays(10), {}, 20, 0, 20);
    const Invoice paid = c.invoiceListProvider().add(ada.id, today.addDays(-10), {}, 30, 0, 30);
    c.invoiceListProvider().addPayment(paid.id, NewPayment{.amount = 30, .receivedAt = today});
    ASSERT_NE(w.dashboard(), nullptr);
    EXPECT_EQ(w.dashboard()->statCard(Figure::todaysJobs)->value(), "1");
    EXPECT_EQ(w.dashboard()->statCard(Figure::overdue)->value(), "1");

    // "Today's Jobs": the jobs destination with today's jobs as counted, and a chip that ends the filter.
    QTest::mouseClick(w.dashboard()->statCard(Figure::todaysJobs), Qt::LeftButton);
    EXPECT_EQ(w.shell().currentIndex(), AppShell::jobs);
    auto* jobs = qobject_cast<JobsScreen*>(w.shell().currentScreen());
    ASSERT_NE(jobs, nullptr);
    EXPECT_TRUE(jobs->showsTodaysJobs());
    ASSERT_EQ(jobs->model()->rowCount(), 1);
    EXPECT_EQ(jobs->model()->jobAt(0)->id, todays.id);
    ASSERT_NE(jobs->todayChip(), nullptr);
    EXPECT_TRUE(jobs->todayChip()->isVisible());
    // Only the start of the text is compared, since the test runs on the real date and leaves the
    // rest open.
    EXPECT_TRUE(jobs->todayChip()->text().startsWith("Today's jobs: "));
    QTest::mouseClick(jobs->todayChip(), Qt::LeftButton);
    EXPECT_FALSE(jobs->showsTodaysJobs());
    EXPECT_FALSE(jobs->todayChip()->isVisible());
    // With the filter off, the cancelled job and the one two days ahead are listed beside today's,
    // which makes three.
    EXPECT_EQ(jobs->model()->rowCount(), 3);

    // "Active Clients": the clients narrowed to the active ones.
    w.shell().setCurrentIndex(AppShell::dashboard);
    QTest::mouseClick(w.dashboard()->statCard(Figure::activeClients), Qt::LeftButton);
    EXPECT_EQ(w.shell().currentIndex(), AppShell::clients);
    auto* clients = qobject_cast<ClientsScreen*>(w.shell().currentScreen());
    ASSERT_NE(clients, nullptr);
    EXPECT_EQ(clients->statusFilter(), ClientStatus::active);

    // "Outstanding": every invoice.
    w.shell().setCurrentIndex(AppShell::dashboard);
    QTest::mouseClick(w.dashboard()->statCard(Figure::outstanding), Qt::LeftButton);
    EXPECT_EQ(w.shell().currentIndex(), AppShell::invoices);
    auto* invoices = qobject_cast<InvoicesScreen*>(w.shell().currentScreen());
    ASSERT_NE(invoices, nullptr);
    EXPECT_FALSE(invoices->showsOverdueInvoices());
    EXPECT_EQ(invoices->model()->rowCount(), 3);

    // "Overdue" (from the keyboard): the invoices past due and unpaid, whatever their stored status;
    // "All" in the filter menu lists every invoice again.
    w.shell().setCurrentIndex(AppShell::dashboard);
    w.dashboard()->statCard(Figure::overdue)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.dashboard()->statCard(Figure::overdue), Qt::Key_Space);
    // Fetched again from the shell after the navigation, so the checks apply to the screen now
    // showing and not to a pointer kept from the step before.
    invoices = qobject_cast<InvoicesScreen*>(w.shell().currentScreen());
    ASSERT_NE(invoices, nullptr);
    EXPECT_TRUE(invoices->showsOverdueInvoices());
    ASSERT_EQ(invoices->model()->rowCount(), 1);
    EXPECT_EQ(invoices->model()->invoiceAt(0)->id, late.id);
    EXPECT_TRUE(invoices->overdueChip()->isVisible());
    QTest::mouseClick(invoices->filterButton(), Qt::LeftButton);
    auto* menu = invoices->findChild<ValueMenu*>("invoicesFilterMenu");
    ASSERT_NE(menu, nullptr);
    // Triggering the action directly runs the choice but does not close the popup as a click on
    // the entry would, so the menu is closed by hand.
    menu->findChild<QAction*>("valueMenuEntry_all")->trigger();
    menu->close();
    EXPECT_FALSE(invoices->showsOverdueInvoices());
    EXPECT_FALSE(invoices->overdueChip()->isVisible());
    EXPECT_EQ(invoices->model()->rowCount(), 3);
}

TEST(DashboardShellTest, EveryDestinationShowsItsOwnScreen)
{
    applyTallowTheme(buildTallowTheme(ThemeState{}));
    ShellWindow w;
    // The names stand in the order of the shell's destination indexes. A new destination needs its
    // name at the same place here, because the loop runs to kDestinationCount and indexes this
    // array with it.
    const char* const screens[] = {"DashboardScreen",  "BookingScreen",  "ClientsScreen",
                                   "JobsScreen",       "CalendarScreen", "CleanersScreen",
                                   "PropertiesScreen", "InvoicesScreen", "SettingsScreen"};
    for (int index = 0; index < AppShell::kDestinationCount; ++index) {
        SCOPED_TRACE(index);
        w.shell().setCurrentIndex(index);
        // The class name comes from Qt's meta-object and includes the namespace. A screen class
        // without Q_OBJECT would report the name of its base class and fail here.
        EXPECT_EQ(QString::fromLatin1(w.shell().currentScreen()->metaObject()->className()),
                  QStringLiteral("brightwick::") + screens[index]);
    }
}

} // namespace
} // namespace brightwick
