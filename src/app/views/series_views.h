#pragma once
// What the screens show of recurring series, worked out without widgets.

#include <QDate>
#include <QString>

#include <vector>

#include "models/models.h"
#include "services/record_cache.h"

namespace brightwick {

using SeriesPtr = RecordPtr<RecurringSeries>;

// The series' visits from `today` on, by day, at most `limit`.
std::vector<RecordPtr<Job>> upcomingVisits(const std::vector<RecordPtr<Job>>& jobs, const QString& seriesId,
                                           QDate today, int limit);
// The client's series, in the list's order.
std::vector<SeriesPtr> seriesOfClient(const std::vector<SeriesPtr>& series, const QString& clientId);
// Whether the series has ended before `today`.
bool seriesHasEnded(const RecurringSeries& series, QDate today);
// "Every week on Monday · Never ends", "Monthly on the 31st · Ended Mar 5, 2027".
QString seriesSummaryText(const RecurringSeries& series, QDate today);
// What ending (or deleting) a series does to its visits, from today on: how many go (still scheduled, no
// invoice) and that the others stay.
QString endSeriesMessage(const std::vector<RecordPtr<Job>>& jobs, const std::vector<RecordPtr<Invoice>>& invoices,
                         const QString& seriesId, QDate today);

} // namespace brightwick
