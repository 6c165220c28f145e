// The calendar with 50,000 jobs over five years against the same with 500: building the screen (the day
// index over the job list, the month's days and the selected day's cards) and painting it; and paging one
// month forward with the 50,000 jobs (a new page of days and its dots, painted), reported as the median of
// repetitions against one 60 Hz frame.
#include <QImage>

#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "core/storage/storage_service.h"
#include "support/bench_app_gui.h"
#include "ui/screens/calendar_screen.h"
#include "ui/widgets/navigator.h"

namespace {

using namespace brightwick;
using namespace brightwick::bench;

// The screen's "now": the middle of the five years, so the reachable two years are full of jobs.
const DateTime kNow = DateTime::fromLocal(2025, 6, 15, 10);
constexpr int kDays = 5 * 365;

// A store with `jobs` jobs spread evenly over five years around kNow, over jobs/10 clients with one
// property each.
struct Fixture : BenchStore {
    explicit Fixture(int jobs)
    {
        const int clients = std::max(1, jobs / 10);
        putNumberedClients(*store, clients, true);
        RecordMaps jobMaps;
        const DateTime start = kNow.dateOnly().addDays(-kDays / 2);
        for (int i = 0; i < jobs; ++i) {
            const long long day = static_cast<long long>(i) * kDays / jobs;
            const DateTime scheduled = start.addDays(day).addSecs(8 * 3600 + (i % 10) * 1800);
            jobMaps.emplace_back(QStringLiteral("job-%1").arg(i), numberedJob(i, clients, scheduled).toJson());
        }
        store->putMany("jobs", jobMaps);
        loadLists();
    }
};

void BM_CalendarBuildAndPaint(benchmark::State& state)
{
    Fixture& f = sharedFixture<Fixture>(static_cast<int>(state.range(0)));
    for (auto _ : state) // lays out and paints the month and the day's cards
        paintScreen([&](Navigator& navigator) {
            return new CalendarScreen(*f.providers, navigator, {.clock = [] { return kNow; }});
        });
    state.counters["jobs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CalendarBuildAndPaint)->Arg(500)->Arg(50'000)->Unit(benchmark::kMillisecond);

// One month forward and the calendar painted, with the 50,000 jobs. After the last reachable month the
// page goes back to the first one, untimed.
void BM_CalendarPageForward(benchmark::State& state)
{
    Fixture& f = sharedFixture<Fixture>(static_cast<int>(state.range(0)));
    Navigator navigator;
    auto* screen = new CalendarScreen(*f.providers, navigator, {.clock = [] { return kNow; }});
    showScreen(navigator, screen);
    CalendarView* calendar = screen->calendar();
    const QDate first = calendar->model()->rangeFirst();
    QImage image(calendar->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (!calendar->page(1)) {
            state.PauseTiming();
            calendar->setFocusedDay(first);
            state.ResumeTiming();
            continue;
        }
        calendar->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["jobs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CalendarPageForward)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // After the usual table: the ratio of the 50,000-job build to the 500-job build, and the paging median
    // against a frame.
    RatioReporter reporter(
        {{"calendar, 50,000 jobs / 500 jobs", "BM_CalendarBuildAndPaint/500", "BM_CalendarBuildAndPaint/50000"}},
        [](const RatioReporter& runs) {
            if (const auto paging = runs.median("BM_CalendarPageForward"))
                std::printf("calendar, one month forward with 50,000 jobs, median: %.2f ms "
                            "(bar: 16.7 ms)\n",
                            *paging);
        });
    return runGuiBenchmarks(argc, argv, &reporter);
}
