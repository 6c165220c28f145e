// The jobs screen with 50,000 jobs against the same with 500: building the screen (its list model over
// the job list, with the client and property lookups) and painting one viewport of cards. The list is
// model/view, so only the visible rows are painted; the ratio shows what the list length itself costs.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "core/storage/storage_service.h"
#include "support/bench_app_gui.h"
#include "ui/screens/jobs_screen.h"

namespace {

using namespace brightwick;
using namespace brightwick::bench;

// A store with `jobs` jobs over jobs/10 clients with one property each, and five cleaners.
struct Fixture : BenchStore {
    explicit Fixture(int jobs)
    {
        const int clients = std::max(1, jobs / 10);
        putNumberedClients(*store, clients, true);
        RecordMaps jobMaps, cleanerMaps;
        for (int i = 0; i < jobs; ++i)
            jobMaps.emplace_back(QStringLiteral("job-%1").arg(i),
                                 numberedJob(i, clients, DateTime::fromLocal(2025, 1, 1, 9).addDays(i % 365)).toJson());
        for (int i = 0; i < 5; ++i) {
            Cleaner cleaner{.id = QStringLiteral("cleaner-%1").arg(i),
                            .firstName = QStringLiteral("Cleaner"),
                            .lastName = QString::number(i)};
            cleanerMaps.emplace_back(cleaner.id, cleaner.toJson());
        }
        store->putMany("jobs", jobMaps);
        store->putMany("cleaners", cleanerMaps);
        loadLists();
    }
};

void BM_JobsScreenBuildAndPaint(benchmark::State& state)
{
    Fixture& f = sharedFixture<Fixture>(static_cast<int>(state.range(0)));
    for (auto _ : state) // lays out and paints one viewport of cards
        paintScreen([&](Navigator& navigator) { return new JobsScreen(*f.providers, navigator); });
    state.counters["jobs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_JobsScreenBuildAndPaint)->Arg(500)->Arg(50'000)->Unit(benchmark::kMillisecond);

// One job's status changes and the jobs model takes the reloaded list in place (dataChanged for that row;
// the views keep their current row and scroll position): the cost of JobListModel::setLists alone.
void BM_JobListInPlaceUpdate(benchmark::State& state)
{
    Fixture& f = sharedFixture<Fixture>(static_cast<int>(state.range(0)));
    JobListModel model;
    ProviderContainer& p = *f.providers;
    model.setLists(p.jobListProvider(), p.clientListProvider(), p.propertyListProvider(), p.cleanerListProvider(),
                   std::nullopt);
    const QString jobId = p.jobListProvider().state()[state.range(0) / 2]->id;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.jobServiceProvider().updateStatus(jobId, round++ % 2 ? JobStatus::completed : JobStatus::inProgress);
        p.jobListProvider().refresh();
        state.ResumeTiming();
        const RowUpdate update = model.setLists(p.jobListProvider(), p.clientListProvider(), p.propertyListProvider(),
                                                p.cleanerListProvider(), std::nullopt);
        benchmark::DoNotOptimize(update.changed);
    }
    state.counters["jobs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_JobListInPlaceUpdate)->Arg(500)->Arg(50'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // After the usual table: the ratio of the 50,000-job run to the 500-job run.
    RatioReporter reporter({{"jobs screen, 50,000 jobs / 500 jobs", "BM_JobsScreenBuildAndPaint/500",
                             "BM_JobsScreenBuildAndPaint/50000"}});
    return runGuiBenchmarks(argc, argv, &reporter);
}
