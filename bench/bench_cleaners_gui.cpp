// The cleaners screen with 500 cleaners and 50,000 jobs (the open-job counts take one pass over the jobs)
// against 500 cleaners without jobs and against a hundredth of both: building the screen and painting one
// viewport of cards. Beside it, the counts alone over 50,000 jobs, and the assign menu's advice for one job
// (its day and time against 500 cleaners' slots and the other 50,000 jobs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include "providers/providers.h"
#include "support/bench_app_gui.h"
#include "ui/screens/cleaners_screen.h"
#include "ui/widgets/navigator.h"
#include "views/cleaner_views.h"

namespace {

using namespace brightwick;
using namespace brightwick::bench;

// A store with `cleaners` cleaners (every third with weekday slots) and `jobs` jobs, each assigned to one
// or two cleaners, spread over a year, in all seven statuses.
struct Fixture : BenchStore {
    Fixture(int cleaners, int jobs)
    {
        RecordMaps cleanerMaps, jobMaps;
        const DateTime created = DateTime::fromLocal(2024, 1, 1, 9);
        for (int i = 0; i < cleaners; ++i) {
            Cleaner cleaner{.id = QStringLiteral("cleaner-%1").arg(i),
                            .userId = QStringLiteral("user-%1").arg(i),
                            .firstName = QStringLiteral("First%1").arg(i),
                            .lastName = QStringLiteral("Last%1").arg(i),
                            .email = QStringLiteral("cleaner%1@example.com").arg(i),
                            .phone = QStringLiteral("(207) 555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                            .hourlyRate = 20.0 + i % 10,
                            .status = static_cast<CleanerStatus>(i % 3),
                            .createdAt = created.addSecs(i),
                            .updatedAt = created.addSecs(i)};
            if (i % 3 == 0)
                for (int day = 1; day <= 5; ++day)
                    cleaner.availability.push_back({.id = QStringLiteral("slot-%1-%2").arg(i).arg(day),
                                                    .dayOfWeek = day,
                                                    .startTime = QStringLiteral("08:00"),
                                                    .endTime = QStringLiteral("16:00"),
                                                    .available = true});
            cleanerMaps.emplace_back(cleaner.id, cleaner.toJson());
        }
        for (int i = 0; i < jobs; ++i) {
            Job job = numberedJob(i, 1000, DateTime::fromLocal(2025, 1, 1, 9).addDays(i % 365));
            job.scheduledTime = QStringLiteral("%1:00-%2:00")
                                    .arg(8 + i % 8, 2, 10, QLatin1Char('0'))
                                    .arg(10 + i % 8, 2, 10, QLatin1Char('0'));
            job.assignedCleanerIds = {QStringLiteral("cleaner-%1").arg(i % std::max(1, cleaners))};
            if (i % 4 == 0)
                job.assignedCleanerIds << QStringLiteral("cleaner-%1").arg((i / 4) % std::max(1, cleaners));
            jobMaps.emplace_back(job.id, job.toJson());
        }
        store->putMany("cleaners", cleanerMaps);
        store->putMany("jobs", jobMaps);
        loadLists();
    }
};

void BM_CleanersScreenBuildAndPaint(benchmark::State& state)
{
    Fixture& f = sharedFixture<Fixture>(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        const QPixmap frame = paintScreen([&](Navigator& n) { return new CleanersScreen(*f.providers, n); });
        benchmark::DoNotOptimize(frame.cacheKey());
    }
    state.counters["cleaners"] = static_cast<double>(state.range(0));
    state.counters["jobs"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_CleanersScreenBuildAndPaint)
    ->Args({5, 500})
    ->Args({500, 0})
    ->Args({500, 50'000})
    ->Unit(benchmark::kMillisecond);

void BM_OpenJobCounts(benchmark::State& state)
{
    Fixture& f = sharedFixture<Fixture>(500, static_cast<int>(state.range(0)));
    const auto& jobs = f.providers->jobListProvider().state();
    for (auto _ : state) {
        const QHash<QString, int> counts = openJobCounts(jobs);
        benchmark::DoNotOptimize(counts.size());
    }
    state.counters["jobs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_OpenJobCounts)->Arg(50'000)->Unit(benchmark::kMillisecond);

// What opening an assign menu costs: one job's time against every cleaner's slots and the other jobs.
void BM_AssignAdvice(benchmark::State& state)
{
    Fixture& f = sharedFixture<Fixture>(500, static_cast<int>(state.range(0)));
    const auto& jobs = f.providers->jobListProvider().state();
    const auto& cleaners = f.providers->cleanerListProvider().state();
    const Job& job = *jobs[jobs.size() / 2];
    for (auto _ : state) {
        const AssignAdvisor advisor(job, jobs);
        int marked = 0;
        for (const CleanerPtr& cleaner : cleaners)
            marked += advisor.fitOf(*cleaner).marked() ? 1 : 0;
        benchmark::DoNotOptimize(marked);
    }
    state.counters["jobs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_AssignAdvice)->Arg(50'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // After the table: the 500-cleaner, 50,000-job build against the bar and against the smaller runs
    // (medians of the repetitions).
    RatioReporter reporter({}, [](const RatioReporter& runs) {
        const auto large = runs.seconds("BM_CleanersScreenBuildAndPaint/500/50000");
        if (!large)
            return;
        std::printf("cleaners screen, 500 cleaners and 50,000 jobs, median: %.2f ms (bar: at most 50 ms)\n", *large);
        if (const auto noJobs = runs.seconds("BM_CleanersScreenBuildAndPaint/500/0"); noJobs && *noJobs > 0)
            std::printf("  / 500 cleaners without jobs: %.2f\n", *large / *noJobs);
        if (const auto tiny = runs.seconds("BM_CleanersScreenBuildAndPaint/5/500"); tiny && *tiny > 0)
            std::printf("  / a hundredth (5 cleaners, 500 jobs): %.2f\n", *large / *tiny);
    });
    return runGuiBenchmarks(argc, argv, &reporter);
}
