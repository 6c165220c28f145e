// The dashboard with 50,000 jobs, 20,000 clients and 20,000 invoices against a hundredth of that (500,
// 200, 200): building the screen (the four figures, the upcoming list) and painting it; and, on its own,
// the dashboard's rebuild after one job's status changed (the figures, the upcoming rows in place, and a
// repaint of the window), with the job list already reloaded, as the jobs screen's benchmark times it.
#include <QSignalBlocker>

#include <benchmark/benchmark.h>

#include <vector>

#include "core/storage/storage_service.h"
#include "support/bench_app_gui.h"
#include "ui/screens/dashboard/stat_card.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/widgets/navigator.h"

namespace {

using namespace brightwick;
using namespace brightwick::bench;

// The dashboard's "now": the middle of the jobs' two years.
const DateTime kNow = DateTime::fromLocal(2025, 6, 15, 11, 30);

// `hundredths` = 100: 50,000 jobs, 20,000 clients, 20,000 invoices; 1: 500, 200, 200. Jobs spread over a
// year either side of now with every status; clients and invoices with every status.
struct Fixture : BenchStore {
    explicit Fixture(int hundredths)
    {
        const int jobs = 500 * hundredths;
        const int clients = 200 * hundredths;
        const int invoices = 200 * hundredths;
        RecordMaps clientMaps, jobMaps, invoiceMaps;
        for (int i = 0; i < clients; ++i) {
            Client client = numberedClient(i);
            client.status = static_cast<ClientStatus>(i % 4);
            clientMaps.emplace_back(client.id, client.toJson());
        }
        const DateTime first = kNow.dateOnly().addDays(-365);
        const std::int64_t spanSeconds = 730LL * 86'400;
        for (int i = 0; i < jobs; ++i) {
            const DateTime at = first.addSecs(static_cast<std::int64_t>(i) * spanSeconds / jobs);
            Job job{.id = QStringLiteral("job-%1").arg(i),
                    .jobNumber = QStringLiteral("JOB-2025-%1").arg(i, 6, 10, QLatin1Char('0')),
                    .clientId = QStringLiteral("client-%1").arg(i % clients),
                    .propertyId = QStringLiteral("property-%1").arg(i % clients),
                    .status = static_cast<JobStatus>(i % 7),
                    .scheduledDate = at,
                    .scheduledTime = QStringLiteral("09:00-11:00"),
                    .createdAt = first,
                    .updatedAt = first};
            jobMaps.emplace_back(job.id, job.toJson());
        }
        for (int i = 0; i < invoices; ++i) {
            const Invoice invoice = numberedInvoice(i, clients, first);
            invoiceMaps.emplace_back(invoice.id, invoice.toJson());
        }
        store->putMany("clients", clientMaps);
        store->putMany("jobs", jobMaps);
        store->putMany("invoices", invoiceMaps);
        loadLists();
    }
};

DashboardScreen::Clock fixedClock()
{
    return [] { return kNow; };
}

void BM_DashboardBuildAndPaint(benchmark::State& state)
{
    Fixture& f = sharedFixture<Fixture>(static_cast<int>(state.range(0)));
    for (auto _ : state) // lays out and paints the whole dashboard
        paintScreen([&](Navigator& navigator) {
            return new DashboardScreen(*f.providers, navigator, {.clock = fixedClock()}, &navigator);
        });
    state.counters["jobs"] = static_cast<double>(f.providers->jobListProvider().state().size());
}
BENCHMARK(BM_DashboardBuildAndPaint)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

// One upcoming job's status changes (scheduled <-> in progress); the store write and the job list's reload
// are not timed (the notifier's signal is held back meanwhile), then the dashboard rebuilds and the window
// is painted again.
void BM_DashboardRebuildAfterStatusChange(benchmark::State& state)
{
    Fixture& f = sharedFixture<Fixture>(static_cast<int>(state.range(0)));
    ProviderContainer& p = *f.providers;
    Navigator navigator;
    auto* screen = new DashboardScreen(p, navigator, {.clock = fixedClock()}, &navigator);
    showScreen(navigator, screen);
    const QString jobId = screen->upcomingModel()->index(0, 0).data(UpcomingJobModel::JobIdRole).toString();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            const QSignalBlocker quiet(&p.jobListProvider());
            p.jobServiceProvider().updateStatus(jobId, round++ % 2 ? JobStatus::scheduled : JobStatus::inProgress);
            p.jobListProvider().refresh();
        }
        state.ResumeTiming();
        screen->rebuild();
        const QPixmap frame = navigator.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
    state.counters["jobs"] = static_cast<double>(p.jobListProvider().state().size());
}
BENCHMARK(BM_DashboardRebuildAfterStatusChange)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter({{"dashboard, 50,000 jobs, 20,000 clients and invoices / a hundredth of that",
                             "BM_DashboardBuildAndPaint/1", "BM_DashboardBuildAndPaint/100"}});
    return runGuiBenchmarks(argc, argv, &reporter);
}
