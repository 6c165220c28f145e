#pragma once
// Recurring series and their visits. A series is a record of the "recurring_jobs" collection; its
// visits are ordinary jobs written ahead of time, up to a horizon, with "recurringJobId" set. A visit's
// id is the series' id and the day ("<series id>-20270105"), and its job number is worked out from that
// id too, so two devices that roll one series forward write the same records, and a sync leaves one of
// each. A visit already stored, deleted (its deletion marker), or skipped in the series is not written
// again, so a visit changed on its own keeps its changes.

#include <QDate>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "models/recurring_series.h"
#include "services/collection_services.h"

namespace brightwick {

class SeriesService final : public CollectionService<RecurringSeries> {
public:
    // How far ahead visits are written: eight weeks.
    static constexpr int kHorizonDays = 56;

    SeriesService(StorageService& store, JobService& jobs, InvoiceService& invoices);

    std::optional<RecurringSeries> getById(const QString& id) const { return find(id); }

    // Stores a new series (new id, both times now, the fields as given) and writes its visits from
    // `today` up to the horizon.
    RecurringSeries create(RecurringSeries series, QDate today);

    // Writes the visits of every series from `today` through `today + horizonDays` that are not yet
    // stored, deleted or skipped, in one write. Returns how many it wrote. The job numbers in use are
    // taken from `loadedJobs` when given (the job list as loaded; reading them from the store costs a
    // walk over every stored job).
    int rollForward(QDate today, int horizonDays = kHorizonDays,
                    const std::vector<RecordPtr<Job>>* loadedJobs = nullptr);

    // Skips the visit: its day is remembered in the series and the visit goes, unless it is no longer
    // scheduled or has an invoice.
    void skipVisit(const QString& seriesId, const QString& jobId);
    // Ends the series before `today`: visits from today on that are still scheduled and have no
    // invoice go; done, cancelled and invoiced ones stay. Answers the visits that went and the series as
    // it was before.
    UndoRecord end(const QString& seriesId, QDate today);
    // "This and following visits": the series ends the day before `from`, and `next` (its fields as the
    // form left them) starts on `from` as a new series with the visits that remain of a number of
    // visits. Returns the new series.
    RecurringSeries splitFrom(const QString& seriesId, QDate from, RecurringSeries next, QDate today);
    // Ends the series as end() does and deletes its record; answers the series and the visits that went.
    UndoRecord remove(const QString& seriesId, QDate today);

    // The series' visits in the store, by day.
    std::vector<Job> visitsOf(const QString& seriesId);

    static QString visitId(const QString& seriesId, QDate day);
    // The day a visit of the series was written for, read from its id; invalid for any other id.
    static QDate visitDay(const QString& seriesId, const QString& jobId);
    // The job of the series' visit on `day`, numbered `number`, made at `now`.
    static Job makeVisit(const RecurringSeries& series, QDate day, const QString& number, const DateTime& now);
    // The number a visit asks for first: "JOB-" + its year + six digits from its id.
    static QString visitNumber(const QString& visitId, int year, const std::function<bool(const QString&)>& taken);

private:
    void sortRecords(std::vector<RecordPtr<RecurringSeries>>& records) const override;
    // Removes the series' visits from `from` on that are still scheduled and have no invoice.
    std::vector<deletions::RemovedRecord> removeOpenVisits(const QString& seriesId, QDate from);
    RecurringSeries stored(const QString& seriesId) const;

    JobService& m_jobs;
    InvoiceService& m_invoices;
};

} // namespace brightwick
