// Recurring series write their visits as jobs ahead of time; skipping, ending and splitting a series;
// two devices rolling one series forward end with one record per visit.
#include <QSet>

#include <gtest/gtest.h>

#include "services/recurrence.h"
#include "services/series_service.h"
#include "support/scoped_time_zone.h"
#include "support/sync_devices.h"
#include "support/temp_store.h"

namespace brightwick::test {
namespace {

QDate day(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// No end and no number of visits are set, so the series is open-ended and only the horizon limits
// how many visits are written. The frequency and the interval keep their defaults, which give a
// visit every Monday.
RecurringSeries weeklyOnMonday(const char* start)
{
    RecurringSeries s;
    s.clientId = "c1";
    s.propertyId = "p1";
    s.serviceType = ServiceType::deepClean;
    s.scheduledTime = "10:00-12:00";
    s.estimatedHours = 3;
    s.assignedCleanerIds = {"k1"};
    s.checklist = {"Kitchen", "Floors"};
    s.rule.weekdays = {1};
    s.startDate = day(start);
    return s;
}

// The order of the members matters. They are initialised in the order they are declared, and the
// series service is built from the job and invoice services, so those two must come first.
struct Services {
    explicit Services(StorageService& store) : jobs(store), invoices(store), series(store, jobs, invoices) {}
    JobService jobs;
    InvoiceService invoices;
    SeriesService series;

    std::vector<Job> visits(const QString& seriesId) { return series.visitsOf(seriesId); }
};

std::vector<QDate> daysOf(const std::vector<Job>& jobs)
{
    std::vector<QDate> out;
    for (const Job& job : jobs)
        out.push_back(job.scheduledDate.date());
    return out;
}

TEST(SeriesService, VisitsAreWrittenUpToTheHorizonOnceAsOrdinaryJobs)
{
    TempStore t;
    Services s(t.store());
    // A job entered by hand for the same client and year, so that the visits have a number to
    // avoid.
    const Job manual =
        s.jobs.create("c1", "p1", ServiceType::standardClean, DateTime::fromLocal(2027, 1, 5), "09:00", 2);
    const RecurringSeries series = s.series.create(weeklyOnMonday("2027-01-04"), day("2027-01-04"));

    const std::vector<Job> visits = s.visits(series.id);
    // The horizon lies 56 days after the day passed in. From 4 January that is 1 March, which
    // makes eight weekly steps after the first visit.
    ASSERT_EQ(visits.size(), 9u); // Jan 4 to Mar 1: the horizon's day included
    EXPECT_EQ(visits.front().scheduledDate, DateTime::fromLocal(2027, 1, 4));
    EXPECT_EQ(visits.back().scheduledDate, DateTime::fromLocal(2027, 3, 1));
    QSet<QString> numbers{manual.jobNumber};
    for (const Job& visit : visits) {
        // The id follows from the series and the day alone. That lets a later roll recognise a
        // visit already written, and lets two devices arrive at the same id.
        EXPECT_EQ(visit.id, SeriesService::visitId(series.id, visit.scheduledDate.date()));
        EXPECT_EQ(visit.recurringJobId, series.id);
        EXPECT_EQ(visit.status, JobStatus::scheduled);
        EXPECT_EQ(visit.scheduledTime, "10:00-12:00");
        EXPECT_EQ(visit.serviceType, ServiceType::deepClean);
        EXPECT_EQ(visit.assignedCleanerIds, QStringList{"k1"});
        ASSERT_EQ(visit.checklist.size(), 2u);
        EXPECT_EQ(visit.checklist[1].task, "Floors");
        EXPECT_TRUE(visit.jobNumber.startsWith("JOB-2027-"));
        EXPECT_FALSE(numbers.contains(visit.jobNumber)) << visit.jobNumber.toStdString();
        numbers.insert(visit.jobNumber);
    }
    // Nothing more until the horizon moves; a week later, one more.
    EXPECT_EQ(s.series.rollForward(day("2027-01-04")), 0);
    EXPECT_EQ(s.series.rollForward(day("2027-01-11")), 1);
    EXPECT_EQ(t.store().count("jobs"), 11u);
}

TEST(SeriesService, AVisitChangedDeletedOrSkippedIsNotWrittenAgain)
{
    TempStore t;
    Services s(t.store());
    const RecurringSeries series = s.series.create(weeklyOnMonday("2027-01-04"), day("2027-01-04"));
    std::vector<Job> visits = s.visits(series.id);

    // The visit keeps the id made from 11 January although it now takes place on the 12th. The
    // roll must not put a second visit on the day it left.
    Job moved = visits[1]; // this visit only: a day later, another time
    moved.scheduledDate = DateTime::fromLocal(2027, 1, 12);
    moved.scheduledTime = "14:00-16:00";
    s.jobs.update(moved);
    // A plain removal, without skipVisit. The day 18 January does not appear among the skipped
    // dates below, and still the visit must not return.
    s.jobs.remove(visits[2].id);
    s.series.skipVisit(series.id, visits[3].id);
    Job done = visits[4];
    done.status = JobStatus::completed;
    s.jobs.update(done);
    s.series.skipVisit(series.id, done.id); // remembered, but a done visit stays

    // The day is unchanged since the series was created, so a count above 0 would mean that one of
    // the altered visits was written again.
    EXPECT_EQ(s.series.rollForward(day("2027-01-04")), 0);
    EXPECT_EQ(s.jobs.getById(moved.id)->scheduledTime, "14:00-16:00");
    EXPECT_FALSE(s.jobs.getById(visits[2].id));
    EXPECT_FALSE(s.jobs.getById(visits[3].id));
    EXPECT_TRUE(s.jobs.getById(done.id));
    EXPECT_EQ(s.series.getById(series.id)->skippedDates, (std::vector<QDate>{day("2027-01-25"), day("2027-02-01")}));
}

// Of the nine visits, the two before the end stay, and so do 25 January, 1 February and 8
// February, which are completed, cancelled and invoiced. The open ones on 18 January, 15 and 22
// February and 1 March are removed.
TEST(SeriesService, EndingKeepsDoneCancelledAndInvoicedVisits)
{
    TempStore t;
    Services s(t.store());
    const RecurringSeries series = s.series.create(weeklyOnMonday("2027-01-04"), day("2027-01-04"));
    const std::vector<Job> visits = s.visits(series.id);
    s.jobs.updateStatus(visits[3].id, JobStatus::completed);
    s.jobs.updateStatus(visits[4].id, JobStatus::cancelled);
    s.invoices.create("c1", DateTime::fromLocal(2027, 3, 1), {}, 100, 0, 100, visits[5].id);

    // The day passed in is the first one without a visit, so the stored end date is the day before
    // it.
    s.series.end(series.id, day("2027-01-18"));

    EXPECT_EQ(daysOf(s.visits(series.id)), (std::vector<QDate>{day("2027-01-04"), day("2027-01-11"), day("2027-01-25"),
                                                               day("2027-02-01"), day("2027-02-08")}));
    EXPECT_EQ(s.series.getById(series.id)->endDate, day("2027-01-17"));
    EXPECT_EQ(s.series.rollForward(day("2027-01-18")), 0);
}

TEST(SeriesService, ThisAndFollowingVisitsEndsTheSeriesAndStartsANewOne)
{
    TempStore t;
    Services s(t.store());
    RecurringSeries first = weeklyOnMonday("2027-01-04");
    first.maxVisits = 6;
    first = s.series.create(first, day("2027-01-04"));

    // The copy still carries the first series' id and start. Splitting has to give the new series
    // its own id and move its start to the day of the split.
    RecurringSeries next = first; // from Jan 18 on: Thursdays, in the afternoon
    next.rule.weekdays = {4};
    next.scheduledTime = "14:00-16:00";
    const RecurringSeries second = s.series.splitFrom(first.id, day("2027-01-18"), next, day("2027-01-04"));

    EXPECT_NE(second.id, first.id);
    EXPECT_EQ(s.series.getById(first.id)->endDate, day("2027-01-17"));
    EXPECT_EQ(daysOf(s.visits(first.id)), (std::vector<QDate>{day("2027-01-04"), day("2027-01-11")}));
    EXPECT_EQ(second.startDate, day("2027-01-18"));
    // The number of visits is shared between the two parts. The first keeps 4 and 11 January,
    // which leaves four of the six.
    EXPECT_EQ(second.maxVisits, 4); // six in all
    const std::vector<Job> later = s.visits(second.id);
    // The split falls on a Monday, while the new rule asks for Thursdays, so the first visit comes
    // three days later.
    EXPECT_EQ(daysOf(later),
              (std::vector<QDate>{day("2027-01-21"), day("2027-01-28"), day("2027-02-04"), day("2027-02-11")}));
    EXPECT_EQ(later.front().scheduledTime, "14:00-16:00");
}

TEST(SeriesService, AVisitKeepsItsLocalDayAndTimeAcrossDaylightSavingChanges)
{
    for (const char* zone : {"America/New_York", "Europe/Berlin", "Australia/Sydney"}) {
        SCOPED_TRACE(zone);
        // Declared before the store and the services, so they are created and destroyed while the
        // zone is in force.
        ScopedTimeZone tz(zone);
        TempStore t;
        Services s(t.store());
        RecurringSeries series = weeklyOnMonday("2027-02-01");
        series.rule.weekdays = {7};
        series = s.series.create(series, day("2027-02-01"));
        s.series.rollForward(day("2027-09-20"), 70); // both changes of the year in each zone
        // Seventy days reach from 20 February to 1 May and, in the call above, from 20 September
        // to 29 November. That spans the changes in March and April and those from October to
        // November.
        s.series.rollForward(day("2027-02-20"), 70);
        for (const Job& visit : s.visits(series.id)) {
            const DateTime local = visit.scheduledDate.toLocal();
            EXPECT_EQ(local.date().dayOfWeek(), 7) << visit.id.toStdString();
            // The scheduled date is the local midnight of its day, and the time of day comes from
            // the window text: 10:00 is 600 minutes. A visit moved by a clock change would show 23
            // or 1 here, or another weekday.
            EXPECT_EQ(local.hour(), 0);
            EXPECT_EQ(visit.windowStartMinutes(), 600);
        }
        // A stored visit reads back as the same local day after a change of offset.
        const Job stored = *s.jobs.getById(SeriesService::visitId(series.id, day("2027-03-28")));
        // The text carries no offset, so it names the same local day whichever offset applies. 28
        // March 2027 is the Sunday on which Berlin changes its clocks.
        EXPECT_EQ(stored.scheduledDate.toIsoString(), "2027-03-28T00:00:00.000");
    }
}

TEST(SeriesService, TwoDevicesRollingOneSeriesForwardKeepOneRecordPerVisit)
{
    SharedFolder folder;
    SyncDevice a(folder.path(), "A"), b(folder.path(), "B");
    a.sync().ensureManifest();
    b.sync().ensureManifest();
    ASSERT_TRUE(a.sync().approveDevice(b.id()));
    Services onA(a.store()), onB(b.store());
    // A manual job on B holds the number A's first visit asks for: B numbers that visit differently.
    const RecurringSeries series = onA.series.create(weeklyOnMonday("2027-01-04"), day("2027-01-04"));
    // The series is copied over by hand and without its visits, so B can write them itself before
    // any sync has taken place.
    b.put("recurring_jobs", series.toJson());
    const QString firstVisit = SeriesService::visitId(series.id, day("2027-01-04"));
    Job manual = onB.jobs.create("c1", "p1", ServiceType::standardClean, DateTime::fromLocal(2027, 1, 4), "8:00", 1);
    manual.jobNumber = onA.jobs.getById(firstVisit)->jobNumber;
    onB.jobs.update(manual);
    // Each rolls forward before seeing the other's visits.
    EXPECT_EQ(onB.series.rollForward(day("2027-01-04")), 9);
    // A already holds nine visits and adds the one for 8 March, which B does not have yet.
    EXPECT_EQ(onA.series.rollForward(day("2027-01-11")), 1);

    // A needs a second turn, because B's records are not in the folder until B has synced.
    a.sync().syncNow();
    b.sync().syncNow();
    a.sync().syncNow();

    for (Services* side : {&onA, &onB}) {
        const std::vector<Job> visits = side->visits(series.id);
        // Nine visits were written twice under the same ids and one only on A. They merge into
        // ten, and the manual job makes eleven.
        EXPECT_EQ(visits.size(), 10u);
        QSet<QString> ids;
        for (const Job& visit : visits)
            ids.insert(visit.id);
        EXPECT_EQ(ids.size(), 10);
        EXPECT_EQ(side->jobs.getAll().size(), 11u);
    }
    // Equal counts would not show differing contents. The first visit got another job number on B,
    // so the stored texts match only if both devices settled on the same version.
    for (const Job& visit : onA.visits(series.id))
        EXPECT_EQ(a.text("jobs", visit.id), b.text("jobs", visit.id));
}

} // namespace
} // namespace brightwick::test
