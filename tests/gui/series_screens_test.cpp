// Recurring series through the screens: made from the scheduling dialog, and from a visit's page changed
// for that visit only, for this and following visits, skipped and ended; the series page, the client
// page's list of series and the repeat mark of visits in the lists.
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

#include "support/screen_fixture_gui.h"
#include "ui/dialogs/add_job_dialog.h"
#include "ui/dialogs/repeat_fields.h"
#include "ui/screens/add_records.h"
#include "ui/screens/client_detail_screen.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/screens/jobs_screen.h"
#include "ui/screens/series_detail_screen.h"
#include "ui/widgets/choice_controls.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/picker_dialogs.h"
#include "ui/widgets/theme_text.h"

namespace brightwick::test {
namespace {

// Creates weekly series, through the scheduling dialog or straight in the provider, and follows
// their visits, which are ordinary jobs carrying the id of the series. Tests change visits and
// series from their pages, answer the dialogs that appear, then read jobs and series back from the
// providers. Most dates are counted from today, so the expectations are offsets in days and not
// calendar dates. Calls to rollSeriesForward in between check that a moved, skipped or ended visit
// is not made again.
class SeriesScreensTest : public ScreenFixture {
protected:
    // The base set-up comes first because the client and home are added to what it prepares. They
    // fill client and property, which the tests below use.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        addClientAndHome();
    }

    // The visits of the series in the job list, by day.
    std::vector<Job> visitsOf(const QString& seriesId)
    {
        // Holds copies, so a result stays a snapshot: after a visit is moved or deleted, the test
        // can still read its former day and id.
        std::vector<Job> out;
        for (const JobPtr& job : providers.jobListProvider().state())
            if (job->recurringJobId == seriesId)
                out.push_back(*job);
        // Sorting by day gives the positions a meaning: visits[4] is the fifth visit, whatever the
        // order of the job list.
        std::sort(out.begin(), out.end(), [](const Job& a, const Job& b) { return a.scheduledDate < b.scheduledDate; });
        return out;
    }
    // A series without end date or visit limit. Its one weekday is today's, so the start date is
    // itself the first visit. The cleaner "k1" is set to see whether it survives an edit in a
    // dialog that does not show cleaners.
    RecurringSeries weeklyFromToday()
    {
        RecurringSeries s;
        s.clientId = client.id;
        s.propertyId = property.id;
        s.scheduledTime = "10:00-12:00";
        s.rule.weekdays = {today.dayOfWeek()};
        s.startDate = today;
        s.assignedCleanerIds = {"k1"};
        return providers.seriesListProvider().add(s, today);
    }
    // A failed ASSERT leaves this helper only; the calling test goes on and fails at its later
    // checks.
    static void confirm(const QString& title)
    {
        auto* dialog = findDialog<ConfirmDialog>("confirmDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), title);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    }
    // A missing label yields a text no label is expected to have, so the comparison fails with a
    // readable message instead of a crash on a null pointer.
    static QString labelText(QWidget* root, const char* name)
    {
        auto* label = root->findChild<ThemedLabel*>(name);
        return label ? label->text() : QStringLiteral("<absent>");
    }
    QWidget* openVisit(const QString& jobId) { return JobDetailScreen::open(providers, navigator, jobId)->content(); }

    // Read once per test, so every offset within it counts from the same day.
    const QDate today = DateTime::now().toLocal().date();
};

TEST_F(SeriesScreensTest, AWeeklySeriesIsMadeFromTheSchedulingDialog)
{
    showRoot(new QWidget, 900, 800);
    openAddJob(providers, &navigator);
    auto* dialog = findDialog<AddJobDialog>("addJobDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->clientBox()->setCurrentIndex(0);
    dialog->propertyBox()->setCurrentIndex(0);
    RepeatFields* repeat = dialog->repeatFields();
    EXPECT_FALSE(repeat->summary()->isVisible()); // "Does not repeat" at first
    // Chosen by its data, 1 for every week, and not by its place in the box.
    repeat->repeatBox()->setCurrentIndex(repeat->repeatBox()->findData(1));
    const QDate first = dialog->scheduledDate().date();
    // The following weekday, in Qt's numbering from Monday 1 to Sunday 7: Friday 5 gives 6, and
    // Sunday 7 gives 7 % 7 + 1 = 1.
    const int otherDay = first.dayOfWeek() % 7 + 1;
    EXPECT_TRUE(repeat->weekdayChip(first.dayOfWeek())->isChecked());
    repeat->weekdayChip(otherDay)->click();
    // The third entry ends the series after a number of visits, taken from the count box.
    repeat->endsBox()->setCurrentIndex(2);
    repeat->countBox()->setValue(4);
    EXPECT_TRUE(repeat->summary()->text().startsWith("Every week on ")) << repeat->summary()->text().toStdString();
    EXPECT_TRUE(repeat->summary()->text().contains("4 visits"));

    // No weekday at all cannot be scheduled.
    repeat->weekdayChip(first.dayOfWeek())->click();
    repeat->weekdayChip(otherDay)->click();
    EXPECT_FALSE(dialog->scheduleButton()->isEnabled());
    EXPECT_EQ(repeat->summary()->text(), "Choose at least one day of the week.");
    // Ticking the days again must enable the button again, so the refusal is not permanent.
    repeat->weekdayChip(first.dayOfWeek())->click();
    repeat->weekdayChip(otherDay)->click();
    ASSERT_TRUE(dialog->scheduleButton()->isEnabled());
    QTest::mouseClick(dialog->scheduleButton(), Qt::LeftButton);

    ASSERT_EQ(providers.seriesListProvider().state().size(), 1u);
    const RecurringSeries series = *providers.seriesListProvider().state().front();
    // The rule keeps its weekdays in ascending order, not in the order clicked. For a first visit
    // on Sunday the pair {7, 1} has to become {1, 7}.
    std::vector<int> days{first.dayOfWeek(), otherDay};
    std::sort(days.begin(), days.end());
    EXPECT_EQ(series.rule.weekdays, days);
    EXPECT_EQ(series.startDate, first);
    EXPECT_EQ(series.maxVisits, 4);
    EXPECT_EQ(series.clientId, client.id);
    std::vector<QDate> visitDays;
    for (const Job& visit : visitsOf(series.id))
        visitDays.push_back(visit.scheduledDate.date());
    // The limit counts visits, not weeks. Two days a week use up four visits in two weeks: days 0,
    // 1, 7 and 8 from the first.
    EXPECT_EQ(visitDays, (std::vector<QDate>{first, first.addDays(1), first.addDays(7), first.addDays(8)}));
}

TEST_F(SeriesScreensTest, TheFormSaysThatMonthsWithoutTheDayAreSkipped)
{
    RepeatFields fields;
    // January 31, 2027 is a Sunday, and after the 3rd, 10th, 17th and 24th it is the fifth and
    // also the last one. That is why three monthly choices are offered for a single day.
    fields.setStartDay(QDate(2027, 1, 31));
    QComboBox* box = fields.repeatBox();
    QStringList choices;
    for (int i = 0; i < box->count(); ++i)
        choices << box->itemText(i);
    EXPECT_EQ(choices,
              (QStringList{"Does not repeat", "Every week", "Every 2 weeks", "Every 3 weeks", "Every 4 weeks",
                           "Monthly on the 31st", "Monthly on the fifth Sunday", "Monthly on the last Sunday"}));
    // Positions 5 and 7 rely on the order of choices checked just above.
    box->setCurrentIndex(5);
    EXPECT_TRUE(fields.summary()->text().endsWith("Months without a 31st are skipped, not moved."))
        << fields.summary()->text().toStdString();
    // Every month has a last Sunday, so there is nothing to skip and the note must be gone. The
    // rule writes "last" as week -1.
    box->setCurrentIndex(7);
    EXPECT_FALSE(fields.summary()->text().contains("skipped"));
    EXPECT_EQ(fields.series().rule.monthWeek, -1);
}

TEST_F(SeriesScreensTest, AVisitIsChangedAloneSkippedOrChangedWithTheFollowingOnesFromItsPage)
{
    showRoot(new QWidget, 900, 1000);
    const RecurringSeries series = weeklyFromToday();
    const std::vector<Job> visits = visitsOf(series.id);
    // A series that never ends is filled only some way ahead: nine weekly visits, on days 0, 7 and
    // so on up to 56.
    ASSERT_EQ(visits.size(), 9u);

    // This visit only: rescheduled on its page, it keeps its change when the series rolls on.
    QWidget* page = openVisit(visits[1].id);
    // The weekday is spelled with an English locale, so the check does not depend on the system's
    // language.
    EXPECT_EQ(labelText(page, "visitSeriesSummary"), QStringLiteral("Every week on ") +
                                                         QLocale(QLocale::English).dayName(today.dayOfWeek()) +
                                                         QStringLiteral(" · Never ends"));
    EXPECT_EQ(labelText(page, "visitOnlyNote"), "Changes made on this page apply to this visit only.");
    QTest::mouseClick(page->findChild<QPushButton*>("rescheduleButton"), Qt::LeftButton);
    // Rescheduling asks in two steps: the time picker is looked for after the date has been
    // accepted.
    auto* datePicker = navigator.findChild<DatePickerDialog*>();
    ASSERT_NE(datePicker, nullptr);
    datePicker->calendar()->setSelectedDate(visits[1].scheduledDate.date().addDays(1));
    QTest::mouseClick(datePicker->okButton(), Qt::LeftButton);
    auto* timePicker = navigator.findChild<TimePickerDialog*>();
    ASSERT_NE(timePicker, nullptr);
    timePicker->timeEdit()->setTime(QTime(13, 0));
    QTest::mouseClick(timePicker->okButton(), Qt::LeftButton);
    // Zero new visits: the day the visit was moved away from is not filled again, though no visit
    // stands on it now.
    EXPECT_EQ(providers.rollSeriesForward(today), 0);
    // Looked up anew, because visits[1] still holds the old day, which the next check needs for
    // comparison.
    const Job moved = *providers.jobListProvider().find(visits[1].id);
    EXPECT_EQ(moved.scheduledDate.date(), visits[1].scheduledDate.date().addDays(1));
    EXPECT_TRUE(moved.scheduledTime.startsWith("13:00"));
    EXPECT_EQ(visitsOf(series.id).size(), 9u);

    // Skip: the visit goes, the series remembers its day.
    page = openVisit(visits[2].id);
    QTest::mouseClick(page->findChild<QPushButton*>("skipVisitButton"), Qt::LeftButton);
    confirm("Skip This Visit?");
    EXPECT_FALSE(providers.jobListProvider().find(visits[2].id));
    // The remembered day keeps the gap open. Without it, rolling forward would see a missing visit
    // and make it again.
    EXPECT_EQ(providers.seriesListProvider().find(series.id)->skippedDates,
              std::vector<QDate>{visits[2].scheduledDate.date()});
    EXPECT_EQ(providers.rollSeriesForward(today), 0);

    // This and following: from the fifth visit on, in the afternoon, as a new series.
    const QDate from = visits[4].scheduledDate.date();
    page = openVisit(visits[4].id);
    QTest::mouseClick(page->findChild<QPushButton*>("changeFollowingButton"), Qt::LeftButton);
    auto* dialog = findDialog<AddJobDialog>("addJobDialog");
    ASSERT_NE(dialog, nullptr);
    // The dialog that schedules new jobs is used here too, filled in from the visit and with
    // another button text.
    EXPECT_EQ(dialog->scheduleButton()->text(), "Save");
    EXPECT_EQ(dialog->scheduledDate().date(), from);
    EXPECT_EQ(dialog->propertyBox()->currentData().toString(), property.id);
    EXPECT_TRUE(dialog->repeatFields()->repeats());
    dialog->timeSlotEdit()->setText("14:00-16:00");
    QTest::mouseClick(dialog->scheduleButton(), Qt::LeftButton);

    // The old series ends on day 27, one day before the new one starts on day 28, so no day
    // belongs to both.
    EXPECT_EQ(providers.seriesListProvider().find(series.id)->endDate, from.addDays(-1));
    ASSERT_EQ(providers.seriesListProvider().state().size(), 2u);
    // Saving leads to the page of the new series, and its id is read from there.
    auto* seriesPage = qobject_cast<SeriesDetailScreen*>(navigator.top()->content());
    ASSERT_NE(seriesPage, nullptr);
    const RecordPtr<RecurringSeries> next = providers.seriesListProvider().find(seriesPage->seriesId());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->startDate, from);
    EXPECT_EQ(next->assignedCleanerIds, QStringList{"k1"}); // what the dialog does not show goes on
    const std::vector<Job> later = visitsOf(next->id);
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(later.front().scheduledDate.date(), from);
    EXPECT_EQ(later.front().scheduledTime, "14:00-16:00");
    // The old visits from day 28 on must be gone, or those days would be booked twice.
    for (const Job& old : visitsOf(series.id))
        EXPECT_LT(old.scheduledDate.date(), from);
    // The page lists at most kNextVisits visits, fewer if the series has fewer. The casts give
    // std::min two values of one type.
    EXPECT_EQ(seriesPage->findChildren<QPushButton*>("seriesVisitButton").size(),
              std::min<qsizetype>(SeriesDetailScreen::kNextVisits, static_cast<qsizetype>(later.size())));

    // End the new series from its page: its scheduled visits go, a done one stays.
    providers.jobListProvider().updateStatus(later.back().id, JobStatus::completed);
    QTest::mouseClick(seriesPage->findChild<QPushButton*>("endSeriesButton"), Qt::LeftButton);
    confirm("End Series?");
    const std::vector<Job> left = visitsOf(next->id);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().id, later.back().id);
    // An ended series gets no new visits, and its page no longer offers to end it. The button is
    // searched for again, since the old one may be gone.
    EXPECT_EQ(providers.rollSeriesForward(today), 0);
    EXPECT_EQ(seriesPage->findChild<QPushButton*>("endSeriesButton"), nullptr);
}

TEST_F(SeriesScreensTest, VisitsCarryTheRepeatMarkAndTheClientPageListsTheSeries)
{
    const RecurringSeries series = weeklyFromToday();
    // Same client and home as the series, so that only the missing link to a series sets this job
    // apart.
    const Job single = providers.jobListProvider().add(client.id, property.id, DateTime::fromLocal(2027, 5, 5), "09:00",
                                                       ServiceType::standardClean, 2);
    JobListModel model;
    model.setLists(providers.jobListProvider(), providers.clientListProvider(), providers.propertyListProvider(),
                   providers.cleanerListProvider(), std::nullopt);
    int marked = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        // Checked both ways: each visit must carry the mark and the single job must not, in the
        // role as well as in the text for screen readers.
        const bool visit = index.data(JobListModel::JobIdRole).toString() != single.id;
        EXPECT_EQ(index.data(JobListModel::RecurringRole).toBool(), visit);
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString().contains(", repeats"), visit);
        marked += visit ? 1 : 0;
    }
    // The count guards against an empty model, over which the loop would pass without checking
    // anything.
    EXPECT_EQ(marked, 9);

    auto* page = openPage<ClientDetailScreen>(client.id, 900, 900);
    const auto buttons = page->findChildren<QPushButton*>("clientSeriesButton");
    // One button for the series, not one for each of its nine visits.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_TRUE(buttons.front()->text().contains("10:00-12:00 · Home"));
    QTest::mouseClick(buttons.front(), Qt::LeftButton);
    auto* seriesPage = qobject_cast<SeriesDetailScreen*>(navigator.top()->content());
    ASSERT_NE(seriesPage, nullptr);
    EXPECT_EQ(seriesPage->seriesId(), series.id);
}

} // namespace
} // namespace brightwick::test
