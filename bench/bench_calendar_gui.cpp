// The calendar with 50,000 jobs over five years against the same with 500: building the screen (the day
// index over the job list, the month's days and the selected day's cards) and painting it; and paging one
// month forward with the 50,000 jobs (a new page of days and its dots, painted), reported as the median of
// repetitions against one 60 Hz frame.
#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/storage/storage_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "platform/documents_folder.h"
#include "providers/providers.h"
#include "ui/screens/calendar_screen.h"
#include "ui/widgets/navigator.h"

namespace {

using namespace brightwick;

// The screen's "now": the middle of the five years, so the reachable two years are full of jobs.
const DateTime kNow = DateTime::fromLocal(2025, 6, 15, 10);
constexpr int kDays = 5 * 365;

// A store with `jobs` jobs spread evenly over five years around kNow, over jobs/10 clients with one
// property each.
struct Fixture {
    explicit Fixture(int jobs) : documents(dir.path()), store(std::make_unique<StorageService>(documents))
    {
        store->init();
        const int clients = std::max(1, jobs / 10);
        std::vector<std::pair<QString, RecordMap>> clientMaps, propertyMaps, jobMaps;
        for (int i = 0; i < clients; ++i) {
            Client client{.id = QStringLiteral("client-%1").arg(i),
                          .email = QStringLiteral("c%1@example.com").arg(i),
                          .firstName = QStringLiteral("Client"),
                          .lastName = QStringLiteral("Number %1").arg(i),
                          .phone = QStringLiteral("207-555-0100")};
            clientMaps.emplace_back(client.id, client.toJson());
            Property property{.id = QStringLiteral("property-%1").arg(i),
                              .clientId = client.id,
                              .name = QStringLiteral("Home %1").arg(i),
                              .address = QStringLiteral("%1 Elm St").arg(i),
                              .city = QStringLiteral("Portland"),
                              .zipCode = QStringLiteral("04101")};
            propertyMaps.emplace_back(property.id, property.toJson());
        }
        const DateTime start = kNow.dateOnly().addDays(-kDays / 2);
        for (int i = 0; i < jobs; ++i) {
            const long long day = static_cast<long long>(i) * kDays / jobs;
            Job job{.id = QStringLiteral("job-%1").arg(i),
                    .jobNumber = QStringLiteral("JOB-2025-%1").arg(i),
                    .clientId = QStringLiteral("client-%1").arg(i % clients),
                    .propertyId = QStringLiteral("property-%1").arg(i % clients),
                    .serviceType = static_cast<ServiceType>(i % 8),
                    .status = static_cast<JobStatus>(i % 7),
                    .scheduledDate = start.addDays(day).addSecs(8 * 3600 + (i % 10) * 1800),
                    .scheduledTime = QStringLiteral("09:00-11:00")};
            jobMaps.emplace_back(job.id, job.toJson());
        }
        store->putMany("clients", clientMaps);
        store->putMany("properties", propertyMaps);
        store->putMany("jobs", jobMaps);
        providers = std::make_unique<ProviderContainer>(*store);
        // Load the lists once, as start-up does: the benchmark times the screen, not the store.
        providers->jobListProvider();
        providers->clientListProvider();
        providers->propertyListProvider();
    }

    QTemporaryDir dir;
    FixedDocumentsFolder documents;
    std::unique_ptr<StorageService> store;
    std::unique_ptr<ProviderContainer> providers;
};

Fixture& fixture(int jobs)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& slot = fixtures[jobs];
    if (!slot)
        slot = std::make_unique<Fixture>(jobs);
    return *slot;
}

void BM_CalendarBuildAndPaint(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Navigator navigator;
        auto* screen = new CalendarScreen(*f.providers, navigator, nullptr, [] { return kNow; });
        navigator.setRoot(screen);
        navigator.resize(1200, 800);
        const QPixmap frame = navigator.grab(); // lays out and paints the month and the day's cards
        benchmark::DoNotOptimize(frame.cacheKey());
    }
    state.counters["jobs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CalendarBuildAndPaint)->Arg(500)->Arg(50'000)->Unit(benchmark::kMillisecond);

// One month forward and the calendar painted, with the 50,000 jobs. After the last reachable month the
// page goes back to the first one, untimed.
void BM_CalendarPageForward(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    Navigator navigator;
    auto* screen = new CalendarScreen(*f.providers, navigator, nullptr, [] { return kNow; });
    navigator.setRoot(screen);
    navigator.resize(1200, 800);
    navigator.grab();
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

// Prints the ratio of the 50,000-job build to the 500-job build, and the paging median against a frame.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_median[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto small = m_seconds.find("BM_CalendarBuildAndPaint/500");
        const auto large = m_seconds.find("BM_CalendarBuildAndPaint/50000");
        if (small != m_seconds.end() && large != m_seconds.end() && small->second > 0)
            std::printf("calendar, 50,000 jobs / 500 jobs: %.2f (bar: at most 3)\n", large->second / small->second);
        const auto paging = m_median.find("BM_CalendarPageForward");
        if (paging != m_median.end())
            std::printf("calendar, one month forward with 50,000 jobs, median: %.2f ms (bar: 16.7 ms)\n",
                        paging->second);
    }

private:
    std::map<std::string, double> m_seconds;
    std::map<std::string, double> m_median;
};

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    applyTallowTheme(buildTallowTheme(ThemeState{}));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
