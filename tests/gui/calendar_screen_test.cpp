// The calendar over a real store: today on first display, the dots by status, day matching around the
// daylight-saving change and across zones, the three layouts, paging and the reachable range, the keys,
// "Go to today", the day's cards, and a job rescheduled on its detail page moving at once.
#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "support/manual_timer_gui.h"
#include "support/temp_store.h"
#include "ui/screens/calendar_screen.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/choice_controls.h"
#include "ui/widgets/day_watch.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/picker_dialogs.h"

namespace brightwick {
namespace {

// "Now" for every test: Wednesday, March 5, 2025, 10:00 in New York; March 9 is the spring-forward day.
const DateTime kNow = DateTime::fromLocal(2025, 3, 5, 10);

// Fixture for the calendar tests: a temporary store with one client and one property, providers
// over it, and a shown navigator that holds the screen. A test adds its jobs, calls open(), then
// drives the widgets with real clicks and keys. The helpers below read results back from the two
// models, and they need open() first, because screen is null until then.
class CalendarScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyTallowTheme(buildTallowTheme(ThemeState{}));
        client = providers.clientListProvider().add("Ada", "Lovelace", "ada@example.com", "555-0100",
                                                    ClientType::residential);
        property = providers.propertyListProvider().add(client.id, "Home", "1 Elm St", "Portland", "ME", "04101",
                                                        PropertyType::house);
        navigator.resize(700, 1000);
        navigator.show();
        // Clicks, focus and grabbed pixels need a window that is really on screen. A fatal failure
        // here also stops the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    }

    // Adds a job for the fixture's client and property. The provider's add takes no status, so any
    // other status is set by a second call, and the job returned is the one from that update. The
    // hour in date and the time text are independent: a job dated 15:00 still reads 09:00-11:00
    // unless a text is passed.
    Job addJob(const DateTime& date, JobStatus status = JobStatus::scheduled, const QString& time = "09:00-11:00")
    {
        Job job = providers.jobListProvider().add(client.id, property.id, date, time, ServiceType::deepClean, 2.0);
        if (status != JobStatus::scheduled)
            job = providers.jobListProvider().updateStatus(job.id, status);
        return job;
    }
    CalendarScreen* open()
    {
        // The clock always answers kNow, so today is March 5, 2025 whatever day the tests run on.
        screen = new CalendarScreen(providers, navigator, {.clock = [] { return kNow; }});
        navigator.setRoot(screen);
        // Lets posted layout and show events run, so that cell and card rectangles are final
        // before a test clicks at their centres.
        QCoreApplication::processEvents();
        return screen;
    }
    CalendarDayModel* days() const { return screen->calendar()->model(); }
    // Ids in row order, so comparing with an expected list checks the order of the cards as well
    // as which jobs are there.
    QStringList dayJobIds() const
    {
        QStringList ids;
        for (int row = 0; row < screen->dayModel()->rowCount(); ++row)
            ids << screen->dayModel()->jobAt(row)->id;
        return ids;
    }
    // The model hands the dots over as a list of integers, one for each dot, from left to right;
    // each is turned back into its ColorRole. A day without jobs gives an empty list.
    QList<ColorRole> dotsOf(QDate day) const
    {
        QList<ColorRole> out;
        for (const QVariant& dot : days()->data(days()->indexOf(day), CalendarDayModel::DotsRole).toList())
            out << static_cast<ColorRole>(dot.toInt());
        return out;
    }
    // Clicks the middle of a day's cell. The day must be on the page now shown, so page there
    // first. The assertion ends only this helper, not the calling test, which goes on with the
    // selection unchanged. The click goes to the viewport because visualRect() is in viewport
    // coordinates.
    void clickDay(QDate day)
    {
        CalendarGrid* grid = screen->calendar()->grid();
        const QModelIndex index = days()->indexOf(day);
        ASSERT_TRUE(index.isValid()) << day.toString(Qt::ISODate).toStdString();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
    // Gives the grid the focus before each key, since an earlier click on a button or segment may
    // have moved it elsewhere.
    void key(int k)
    {
        screen->calendar()->grid()->setFocus();
        QTest::keyClick(screen->calendar()->grid(), static_cast<Qt::Key>(k));
    }
    // True only when the stack exists and its empty page is the current one; a missing stack
    // counts as false.
    bool showsNoJobs() const
    {
        auto* stack = screen->findChild<QStackedWidget*>("calendarDayStack");
        return stack && stack->currentWidget()->objectName() == "calendarNoJobs";
    }

    // Member order matters, because members are destroyed in reverse. The store must be there
    // before the providers built on it and go after them, and the navigator with its screens must
    // go before the providers they use.
    test::TempStore temp;
    ProviderContainer providers{temp.store()};
    test::ManualTimerSource timers; // outlives the navigator's screens, whose timers may come from it
    Navigator navigator;
    // The screen last opened, kept for the helpers; the navigator holds it as its root.
    CalendarScreen* screen = nullptr;
    Client client;
    Property property;
};

// The second job, on March 6, is there to show that the list is filtered by day: the count and the
// ids must leave it out.
TEST_F(CalendarScreenTest, FirstDisplayHighlightsAndSelectsTodayWithItsJobs)
{
    const Job today = addJob(DateTime::fromLocal(2025, 3, 5, 9));
    addJob(DateTime::fromLocal(2025, 3, 6, 9));
    open();

    EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 5));
    EXPECT_EQ(screen->calendar()->title(), "March 2025");
    const QModelIndex todayIndex = days()->indexOf(QDate(2025, 3, 5));
    EXPECT_TRUE(days()->data(todayIndex, CalendarDayModel::TodayRole).toBool());
    EXPECT_TRUE(days()->data(todayIndex, CalendarDayModel::SelectedRole).toBool());
    // The keyboard's position starts on today too, so the first arrow key moves from there.
    EXPECT_EQ(screen->calendar()->grid()->currentIndex(), todayIndex);
    EXPECT_EQ(screen->dayTitle(), "March 5, 2025");
    EXPECT_EQ(screen->dayCountText(), "1 job");
    EXPECT_EQ(dayJobIds(), QStringList{today.id});

    // The card's three lines and its chip's status.
    const QModelIndex card = screen->dayModel()->index(0);
    EXPECT_EQ(card.data(Qt::DisplayRole).toString(), "Ada Lovelace");
    EXPECT_EQ(card.data(DayJobListModel::SubtitleRole).toString(), "Deep Clean | 09:00-11:00");
    EXPECT_EQ(card.data(DayJobListModel::PropertyRole).toString(), "Home");
    EXPECT_EQ(card.data(Qt::AccessibleTextRole).toString(), "Ada Lovelace, Deep Clean | 09:00-11:00, Home, Scheduled");

    // Tapping the card opens the job's page.
    QTest::mouseClick(screen->dayList()->viewport(), Qt::LeftButton, {}, screen->dayList()->visualRect(card).center());
    // The root screen is not counted, so one page opened above the calendar gives a depth of 1.
    ASSERT_EQ(navigator.depth(), 1);
    auto* detail = qobject_cast<JobDetailScreen*>(navigator.top()->content());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->jobId(), today.id);
}

TEST_F(CalendarScreenTest, DotsShowTheFirstThreeJobsInListOrderInTheirStatusColours)
{
    const QDate busy(2025, 3, 12);
    const JobStatus statuses[] = {JobStatus::completed, JobStatus::cancelled, JobStatus::inProgress,
                                  JobStatus::scheduled, JobStatus::noShow};
    // Hours 8 to 12 put the jobs in list order in the same sequence as the statuses array. The
    // first three give the dots, while the scheduled and no-show jobs raise only the count to 5.
    for (int i = 0; i < 5; ++i)
        addJob(DateTime::fromLocal(2025, 3, 12, 8 + i), statuses[i]);
    // A follow-up shares the warning colour with a job in progress, so this lone dot is expected
    // to be warning as well.
    addJob(DateTime::fromLocal(2025, 3, 13, 9), JobStatus::requiresFollowup);
    open();

    EXPECT_EQ(dotsOf(busy), (QList<ColorRole>{ColorRole::success, ColorRole::danger, ColorRole::warning}));
    EXPECT_EQ(days()->data(days()->indexOf(busy), CalendarDayModel::CountRole).toInt(), 5);
    EXPECT_EQ(dotsOf(QDate(2025, 3, 13)), QList<ColorRole>{ColorRole::warning});
    EXPECT_TRUE(dotsOf(QDate(2025, 3, 14)).isEmpty());

    // The delegate paints them: the middle of each dot has the dot's colour.
    CalendarGrid* grid = screen->calendar()->grid();
    // The grabbed image is in device pixels while the dot rectangles are in logical ones, so each
    // centre is multiplied by the ratio before it is read. At a ratio of 2, a centre at (10, 20)
    // is pixel (20, 40).
    const QImage image = grid->viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QList<QRect> rects = CalendarDayDelegate::dotRects(grid->visualRect(days()->indexOf(busy)), 3);
    const TallowThemeExtension colors = currentTallowColors();
    const ColorRole expected[] = {ColorRole::success, ColorRole::danger, ColorRole::warning};
    for (int i = 0; i < 3; ++i) {
        const QColor painted = image.pixelColor((rects[i].center() * ratio));
        const QColor wanted = kitColor(iconOnSurface(colors, expected[i]));
        // The differences of the three channels are added up and may reach 12, which leaves room
        // for rounding and smoothing: 4 off in each channel still passes, another status colour
        // does not.
        EXPECT_LE(std::abs(painted.red() - wanted.red()) + std::abs(painted.green() - wanted.green()) +
                      std::abs(painted.blue() - wanted.blue()),
                  12)
            << "dot " << i;
    }

    clickDay(busy);
    EXPECT_EQ(screen->dayCountText(), "5 jobs");
    EXPECT_EQ(screen->dayModel()->rowCount(), 5);
    clickDay(QDate(2025, 3, 14));
    EXPECT_EQ(screen->dayCountText(), "0 jobs");
    EXPECT_TRUE(showsNoJobs());

    // A status change recolours the dot at once.
    providers.jobListProvider().updateStatus(providers.jobListProvider().state().back()->id, JobStatus::completed);
    // The job updated is the last in the list because March 13 is the latest date used. Its dot
    // turns from warning to success although March 14 is the selected day, so the dots follow the
    // jobs and not the selection.
    EXPECT_EQ(dotsOf(QDate(2025, 3, 13)), QList<ColorRole>{ColorRole::success});
}

// March 9 has only 23 hours in New York. A day counted as 24 hours from its midnight would run to
// 01:00 on March 10 and take in the midnight job, so the jobs sit close to both ends of that day.
TEST_F(CalendarScreenTest, DaysMatchByDateFieldsAroundTheClockChangeAndAcrossZones)
{
    const Job lateSaturday = addJob(DateTime::fromLocal(2025, 3, 8, 23, 30));
    // 02:30 does not exist on this date, as clocks go from 02:00 to 03:00. The job must still
    // count for March 9.
    const Job inTheGap = addJob(DateTime::fromLocal(2025, 3, 9, 2, 30));
    const Job lateSunday = addJob(DateTime::fromLocal(2025, 3, 9, 23, 30));
    const Job midnight = addJob(DateTime::fromLocal(2025, 3, 10, 0, 0));
    // An instant from another device: 02:30Z on March 10 is 22:30 of March 9 in New York, but the value
    // carries UTC, so its day is March 10.
    Job fromUtc = addJob(DateTime::fromLocal(2025, 3, 1));
    fromUtc.scheduledDate = *DateTime::parse(std::string_view("2025-03-10T02:30:00Z"));
    // The update goes straight to the service, past the list provider, so the list has to be
    // refreshed before the screen reads it.
    providers.jobServiceProvider().update(fromUtc);
    providers.jobListProvider().refresh();
    open();

    clickDay(QDate(2025, 3, 8));
    EXPECT_EQ(dayJobIds(), QStringList{lateSaturday.id});
    clickDay(QDate(2025, 3, 9));
    EXPECT_EQ(dayJobIds(), (QStringList{inTheGap.id, lateSunday.id}));
    EXPECT_EQ(screen->dayCountText(), "2 jobs");
    clickDay(QDate(2025, 3, 10));
    // In UTC the first job is at 02:30 and local midnight is at 04:00, so the job from the other
    // zone comes first although its own clock shows the later time.
    EXPECT_EQ(dayJobIds(), (QStringList{fromUtc.id, midnight.id})); // in job-list order (by instant)
    // The job was first added on March 1; no dot may stay behind there.
    EXPECT_TRUE(dotsOf(QDate(2025, 3, 1)).isEmpty());
}

TEST_F(CalendarScreenTest, ThreeLayoutsPagingKeepsTheSelection)
{
    const Job nextWeek = addJob(DateTime::fromLocal(2025, 3, 11, 9));
    open();
    // Weeks start on Sunday, so the page runs from February 23 to April 5, which takes six rows.
    EXPECT_EQ(days()->rowCount(), 6); // March 2025 starts on a Saturday
    EXPECT_EQ(days()->firstShownDay(), QDate(2025, 2, 23));

    auto* layout = screen->calendar()->layoutControl();
    QTest::mouseClick(layout->segment(1), Qt::LeftButton);
    EXPECT_EQ(screen->calendar()->calendarLayout(), CalendarLayout::twoWeeks);
    EXPECT_EQ(days()->rowCount(), 2);
    // The shorter layouts start at the week of the selected day: March 5 lies in the week of March
    // 2, and two weeks reach to March 15, so the job on the 11th still shows its dot.
    EXPECT_EQ(days()->firstShownDay(), QDate(2025, 3, 2));
    EXPECT_EQ(dotsOf(QDate(2025, 3, 11)).size(), 1);

    QTest::mouseClick(layout->segment(2), Qt::LeftButton);
    EXPECT_EQ(days()->rowCount(), 1);
    EXPECT_EQ(days()->firstShownDay(), QDate(2025, 3, 2));
    EXPECT_EQ(days()->lastShownDay(), QDate(2025, 3, 8));
    // The grid shrinks to exactly one row of cells instead of leaving empty space below the week.
    EXPECT_EQ(screen->calendar()->grid()->height(), CalendarDayDelegate::cellHeight());

    // The next week: the page moves, the selected day and its list stay.
    QTest::mouseClick(screen->calendar()->nextButton(), Qt::LeftButton);
    EXPECT_EQ(days()->firstShownDay(), QDate(2025, 3, 9));
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 5));
    EXPECT_EQ(screen->dayTitle(), "March 5, 2025");
    clickDay(QDate(2025, 3, 11));
    EXPECT_EQ(dayJobIds(), QStringList{nextWeek.id});

    QTest::mouseClick(layout->segment(0), Qt::LeftButton);
    EXPECT_EQ(days()->rowCount(), 6);
    EXPECT_EQ(screen->calendar()->title(), "March 2025");
}

TEST_F(CalendarScreenTest, KeysMoveTheSelectionAndPageTheView)
{
    const Job sixth = addJob(DateTime::fromLocal(2025, 3, 6, 9));
    open();
    key(Qt::Key_Right);
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 6));
    EXPECT_EQ(dayJobIds(), QStringList{sixth.id});
    // Each Down adds a week: March 6 plus 28 days is April 3.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 4, 3)); // the page followed into April
    EXPECT_EQ(screen->calendar()->title(), "April 2025");
    // Up goes back from April 3 to March 27, and Left to the 26th.
    key(Qt::Key_Up);
    key(Qt::Key_Left);
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 26));
    EXPECT_EQ(screen->calendar()->title(), "March 2025"); // the page followed back

    key(Qt::Key_PageDown);
    EXPECT_EQ(screen->calendar()->title(), "April 2025");
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 26)); // paging leaves the selection
    key(Qt::Key_PageUp);
    key(Qt::Key_PageUp);
    EXPECT_EQ(screen->calendar()->title(), "February 2025");
    key(Qt::Key_Return); // selects the keyboard's day on this page
    EXPECT_EQ(screen->selectedDay().month(), 2);
}

TEST_F(CalendarScreenTest, DaysBeyondAYearEitherSideCannotBeReached)
{
    open();
    CalendarView* calendar = screen->calendar();
    int pages = 0;
    // page() returns false once there is no further page in that direction, which ends the loop
    // and makes the count the number of pages really turned.
    while (calendar->page(1))
        ++pages;
    EXPECT_EQ(pages, 12); // March 2026 holds the last day, March 5, 2026
    EXPECT_EQ(calendar->title(), "March 2026");
    EXPECT_FALSE(calendar->nextButton()->isEnabled());
    EXPECT_TRUE(days()->inRange(QDate(2026, 3, 5)));
    // March 6 is on the page, since the whole month is drawn, but it lies one day past the range.
    // A cell can therefore be visible and still not selectable.
    EXPECT_FALSE(days()->data(days()->indexOf(QDate(2026, 3, 6)), CalendarDayModel::InRangeRole).toBool());
    // A click on a day out of range is ignored, so the selection is still the one from opening.
    clickDay(QDate(2026, 3, 20));
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 5));
    clickDay(QDate(2026, 3, 5));
    EXPECT_EQ(screen->selectedDay(), QDate(2026, 3, 5));
    key(Qt::Key_Right); // the day after the last one: nothing moves
    EXPECT_EQ(screen->selectedDay(), QDate(2026, 3, 5));

    pages = 0;
    while (calendar->page(-1))
        ++pages;
    // From March 2026 back to March 2024, twelve months on each side of the current one.
    EXPECT_EQ(pages, 24);
    EXPECT_EQ(calendar->title(), "March 2024");
    EXPECT_FALSE(days()->inRange(QDate(2024, 3, 4)));
    EXPECT_TRUE(days()->inRange(QDate(2024, 3, 5)));
    EXPECT_FALSE(calendar->previousButton()->isEnabled());
}

TEST_F(CalendarScreenTest, GoToTodayReturnsToTheCurrentMonthAndSelectsToday)
{
    const Job today = addJob(DateTime::fromLocal(2025, 3, 5, 15));
    open();
    // Two pages on from March is May, which puts May 20 on the page for the click below.
    screen->calendar()->page(1);
    screen->calendar()->page(1);
    clickDay(QDate(2025, 5, 20));
    EXPECT_EQ(screen->dayCountText(), "0 jobs");

    EXPECT_EQ(screen->todayButton()->toolTip(), "Go to today");
    QTest::mouseClick(screen->todayButton(), Qt::LeftButton);
    EXPECT_EQ(screen->calendar()->title(), "March 2025");
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 5));
    EXPECT_EQ(screen->focusedDay(), QDate(2025, 3, 5));
    EXPECT_EQ(dayJobIds(), QStringList{today.id});
}

TEST_F(CalendarScreenTest, DeletedClientAndPropertyShowUnknownClientAndNoThirdLine)
{
    addJob(DateTime::fromLocal(2025, 3, 5, 9));
    open();
    // Both are removed while the screen is open, so the card has to pick up the change by itself.
    // The job outlives them: its row must still be there, as a missing row would give an empty
    // name instead of the fallback.
    providers.propertyListProvider().remove(property.id);
    providers.clientListProvider().remove(client.id);
    const QModelIndex card = screen->dayModel()->index(0);
    EXPECT_EQ(card.data(Qt::DisplayRole).toString(), "Unknown Client");
    EXPECT_TRUE(card.data(DayJobListModel::PropertyRole).toString().isEmpty());
}

TEST_F(CalendarScreenTest, ARescheduledJobMovesInTheCalendarAtOnce)
{
    // The length of two and a half hours differs from the default text, so the new time shows
    // whether the length is kept: 13:15 plus 2:30 gives 15:45.
    Job job = addJob(DateTime::fromLocal(2025, 3, 5, 9), JobStatus::scheduled, "09:00-11:30");
    providers.jobListProvider().assignCleaner(job.id, "cleaner-1");
    // Read again after the assignment, so that the later comparisons use the job with its cleaner
    // and its current timestamps.
    job = *providers.jobServiceProvider().getById(job.id);
    open();
    QTest::mouseClick(screen->dayList()->viewport(), Qt::LeftButton, {},
                      screen->dayList()->visualRect(screen->dayModel()->index(0)).center());
    ASSERT_EQ(navigator.depth(), 1);
    QWidget* detail = navigator.top()->content();
    auto* reschedule = detail->findChild<QPushButton*>("rescheduleButton");
    ASSERT_NE(reschedule, nullptr);
    QTest::mouseClick(reschedule, Qt::LeftButton);

    // The click returns while the dialog is still open, so the test can find it under the
    // navigator and operate it. Accepting the date brings up the time picker in the same way.
    auto* datePicker = navigator.findChild<DatePickerDialog*>();
    ASSERT_NE(datePicker, nullptr);
    datePicker->calendar()->setSelectedDate(QDate(2025, 3, 12));
    QTest::mouseClick(datePicker->okButton(), Qt::LeftButton);
    auto* timePicker = navigator.findChild<TimePickerDialog*>();
    ASSERT_NE(timePicker, nullptr);
    EXPECT_EQ(timePicker->timeEdit()->time(), QTime(9, 0)); // starts from the job's own start
    timePicker->timeEdit()->setTime(QTime(13, 15));
    QTest::mouseClick(timePicker->okButton(), Qt::LeftButton);

    const Job moved = *providers.jobServiceProvider().getById(job.id);
    EXPECT_EQ(moved.scheduledDate, DateTime::fromLocal(2025, 3, 12, 13, 15));
    EXPECT_EQ(moved.scheduledTime, "13:15-15:45");
    EXPECT_EQ(moved.assignedCleanerIds, job.assignedCleanerIds);
    EXPECT_EQ(moved.status, JobStatus::assigned);
    EXPECT_EQ(moved.jobNumber, job.jobNumber);
    EXPECT_EQ(moved.createdAt, job.createdAt);
    // Not strictly greater, because both updates can fall within the same tick of the clock.
    EXPECT_GE(moved.updatedAt, job.updatedAt);

    // The calendar below the page already shows the move.
    EXPECT_EQ(screen->dayCountText(), "0 jobs");
    EXPECT_TRUE(dotsOf(QDate(2025, 3, 5)).isEmpty());
    EXPECT_EQ(dotsOf(QDate(2025, 3, 12)), QList<ColorRole>{ColorRole::accent});
}

TEST_F(CalendarScreenTest, CancellingThePickersChangesNothing)
{
    const Job job = addJob(DateTime::fromLocal(2025, 3, 5, 9));
    open();
    JobDetailScreen::open(providers, navigator, job.id);
    QWidget* detail = navigator.top()->content();
    QTest::mouseClick(detail->findChild<QPushButton*>("rescheduleButton"), Qt::LeftButton);
    auto* datePicker = navigator.findChild<DatePickerDialog*>();
    ASSERT_NE(datePicker, nullptr);
    datePicker->reject();
    // Runs whatever the rejection queued, so a time picker opened with a delay would be found by
    // the next check.
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator.findChild<TimePickerDialog*>(), nullptr);
    EXPECT_EQ(*providers.jobServiceProvider().getById(job.id), job);
}

// "Today" moves at midnight, and after a night asleep within a minute of waking; a selection that was on
// the old today goes with it.
TEST_F(CalendarScreenTest, TodayMovesAtMidnightAndAfterANightAsleep)
{
    // Installed before the screen is built, so that the timers the screen starts are driven by
    // advance() and not by real time.
    TimerSource::install(&navigator, &timers);
    // The clock lambda holds this variable by reference, so assigning to it changes what the
    // screen takes as the current time.
    DateTime now = DateTime::fromLocal(2025, 3, 5, 23, 59);
    addJob(DateTime::fromLocal(2025, 3, 6, 9));
    screen = new CalendarScreen(providers, navigator, {.clock = [&now] { return now; }}, &navigator);
    navigator.setRoot(screen);
    EXPECT_EQ(screen->calendar()->model()->today(), QDate(2025, 3, 5));
    EXPECT_TRUE(dayJobIds().isEmpty());

    now = DateTime::fromLocal(2025, 3, 6);
    // The clock is set before the timers advance, because the code run by a timer reads the clock
    // to decide which day it is.
    timers.advance(std::chrono::minutes(1)); // midnight
    EXPECT_EQ(screen->calendar()->model()->today(), QDate(2025, 3, 6));
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 6));
    EXPECT_EQ(dayJobIds().size(), 1);

    // Another day chosen, then a night asleep: today moves on waking, the chosen day stays.
    clickDay(QDate(2025, 3, 10));
    now = DateTime::fromLocal(2025, 3, 7, 7, 30);
    // The wall clock jumps by more than a day while the timers move by just one check interval, as
    // after sleep. A timer waiting for the next midnight would not be due yet, so the regular
    // check has to notice the new day.
    timers.advance(DayWatch::kCheckInterval);
    EXPECT_EQ(screen->calendar()->model()->today(), QDate(2025, 3, 7));
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 10));
}

} // namespace
} // namespace brightwick
