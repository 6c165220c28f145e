/*
 * Selects and describes the visits of a recurring series relative to a `today` that the caller
 * passes in, so results do not depend on the clock. upcomingVisits is the shared base: a screen
 * can take a limited list from it, and endSeriesMessage counts over the unlimited one.
 * seriesHasEnded likewise decides the wording in seriesSummaryText.
 */
#include "views/series_views.h"

#include <QSet>

#include <algorithm>

#include "core/time/date_format.h"
#include "services/recurrence.h"

namespace brightwick {

std::vector<RecordPtr<Job>> upcomingVisits(const std::vector<RecordPtr<Job>>& jobs, const QString& seriesId,
                                           QDate today, int limit)
{
    std::vector<RecordPtr<Job>> out;
    // Compares calendar days, so a visit earlier today still counts as upcoming. Status is not
    // looked at: cancelled and finished visits are included.
    for (const auto& job : jobs)
        if (job->recurringJobId == seriesId && job->scheduledDate.date() >= today)
            out.push_back(job);
    // Equal dates are ordered by the start of the time window, and the stable sort leaves full
    // ties in list order. Sorting must come before the cut, or the limit would drop early visits.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return std::pair(a->scheduledDate, a->windowStartMinutes()) <
               std::pair(b->scheduledDate, b->windowStartMinutes());
    });
    // A negative limit means no limit; 0 gives an empty list.
    if (limit >= 0 && out.size() > static_cast<std::size_t>(limit))
        out.resize(static_cast<std::size_t>(limit));
    return out;
}

std::vector<SeriesPtr> seriesOfClient(const std::vector<SeriesPtr>& series, const QString& clientId)
{
    std::vector<SeriesPtr> out;
    std::copy_if(series.begin(), series.end(), std::back_inserter(out),
                 [&](const SeriesPtr& s) { return s->clientId == clientId; });
    return out;
}

bool seriesHasEnded(const RecurringSeries& series, QDate today)
{
    // The end date itself still belongs to the series: one ending on Mar 5 has ended from Mar 6
    // on. Without an end date it never ends.
    return series.endDate && *series.endDate < today;
}

QString seriesSummaryText(const RecurringSeries& series, QDate today)
{
    QString end = seriesEndText(series);
    // seriesHasEnded being true guarantees endDate is set, which makes the dereferences below
    // valid.
    if (seriesHasEnded(series, today))
        end = QStringLiteral("Ended ") +
              DateFormat::format(skeleton::yMMMd, DateTime::fromLocal(series.endDate->year(), series.endDate->month(),
                                                                      series.endDate->day()));
    return ruleText(series.rule) + QStringLiteral(" · ") + end;
}

QString endSeriesMessage(const std::vector<RecordPtr<Job>>& jobs, const std::vector<RecordPtr<Invoice>>& invoices,
                         const QString& seriesId, QDate today)
{
    // Collected once up front so each visit needs only a hash lookup; invoices without a job are
    // skipped.
    QSet<QString> invoiced;
    for (const auto& invoice : invoices)
        if (invoice->jobId)
            invoiced.insert(*invoice->jobId);
    int going = 0;
    int staying = 0;
    for (const auto& job : upcomingVisits(jobs, seriesId, today, -1)) {
        // A scheduled visit with an invoice counts as staying. Two plain scheduled visits and one
        // invoiced give "2 scheduled visits from today on go. Visits done, cancelled or invoiced
        // stay (1 from today on)."
        if (job->status == JobStatus::scheduled && !invoiced.contains(job->id))
            ++going;
        else
            ++staying;
    }
    QString text = going == 0   ? QStringLiteral("No scheduled visit goes.")
                   : going == 1 ? QStringLiteral("1 scheduled visit from today on goes.")
                                : QStringLiteral("%1 scheduled visits from today on go.").arg(going);
    text += QStringLiteral(" Visits done, cancelled or invoiced stay");
    if (staying > 0)
        text += QStringLiteral(" (%1 from today on)").arg(staying);
    return text + QLatin1Char('.');
}

} // namespace brightwick
