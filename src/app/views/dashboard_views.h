#pragma once
// What the dashboard shows, worked out without widgets: the reference times of one rebuild, the four
// figures ("Today's Jobs", "Active Clients", "Outstanding", "Overdue"), the upcoming jobs and their
// texts, the stat grid's columns, and when the next local midnight comes.
//
// The job list arrives sorted by "scheduledDate" (earliest first, the job service's order), so today's
// jobs and the upcoming ones are found by binary search: a rebuild over 50,000 jobs touches the jobs of
// today and the few after now, not every job. The invoice figures come from an `InvoiceSummary` made in
// one pass when the invoice list changes; the overdue count for a new "now" is then a binary search.
//
//     const DashboardTimes times = dashboardTimes(clock());
//     const int today = todaysJobCount(jobs.state(), times);
//     const InvoiceSummary summary = summarizeInvoices(invoices.state()); // once per invoice list
//     const QString owed = formatMoney(summary.outstanding);
//     const int overdue = summary.overdueCount(times.now);

#include <QString>

#include <chrono>
#include <vector>

#include "models/models.h"
#include "services/record_cache.h"

namespace brightwick {

using JobPtr = RecordPtr<Job>;
using ClientPtr = RecordPtr<Client>;
using InvoicePtr = RecordPtr<Invoice>;

// The three reference times of a rebuild, all local: now; today, midnight at the start of now's day;
// tomorrow, midnight at the start of the next calendar day (23 or 25 hours later on the days the clocks
// change).
struct DashboardTimes {
    DateTime now;
    DateTime today;
    DateTime tomorrow;
};
DashboardTimes dashboardTimes(const DateTime& now);

// Counted in "Today's Jobs": scheduled from today's midnight (included) to tomorrow (excluded), and not
// cancelled (a completed job counts).
bool countsAsToday(const Job& job, const DashboardTimes& times);
// Listed under "Upcoming Jobs": scheduled later than now, neither cancelled nor completed.
bool isUpcoming(const Job& job, const DateTime& now);

// Over a job list in the jobs' order (by day, then by the start of the time window within a day):
// today's jobs as counted (in list order), their number, and the first `limit` upcoming jobs in list order.
std::vector<JobPtr> todaysJobs(const std::vector<JobPtr>& sortedJobs, const DashboardTimes& times);
int todaysJobCount(const std::vector<JobPtr>& sortedJobs, const DashboardTimes& times);
inline constexpr int kUpcomingJobLimit = 7;
std::vector<JobPtr> upcomingJobs(const std::vector<JobPtr>& sortedJobs, const DateTime& now,
                                 int limit = kUpcomingJobLimit);

// Clients whose status is active.
int activeClientCount(const std::vector<ClientPtr>& clients);

// Invoices that count for the money figures: neither paid nor cancelled.
bool isOpenInvoice(const Invoice& invoice);

// The invoice figures of one invoice list: the sum of amountDue over the open invoices (negative when
// more was paid than billed), and the due dates of the open invoices, sorted, from which the number of
// overdue invoices (due earlier than a given now) is read by binary search. Record times without a zone
// and instants are kept apart, each list in its own order, so the count equals testing every invoice.
struct InvoiceSummary {
    double outstanding = 0.0;
    std::vector<DateTime> localDueDates;
    std::vector<DateTime> instantDueDates;

    int overdueCount(const DateTime& now) const;
};
InvoiceSummary summarizeInvoices(const std::vector<InvoicePtr>& invoices);

// The four figures as their cards show them.
struct DashboardFigures {
    int todaysJobs = 0;
    int activeClients = 0;
    double outstanding = 0.0;
    int overdue = 0;

    bool operator==(const DashboardFigures&) const = default;
};
// "3", "12", "$234.50" ("$-12.50" when negative), "1".
QString countText(int count);
QString dashboardMoneyText(double amount);

// The stat grid: four columns when the width available to it is more than 600 logical pixels, else two.
inline constexpr int kStatGridWideFrom = 601;
int statGridColumns(int availableWidth);

// The first local midnight after `now` (the start of the next calendar day, whatever its length), and
// how long until then (at least 1 ms).
DateTime nextLocalMidnight(const DateTime& now);
std::chrono::milliseconds untilNextLocalMidnight(const DateTime& now);

// The fixed text of the "Dev Log" dialog.
QString devLogText();

} // namespace brightwick
