// The jobs screen with 50,000 jobs against the same with 500: building the screen (its list model over
// the job list, with the client and property lookups) and painting one viewport of cards. The list is
// model/view, so only the visible rows are painted; the ratio shows what the list length itself costs.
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
#include "ui/screens/jobs_screen.h"
#include "ui/widgets/navigator.h"

namespace {

using namespace brightwick;

// A store with `jobs` jobs over jobs/10 clients with one property each, and five cleaners.
struct Fixture {
    explicit Fixture(int jobs) : documents(dir.path()), store(std::make_unique<StorageService>(documents))
    {
        store->init();
        const int clients = std::max(1, jobs / 10);
        std::vector<std::pair<QString, RecordMap>> clientMaps, propertyMaps, jobMaps, cleanerMaps;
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
        for (int i = 0; i < jobs; ++i) {
            Job job{.id = QStringLiteral("job-%1").arg(i),
                    .jobNumber = QStringLiteral("JOB-2025-%1").arg(i),
                    .clientId = QStringLiteral("client-%1").arg(i % clients),
                    .propertyId = QStringLiteral("property-%1").arg(i % clients),
                    .serviceType = static_cast<ServiceType>(i % 8),
                    .status = static_cast<JobStatus>(i % 7),
                    .scheduledDate = DateTime::fromLocal(2025, 1, 1, 9).addDays(i % 365),
                    .scheduledTime = QStringLiteral("09:00-11:00")};
            jobMaps.emplace_back(job.id, job.toJson());
        }
        for (int i = 0; i < 5; ++i) {
            Cleaner cleaner{.id = QStringLiteral("cleaner-%1").arg(i),
                            .firstName = QStringLiteral("Cleaner"),
                            .lastName = QString::number(i)};
            cleanerMaps.emplace_back(cleaner.id, cleaner.toJson());
        }
        store->putMany("clients", clientMaps);
        store->putMany("properties", propertyMaps);
        store->putMany("jobs", jobMaps);
        store->putMany("cleaners", cleanerMaps);
        providers = std::make_unique<ProviderContainer>(*store);
        // Load the lists once, as start-up does: the benchmark times the screen, not the store.
        providers->jobListProvider();
        providers->clientListProvider();
        providers->propertyListProvider();
        providers->cleanerListProvider();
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

void BM_JobsScreenBuildAndPaint(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Navigator navigator;
        auto* screen = new JobsScreen(*f.providers, navigator);
        navigator.setRoot(screen);
        navigator.resize(1200, 800);
        const QPixmap frame = navigator.grab(); // lays out and paints one viewport of cards
        benchmark::DoNotOptimize(frame.cacheKey());
    }
    state.counters["jobs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_JobsScreenBuildAndPaint)->Arg(500)->Arg(50'000)->Unit(benchmark::kMillisecond);

// One job's status changes and the jobs model takes the reloaded list in place (dataChanged for that row;
// the views keep their current row and scroll position): the cost of JobListModel::setLists alone.
void BM_JobListInPlaceUpdate(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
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

// Prints the ratio of the 50,000-job run to the 500-job run after the usual table.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto small = m_seconds.find("BM_JobsScreenBuildAndPaint/500");
        const auto large = m_seconds.find("BM_JobsScreenBuildAndPaint/50000");
        if (small != m_seconds.end() && large != m_seconds.end() && small->second > 0)
            std::printf("jobs screen, 50,000 jobs / 500 jobs: %.2f (bar: at most 3)\n", large->second / small->second);
    }

private:
    std::map<std::string, double> m_seconds;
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
