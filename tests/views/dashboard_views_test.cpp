// The dashboard's figures, upcoming jobs and texts at the edges, without widgets: today's window, what
// counts and what is listed, the invoice sums, the grid's columns and the next local midnight.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "core/time/date_format.h"
#include "views/dashboard_views.h"
#include "views/invoice_views.h"

namespace brightwick {
namespace {

// Local noon on a Saturday in March (the tests run in America/New_York).
const DateTime kNow = DateTime::fromLocal(2025, 3, 15, 12, 0);

// Builds an immutable job that differs from its neighbours only in the arguments. The default
// status lets a job count both for today and as upcoming, so tests that leave it out depend on the
// date alone. The time window is the same text for all of them and plays no part in the
// expectations here.
JobPtr job(const QString& id, const DateTime& at, JobStatus status = JobStatus::scheduled,
           const QString& clientId = QStringLiteral("c1"))
{
    return std::make_shared<const Job>(Job{.id = id,
                                           .clientId = clientId,
                                           .status = status,
                                           .scheduledDate = at,
                                           .scheduledTime = QStringLiteral("09:00-11:00")});
}

// Turns a list of amounts into payments, so a test can write a partly paid invoice in one line.
// All invoices share the id "i", so the sums below hold for lists whose ids repeat.
InvoicePtr invoice(InvoiceStatus status, double total, const DateTime& due, std::vector<double> paid = {})
{
    Invoice out{.id = QStringLiteral("i"), .total = total, .status = status, .dueDate = due};
    for (const double amount : paid)
        out.payments.push_back(Payment{.amount = amount});
    return std::make_shared<const Invoice>(std::move(out));
}

TEST(DashboardViewsTest, TodaysWindowAndWhatCounts)
{
    // The window is worked out once from now and then passed to the today functions, so the figure
    // and the list use the same two bounds.
    const DashboardTimes times = dashboardTimes(kNow);
    EXPECT_EQ(times.today, DateTime::fromLocal(2025, 3, 15));
    EXPECT_EQ(times.tomorrow, DateTime::fromLocal(2025, 3, 16));

    const DateTime today = times.today;
    // Each row asks two separate questions of one job. Today is a calendar window that includes
    // its first midnight and excludes the next, while upcoming compares with the moment now. A job
    // a microsecond before tomorrow is therefore both, and one at exactly noon is today's but not
    // upcoming. Adding 86,400 seconds reaches tomorrow here because no clock change falls on March
    // 15.
    const struct {
        const char* name;
        DateTime at;
        JobStatus status;
        // A cancelled job drops out of today's figure, but a completed one stays in it for the
        // rest of the day.
        bool today;
        // Upcoming needs a date strictly later than now and a status that is neither completed nor
        // cancelled; no show and follow-up still pass.
        bool upcoming;
    } cases[] = {
        {"exactly today's midnight", today, JobStatus::scheduled, true, false},
        {"half a second before today's midnight", today.addMicroseconds(-500'000), JobStatus::scheduled, false, false},
        {"a microsecond before tomorrow", today.addSecs(86'400).addMicroseconds(-1), JobStatus::scheduled, true, true},
        {"exactly tomorrow's midnight", today.addSecs(86'400), JobStatus::scheduled, false, true},
        {"later today, cancelled", kNow.addSecs(3600), JobStatus::cancelled, false, false},
        {"later today, completed", kNow.addSecs(3600), JobStatus::completed, true, false},
        {"later today, no show", kNow.addSecs(3600), JobStatus::noShow, true, true},
        {"later today, follow-up", kNow.addSecs(3600), JobStatus::requiresFollowup, true, true},
        {"exactly now", kNow, JobStatus::scheduled, true, false},
        {"earlier today, in progress", kNow.addSecs(-3600), JobStatus::inProgress, true, false},
    };
    std::vector<JobPtr> jobs;
    int expectedToday = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JobPtr j = job(c.name, c.at, c.status);
        EXPECT_EQ(countsAsToday(*j, times), c.today);
        EXPECT_EQ(isUpcoming(*j, kNow), c.upcoming);
        jobs.push_back(j);
        // Seven of the ten rows count as today's, and that sum is what the list functions must
        // return below.
        expectedToday += c.today ? 1 : 0;
    }
    // The rows are not in date order (the job before midnight follows the one at midnight), while
    // the list functions work on a list sorted by date, so it is sorted first.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const JobPtr& a, const JobPtr& b) { return a->scheduledDate < b->scheduledDate; });
    // The count and the list are checked against the same number, because the figure on the
    // dashboard must match the list it opens.
    EXPECT_EQ(todaysJobCount(jobs, times), expectedToday);
    EXPECT_EQ(std::ssize(todaysJobs(jobs, times)), expectedToday);
}

TEST(DashboardViewsTest, BinarySearchesMatchTestingEveryJob)
{
    // A sorted list with many jobs on each side of now and every status: the sorted-list answers equal a
    // plain walk over every job.
    std::mt19937 random(7);
    std::vector<JobPtr> jobs;
    for (int i = 0; i < 2000; ++i) {
        // The remainder runs from 0 to 518,399 seconds, so the dates fall from three days before
        // now to a second short of three days after. The cast to int must come before the
        // subtraction: the generator's type is unsigned, and a small remainder would wrap round
        // instead of going negative.
        const DateTime at = kNow.addSecs(static_cast<int>(random() % (6 * 86'400)) - 3 * 86'400);
        // The cast relies on the statuses being numbered from 0 to 6; a status added to the enum
        // is not drawn until the 7 is raised.
        jobs.push_back(job(QString::number(i), at, static_cast<JobStatus>(random() % 7)));
    }
    // Random seconds may miss the exact bounds, so one job is put on today's first moment, which
    // counts, and one on now, which is not upcoming.
    jobs.push_back(job("midnight", DateTime::fromLocal(2025, 3, 15)));
    jobs.push_back(job("now", kNow));
    // Both the walk and the searches read this sorted list, so jobs with equal dates come in the
    // same order on both sides of the comparison.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const JobPtr& a, const JobPtr& b) { return a->scheduledDate < b->scheduledDate; });
    const DashboardTimes times = dashboardTimes(kNow);
    std::vector<JobPtr> today, upcoming;
    for (const JobPtr& j : jobs) {
        if (countsAsToday(*j, times))
            today.push_back(j);
        // The walk stops collecting at seven, the same limit upcomingJobs keeps; change both
        // together.
        if (isUpcoming(*j, kNow) && upcoming.size() < 7)
            upcoming.push_back(j);
    }
    EXPECT_EQ(todaysJobs(jobs, times), today);
    EXPECT_EQ(todaysJobCount(jobs, times), std::ssize(today));
    EXPECT_EQ(upcomingJobs(jobs, kNow), upcoming);
}

TEST(DashboardViewsTest, UpcomingKeepsTheSevenEarliestInListOrder)
{
    // These two come first in the list and must be passed over, the second because a job at
    // exactly now is no longer upcoming.
    std::vector<JobPtr> jobs{job("past", kNow.addSecs(-60)), job("now", kNow)};
    // Eight later jobs, one more than fits, so f8 has to be left out.
    for (int i = 1; i <= 8; ++i) {
        jobs.push_back(job(QStringLiteral("f%1").arg(i), kNow.addSecs(i * 3600)));
        // The completed job lies one second after f3, which keeps the list sorted. It must be
        // skipped without using up one of the seven places, or f7 would be missing from the
        // result.
        if (i == 3)
            jobs.push_back(job("done", kNow.addSecs(i * 3600 + 1), JobStatus::completed));
    }
    QStringList ids;
    for (const JobPtr& j : upcomingJobs(jobs, kNow))
        ids << j->id;
    EXPECT_EQ(ids, QStringList({"f1", "f2", "f3", "f4", "f5", "f6", "f7"}));
    EXPECT_TRUE(upcomingJobs({}, kNow).empty());
}

TEST(DashboardViewsTest, DevLogText)
{
    EXPECT_EQ(devLogText(), "Brightwick v1.0.0\nLog viewer placeholder.");
}

TEST(DashboardViewsTest, InvoiceFiguresAtTheEdges)
{
    // Due dates are compared as moments, not as days: an invoice due one second ago is overdue
    // although its day is still today.
    const DateTime past = kNow.addSecs(-1);
    const DateTime future = kNow.addSecs(86'400);
    const struct {
        const char* name;
        std::vector<InvoicePtr> invoices;
        // What is owed is total minus payments, added up over invoices that are neither paid nor
        // cancelled. The draft and the sent invoice give 100 + (34.50 - 10) = 124.50. An overpaid
        // invoice is not held at zero: 100 - 112.50 gives -12.50, with the minus sign after the
        // dollar sign.
        const char* outstanding;
        int overdue;
    } cases[] = {
        {"none", {}, "$0.00", 0},
        {"paid and cancelled add nothing and are never overdue",
         {invoice(InvoiceStatus::paid, 100, past), invoice(InvoiceStatus::cancelled, 50, past)},
         "$0.00",
         0},
        {"a draft and a sent invoice past due count, the stored status aside",
         {invoice(InvoiceStatus::draft, 100, past), invoice(InvoiceStatus::sent, 34.5, past, {10})},
         "$124.50",
         2},
        {"due exactly now is not overdue", {invoice(InvoiceStatus::sent, 10, kNow)}, "$10.00", 0},
        {"stored overdue but due later is not overdue", {invoice(InvoiceStatus::overdue, 10, future)}, "$10.00", 0},
        {"payments above the total lower the sum",
         {invoice(InvoiceStatus::partiallyPaid, 100, future, {60, 52.5})},
         "$-12.50",
         0},
        {"an instant due date counts like a local one",
         {invoice(InvoiceStatus::sent, 1, past.toUtc()), invoice(InvoiceStatus::sent, 1, future.toUtc())},
         "$2.00",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The summary is built without a clock, and the moment is given only when the overdue
        // count is asked for.
        const InvoiceSummary summary = summarizeInvoices(c.invoices);
        EXPECT_EQ(dashboardMoneyText(summary.outstanding), c.outstanding);
        EXPECT_EQ(summary.overdueCount(kNow), c.overdue);
        // Counting again with isOverdue, the rule the invoice screens use, makes sure the
        // dashboard's figure and those screens cannot drift apart.
        int walked = 0;
        for (const InvoicePtr& inv : c.invoices)
            walked += isOverdue(*inv, kNow) ? 1 : 0;
        EXPECT_EQ(walked, c.overdue);
    }
}

TEST(DashboardViewsTest, ActiveClientsAndCounts)
{
    std::vector<ClientPtr> clients;
    // The lead between the two active clients must not be counted.
    for (const ClientStatus status : {ClientStatus::active, ClientStatus::lead, ClientStatus::active})
        clients.push_back(std::make_shared<const Client>(Client{.status = status}));
    EXPECT_EQ(activeClientCount(clients), 2);
    EXPECT_EQ(countText(0), "0");
    EXPECT_EQ(countText(12), "12");
}

TEST(DashboardViewsTest, GridHasFourColumnsOnlyAboveSixHundred)
{
    // The limit itself still belongs to the narrow layout: 600 gives two columns and 601 is the
    // first width with four. Width 0 must also give a usable number of columns.
    for (const auto& [width, columns] : {std::pair{599, 2}, {600, 2}, {601, 4}, {1400, 4}, {0, 2}}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(statGridColumns(width), columns);
    }
}

TEST(DashboardViewsTest, NextLocalMidnightFollowsTheCalendarDay)
{
    using std::chrono::milliseconds;
    const struct {
        const char* name;
        DateTime now;
        DateTime midnight;
        // This is time that really passes, not the difference on the wall clock. March 9 lasts 23
        // hours, so the wait from its midnight is 82,800 seconds; November 2 lasts 25 hours, which
        // makes 90,000.
        milliseconds until;
    } cases[] = {
        {"a plain day", DateTime::fromLocal(2025, 3, 15, 23, 59), DateTime::fromLocal(2025, 3, 16),
         milliseconds(60'000)},
        {"exactly midnight waits a whole day", DateTime::fromLocal(2025, 3, 15), DateTime::fromLocal(2025, 3, 16),
         milliseconds(86'400'000)},
        {"a 23-hour day", DateTime::fromLocal(2025, 3, 9), DateTime::fromLocal(2025, 3, 10), milliseconds(82'800'000)},
        {"a 25-hour day", DateTime::fromLocal(2025, 11, 2), DateTime::fromLocal(2025, 11, 3), milliseconds(90'000'000)},
        {"the year's end", DateTime::fromLocal(2025, 12, 31, 23, 59, 59, 999'000), DateTime::fromLocal(2026, 1, 1),
         milliseconds(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is strictly later than now, so at midnight itself it is the following day's
        // midnight and the wait is never zero.
        EXPECT_EQ(nextLocalMidnight(c.now), c.midnight);
        EXPECT_EQ(untilNextLocalMidnight(c.now), c.until);
    }
}

} // namespace
} // namespace brightwick
