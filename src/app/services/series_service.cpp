/*
 * Turns recurring series into job records and keeps the two in step when a series is skipped,
 * ended, split or removed. A visit's id is built from its series and day, so rollForward can run
 * repeatedly: it adds just the days with neither a job nor a recorded deletion. Changes to a
 * series take away its open visits, while visits that are invoiced or no longer merely scheduled
 * stay as they are.
 */
#include "services/series_service.h"

#include "services/recurrence.h"

#include <QCryptographicHash>

#include <algorithm>

namespace brightwick {

namespace {

// Collected once as a set, so that checking many visits does not walk the invoices again for each.
QSet<QString> invoicedJobIds(InvoiceService& invoices)
{
    QSet<QString> ids;
    for (const auto& invoice : invoices.load().records)
        if (invoice->jobId)
            ids.insert(*invoice->jobId);
    return ids;
}

} // namespace

SeriesService::SeriesService(StorageService& store, JobService& jobs, InvoiceService& invoices)
    : CollectionService(store, "recurring_jobs"), m_jobs(jobs), m_invoices(invoices)
{
}

void SeriesService::sortRecords(std::vector<RecordPtr<RecurringSeries>>& records) const
{
    // The id as last key settles ties between series with the same start day and creation time.
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return std::tie(a->startDate, a->createdAt, a->id) < std::tie(b->startDate, b->createdAt, b->id);
    });
}

// Series "abc" on January 5, 2025 gives "abc-20250105". Every device arrives at the same id, so a
// visit created on two of them is one record. Changing the form would make rollForward create
// existing visits again.
QString SeriesService::visitId(const QString& seriesId, QDate day)
{
    return seriesId + QLatin1Char('-') + day.toString(QStringLiteral("yyyyMMdd"));
}

QDate SeriesService::visitDay(const QString& seriesId, const QString& jobId)
{
    // Nine characters follow the series id: the dash and eight digits. A job id of another form
    // gives an invalid day, which callers must check for.
    if (jobId.size() != seriesId.size() + 9 || !jobId.startsWith(seriesId) || jobId[seriesId.size()] != u'-')
        return {};
    return QDate::fromString(jobId.mid(seriesId.size() + 1), QStringLiteral("yyyyMMdd"));
}

QString SeriesService::visitNumber(const QString& visitId, int year, const std::function<bool(const QString&)>& taken)
{
    const QByteArray digest = QCryptographicHash::hash(visitId.toUtf8(), QCryptographicHash::Sha1);
    // The first four bytes of the digest, highest first, form the starting point: 01 02 03 04
    // gives 0x01020304. The same visit thus starts its search at the same place on each device,
    // and differs only where the taken numbers do.
    quint32 start = 0;
    for (int i = 0; i < 4; ++i)
        start = (start << 8) | static_cast<quint8>(digest[i]);
    return makeRecordNumberFrom(QStringLiteral("JOB-"), year, start, taken);
}

// Copies the series' details into the job, so a later change to the series does not reach visits
// already made. The date is local midnight of the day; the time of day stays in scheduledTime.
Job SeriesService::makeVisit(const RecurringSeries& series, QDate day, const QString& number, const DateTime& now)
{
    Job job{
        .id = visitId(series.id, day),
        .jobNumber = number,
        .clientId = series.clientId,
        .propertyId = series.propertyId,
        .serviceType = series.serviceType,
        .status = JobStatus::scheduled,
        .scheduledDate = DateTime::fromLocal(day.year(), day.month(), day.day()),
        .scheduledTime = series.scheduledTime,
        .estimatedHours = series.estimatedHours,
        .assignedCleanerIds = series.assignedCleanerIds,
        .clientNotes = series.clientNotes,
        .internalNotes = series.internalNotes,
        .recurringJobId = series.id,
        .createdAt = now,
        .updatedAt = now,
    };
    // Item ids from the visit's id, so that both devices write the same checklist.
    for (qsizetype i = 0; i < series.checklist.size(); ++i)
        job.checklist.push_back(ChecklistItem{.id = job.id + QStringLiteral("-c") + QString::number(i),
                                              .task = series.checklist[i],
                                              .order = static_cast<int>(i)});
    return job;
}

// Any id and times given are overwritten. The series must be written before rollForward, which
// reads the series from the store.
RecurringSeries SeriesService::create(RecurringSeries series, QDate today)
{
    const DateTime now = DateTime::now();
    series.id = newRecordId();
    series.createdAt = now;
    series.updatedAt = now;
    write(series);
    rollForward(today);
    return series;
}

int SeriesService::rollForward(QDate today, int horizonDays, const std::vector<RecordPtr<Job>>* loadedJobs)
{
    const QDate until = today.addDays(horizonDays);
    const QString jobs = QStringLiteral("jobs");
    // Holds plain pointers to the series in `all`, which therefore has to live until the records
    // are built.
    std::vector<std::pair<QDate, const RecurringSeries*>> due;
    const RecordLoad<RecurringSeries> all = load();
    for (const auto& series : all.records) {
        for (QDate day : visitDaysBetween(*series, today, until)) {
            const QString id = visitId(series->id, day);
            // A deleted visit leaves no text but does leave a deletion time; without the second
            // check it would come back on the next run.
            if (!store().textView(jobs, id.toStdString()) && !store().deletionTime(jobs, id))
                due.emplace_back(day, series.get());
        }
    }
    if (due.empty())
        return 0;
    // Only numbers of the visits' years can be taken by a visit's number: one walk over the jobs.
    QStringList prefixes;
    // A run from December 20, 2025 over 60 days ends on February 18, 2026, so numbers of both 2025
    // and 2026 are gathered.
    for (int year = today.year(); year <= until.year(); ++year)
        prefixes << QStringLiteral("JOB-%1-").arg(year);
    QSet<QString> numbers;
    const auto keep = [&](const QString& number) {
        for (const QString& prefix : prefixes)
            if (number.startsWith(prefix))
                numbers.insert(number);
    };
    if (loadedJobs) {
        for (const auto& job : *loadedJobs)
            keep(job->jobNumber);
    } else {
        for (const QString& prefix : prefixes)
            numbers.unite(m_jobs.jobNumbers(prefix));
    }
    const auto taken = [&numbers](const QString& number) { return numbers.contains(number); };
    const DateTime now = DateTime::now();
    std::vector<std::pair<QString, RecordMap>> records;
    records.reserve(due.size());
    for (const auto& [day, series] : due) {
        const QString id = visitId(series->id, day);
        const QString number = visitNumber(id, day.year(), taken);
        // Numbers given out in this run count as taken too, as the new jobs are not stored until
        // the end.
        numbers.insert(number);
        records.emplace_back(id, makeVisit(*series, day, number, now).toJson());
    }
    store().putMany(jobs, records);
    return static_cast<int>(records.size());
}

// For changes that need an existing series: one that is gone throws here, before anything is
// written.
RecurringSeries SeriesService::stored(const QString& seriesId) const
{
    const auto series = find(seriesId);
    if (!series)
        throw RecordDeletedError("This series was deleted");
    return *series;
}

// Goes by the job's link to its series rather than by its id, so a visit moved to another day is
// still found, in its new place in the order.
std::vector<Job> SeriesService::visitsOf(const QString& seriesId)
{
    std::vector<Job> out;
    for (const auto& job : m_jobs.load().records)
        if (job->recurringJobId == seriesId)
            out.push_back(*job);
    std::stable_sort(out.begin(), out.end(),
                     [](const Job& a, const Job& b) { return a.scheduledDate < b.scheduledDate; });
    return out;
}

// Takes the visits on or after `from` that are still scheduled and have no invoice, and answers
// them so that they can be put back. With none to take, no deletion is recorded.
std::vector<deletions::RemovedRecord> SeriesService::removeOpenVisits(const QString& seriesId, QDate from)
{
    const QSet<QString> invoiced = invoicedJobIds(m_invoices);
    std::vector<QString> ids;
    for (const Job& job : visitsOf(seriesId))
        if (job.status == JobStatus::scheduled && job.scheduledDate.date() >= from && !invoiced.contains(job.id))
            ids.push_back(job.id);
    if (ids.empty())
        return {};
    return deletions::deleteRecords(store(), QStringLiteral("jobs"), ids, DateTime::now());
}

void SeriesService::skipVisit(const QString& seriesId, const QString& jobId)
{
    RecurringSeries series = stored(seriesId);
    const std::optional<Job> job = m_jobs.getById(jobId);
    // The day in the id comes first, because a visit that was moved has a different scheduled
    // date, and it is the original day the series has to leave out.
    QDate day = visitDay(seriesId, jobId);
    if (!day.isValid() && job)
        day = job->scheduledDate.date();
    if (day.isValid() && !series.isSkipped(day)) {
        // Inserting at the upper bound keeps the skipped days in order, provided they were so
        // before.
        series.skippedDates.insert(std::upper_bound(series.skippedDates.begin(), series.skippedDates.end(), day), day);
        series.updatedAt = DateTime::now();
        write(series);
    }
    // The day is skipped even when the job is already gone; a job that was started, finished or
    // invoiced is kept.
    if (job && job->status == JobStatus::scheduled && !invoicedJobIds(m_invoices).contains(jobId))
        deletions::deleteRecords(store(), QStringLiteral("jobs"), {jobId}, DateTime::now());
}

UndoRecord SeriesService::end(const QString& seriesId, QDate today)
{
    RecurringSeries series = stored(seriesId);
    UndoRecord undo;
    undo.what = QStringLiteral("the series' coming visits");
    // The series ends yesterday, so today's visit goes too: ended on March 10, its last day is
    // March 9. A series that ended earlier keeps its date, but open visits left over are still
    // removed.
    const QDate last = today.addDays(-1);
    if (!series.endDate || *series.endDate > last) {
        // The text has to be read before the write below replaces it. The final true marks the
        // series as changed rather than deleted, so undo writes it over the shortened one.
        if (auto before = store().getText(collection(), seriesId))
            undo.records.push_back({collection(), seriesId, std::move(*before), DateTime::now().toIsoString(), true});
        series.endDate = last;
        // The end date alone now limits the series.
        series.maxVisits.reset();
        series.updatedAt = DateTime::now();
        write(series);
    }
    for (auto& visit : removeOpenVisits(seriesId, today))
        undo.records.push_back(std::move(visit));
    return undo;
}

// Ends the old series the day before `from` and carries on as a new one from that day. The new
// series gets its own id, so the deletions recorded for the old visits do not block its visits on
// the same days.
RecurringSeries SeriesService::splitFrom(const QString& seriesId, QDate from, RecurringSeries next, QDate today)
{
    RecurringSeries old = stored(seriesId);
    if (old.maxVisits) {
        // Of 10 visits with 4 before `from`, the new series gets 6. Skipped days count as used,
        // and at least one visit is left.
        const int remaining = *old.maxVisits - visitsBefore(old, from);
        next.maxVisits = std::max(1, remaining);
    }
    next.startDate = from;
    // Each skipped day stays with the series that covers it: earlier days with the old one, `from`
    // and later with the new.
    next.skippedDates.erase(
        std::remove_if(next.skippedDates.begin(), next.skippedDates.end(), [from](QDate day) { return day < from; }),
        next.skippedDates.end());
    old.endDate = from.addDays(-1);
    old.maxVisits.reset();
    old.skippedDates.erase(
        std::remove_if(old.skippedDates.begin(), old.skippedDates.end(), [from](QDate day) { return day >= from; }),
        old.skippedDates.end());
    old.updatedAt = DateTime::now();
    write(old);
    // The old visits go before create fills the same days, so the two series' open visits do not
    // stand side by side.
    removeOpenVisits(seriesId, from);
    return create(std::move(next), today);
}

// Visits before `today`, and those invoiced or no longer scheduled, outlive the series. The
// removed visits join the series in one undo, so both come back together; a series not stored
// gives an empty undo.
UndoRecord SeriesService::remove(const QString& seriesId, QDate today)
{
    if (!find(seriesId))
        return {};
    std::vector<deletions::RemovedRecord> visits = removeOpenVisits(seriesId, today);
    UndoRecord undo = erase(seriesId);
    undo.records.insert(undo.records.end(), std::make_move_iterator(visits.begin()),
                        std::make_move_iterator(visits.end()));
    return undo;
}

} // namespace brightwick
