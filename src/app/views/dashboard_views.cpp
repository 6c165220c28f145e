/*
 * Works out the dashboard's figures and lists from record lists and a given time, keeping no state
 * of its own. The job functions rely on a list ordered by day: a binary search finds the start of
 * today, then a short walk applies the per-job tests. Invoices take two steps: summarizeInvoices
 * gathers the open ones once, and overdueCount then answers for any later time without going back
 * to the invoices.
 */
#include "views/dashboard_views.h"

#include <algorithm>

#include "core/time/date_format.h"
#include "core/time/money.h"

namespace brightwick {

namespace {

// The first job of a sorted list scheduled at or after `from` (`strictlyAfter`: after it).
std::vector<JobPtr>::const_iterator firstFrom(const std::vector<JobPtr>& jobs, const DateTime& from, bool strictlyAfter)
{
    // The binary search needs every job before the boundary to pass the test and every later one
    // to fail. A midnight meets that because the days are in order; a time within a day may not,
    // since jobs of one day can be out of order by stored time.
    return std::partition_point(jobs.begin(), jobs.end(), [&](const JobPtr& job) {
        return strictlyAfter ? job->scheduledDate <= from : job->scheduledDate < from;
    });
}

template <typename Visit>
void forEachTodaysJob(const std::vector<JobPtr>& jobs, const DashboardTimes& times, Visit visit)
{
    // Today's jobs lie next to each other, so the walk ends at the first job of tomorrow or later.
    // Cancelled jobs inside that stretch are passed over, not treated as its end.
    for (auto it = firstFrom(jobs, times.today, false); it != jobs.end() && (*it)->scheduledDate < times.tomorrow; ++it)
        if (countsAsToday(**it, times))
            visit(*it);
}

} // namespace

DashboardTimes dashboardTimes(const DateTime& now)
{
    // The conversion to local time comes before the cut to a date: 02:00 UTC on Jan 6 is still Jan
    // 5 five hours west of UTC.
    const DateTime today = now.toLocal().dateOnly();
    return {now, today, today.addDays(1)};
}

bool countsAsToday(const Job& job, const DashboardTimes& times)
{
    return job.scheduledDate >= times.today && job.scheduledDate < times.tomorrow && job.status != JobStatus::cancelled;
}

bool isUpcoming(const Job& job, const DateTime& now)
{
    return job.scheduledDate > now && job.status != JobStatus::cancelled && job.status != JobStatus::completed;
}

std::vector<JobPtr> todaysJobs(const std::vector<JobPtr>& sortedJobs, const DashboardTimes& times)
{
    std::vector<JobPtr> out;
    forEachTodaysJob(sortedJobs, times, [&](const JobPtr& job) { out.push_back(job); });
    return out;
}

int todaysJobCount(const std::vector<JobPtr>& sortedJobs, const DashboardTimes& times)
{
    int count = 0;
    forEachTodaysJob(sortedJobs, times, [&](const JobPtr&) { ++count; });
    return count;
}

std::vector<JobPtr> upcomingJobs(const std::vector<JobPtr>& sortedJobs, const DateTime& now, int limit)
{
    // Within a day the list runs by the start of the time window, not by the stored time: from the start
    // of today, each job is looked at.
    std::vector<JobPtr> out;
    const DateTime today = now.toLocal().dateOnly();
    // A limit of 0 or less gives an empty list, as the size test fails before the first job is
    // looked at.
    for (auto it = firstFrom(sortedJobs, today, false); it != sortedJobs.end() && std::ssize(out) < limit; ++it)
        if (isUpcoming(**it, now))
            out.push_back(*it);
    return out;
}

int activeClientCount(const std::vector<ClientPtr>& clients)
{
    return static_cast<int>(std::count_if(clients.begin(), clients.end(),
                                          [](const ClientPtr& c) { return c->status == ClientStatus::active; }));
}

bool isOpenInvoice(const Invoice& invoice)
{
    return invoice.status != InvoiceStatus::paid && invoice.status != InvoiceStatus::cancelled;
}

int InvoiceSummary::overdueCount(const DateTime& now) const
{
    const auto before = [&](const std::vector<DateTime>& dates) {
        // Counts the dates strictly before now, so an invoice due at exactly this moment is not
        // yet overdue. Both lists must be sorted for this to hold.
        return std::partition_point(dates.begin(), dates.end(), [&](const DateTime& due) { return due < now; }) -
               dates.begin();
    };
    return static_cast<int>(before(localDueDates) + before(instantDueDates));
}

InvoiceSummary summarizeInvoices(const std::vector<InvoicePtr>& invoices)
{
    InvoiceSummary summary;
    std::int64_t outstanding = 0; // the sum of the amounts due as shown, in cents
    for (const InvoicePtr& invoice : invoices) {
        if (!isOpenInvoice(*invoice))
            continue;
        // Adding whole cents keeps the sum exact: 2450 and 1000 give 3450, shown as 34.50. An
        // overpaid open invoice lowers it.
        outstanding += invoice->amountDueCents();
        (invoice->dueDate.isUtc() ? summary.instantDueDates : summary.localDueDates).push_back(invoice->dueDate);
    }
    summary.outstanding = fromCents(outstanding);
    std::sort(summary.localDueDates.begin(), summary.localDueDates.end());
    std::sort(summary.instantDueDates.begin(), summary.instantDueDates.end());
    return summary;
}

QString countText(int count)
{
    return QString::number(count);
}

QString dashboardMoneyText(double amount)
{
    return formatMoney(amount);
}

int statGridColumns(int availableWidth)
{
    return availableWidth >= kStatGridWideFrom ? 4 : 2;
}

DateTime nextLocalMidnight(const DateTime& now)
{
    return now.toLocal().dateOnly().addDays(1);
}

std::chrono::milliseconds untilNextLocalMidnight(const DateTime& now)
{
    // The difference is taken between instants, so a day with a clock change gives the true wait.
    // At 23:59:59.500 it is 500 ms.
    const std::int64_t ms = nextLocalMidnight(now).toMSecsSinceEpoch() - now.toMSecsSinceEpoch();
    return std::chrono::milliseconds(std::max<std::int64_t>(ms, 1));
}

QString devLogText()
{
    return QStringLiteral("Brightwick v1.0.0\nLog viewer placeholder.");
}

} // namespace brightwick
