// Recurring series over ten years of jobs (bench/support/ten_years.h: 250,000 jobs in the store), side by
// side in one run:
//   - rolling 500 weekly series forward by eight weeks (the visits due are worked out, their ids looked up,
//     their numbers kept unique against every stored job, and written in one write), against writing the
//     same visits with putMany, the floor;
//   - the check when nothing is due (what start-up and each new day cost once the visits are written).
// The job lists are loaded first, as they are in the application when the series roll forward.
//
//   build/bench-release/bench/bench_series --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/storage/storage_service.h"
#include "platform/documents_folder.h"
#include "services/series_service.h"
#include "support/ten_years.h"

using namespace brightwick;

namespace {

constexpr int kSeries = 500;

struct Data {
    Data()
        : docs(dir.path()), store(docs, [](const std::string&) {}), jobs(store), invoices(store),
          series(store, jobs, invoices)
    {
        store.init();
        std::vector<std::pair<QString, std::string>> jobTexts;
        bench::TenYears().forEach([&](const QString& collection, const QString& id, std::string text) {
            if (collection == QLatin1String("jobs"))
                jobTexts.emplace_back(id, std::move(text));
        });
        store.putTexts("jobs", jobTexts);
        std::vector<std::pair<QString, RecordMap>> made;
        const DateTime now = DateTime::now();
        for (int i = 0; i < kSeries; ++i) {
            RecurringSeries s;
            s.id = newRecordId();
            s.clientId = QStringLiteral("client-%1").arg(i);
            s.propertyId = QStringLiteral("property-%1").arg(i);
            s.scheduledTime = QStringLiteral("09:00-11:00");
            s.checklist = {QStringLiteral("Kitchen"), QStringLiteral("Bathrooms"), QStringLiteral("Floors")};
            s.rule.weekdays = {i % 5 + 1};
            s.startDate = today;
            s.createdAt = s.updatedAt = now;
            made.emplace_back(s.id, s.toJson());
        }
        store.putMany("recurring_jobs", made);
        loaded = jobs.load(); // the job list as loaded at start-up
    }

    // The visits the last roll wrote: the stored jobs of the series.
    std::vector<QString> visitIds()
    {
        std::vector<QString> ids;
        for (const auto& one : series.load().records)
            for (QDate day = today; day <= today.addDays(SeriesService::kHorizonDays); day = day.addDays(1))
                if (store.textView("jobs", SeriesService::visitId(one->id, day).toStdString()))
                    ids.push_back(SeriesService::visitId(one->id, day));
        return ids;
    }

    QTemporaryDir dir;
    FixedDocumentsFolder docs;
    StorageService store;
    JobService jobs;
    InvoiceService invoices;
    SeriesService series;
    RecordLoad<Job> loaded;
    const QDate today = DateTime::now().toLocal().date();
};

Data& data()
{
    static Data shared;
    return shared;
}

void BM_RollForward500Series(benchmark::State& state)
{
    Data& d = data();
    int written = 0;
    for (auto _ : state) {
        written = d.series.rollForward(d.today, SeriesService::kHorizonDays, &d.loaded.records);
        state.PauseTiming();
        d.store.removeMany("jobs", d.visitIds());
        d.loaded = d.jobs.load();
        state.ResumeTiming();
    }
    state.counters["visits"] = written;
}
BENCHMARK(BM_RollForward500Series)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PutManySameVisits(benchmark::State& state)
{
    Data& d = data();
    d.series.rollForward(d.today);
    std::vector<std::pair<QString, RecordMap>> visits;
    for (const QString& id : d.visitIds())
        visits.emplace_back(id, *d.store.get("jobs", id));
    d.store.removeMany("jobs", d.visitIds());
    (void)d.jobs.load();
    std::vector<QString> ids;
    for (const auto& visit : visits)
        ids.push_back(visit.first);
    for (auto _ : state) {
        d.store.putMany("jobs", visits);
        state.PauseTiming();
        d.store.removeMany("jobs", ids);
        (void)d.jobs.load();
        state.ResumeTiming();
    }
    state.counters["visits"] = static_cast<double>(visits.size());
}
BENCHMARK(BM_PutManySameVisits)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CheckWithNothingDue(benchmark::State& state)
{
    Data& d = data();
    d.series.rollForward(d.today);
    int written = 0;
    for (auto _ : state)
        written += d.series.rollForward(d.today);
    state.counters["visits"] = written;
}
BENCHMARK(BM_CheckWithNothingDue)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
