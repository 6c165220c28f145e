// Loading and reloading the job list, against parsing the stored JSON texts alone.
//   build/test/bench/bench_records --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
// Each benchmark times both sides in the same iterations and reports their ratio as a counter.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <malloc.h>
#include <random>

#include "core/storage/storage_service.h"
#include "platform/documents_folder.h"
#include "services/collection_services.h"

using namespace brightwick;
using Clock = std::chrono::steady_clock;

namespace {

Job makeJob(std::mt19937& random, int i)
{
    const DateTime created = DateTime::fromLocal(2024, 1 + i % 12, 1 + i % 28, 8, 30, 0, (i % 1000) * 1000);
    Job job;
    job.id = newRecordId();
    job.jobNumber = QString("JOB-2024-%1").arg(100000 + i);
    job.clientId = newRecordId();
    job.propertyId = newRecordId();
    job.serviceType = static_cast<ServiceType>(random() % 8);
    job.status = static_cast<JobStatus>(random() % 7);
    job.scheduledDate = DateTime::fromLocal(2024 + i % 3, 1 + random() % 12, 1 + random() % 28);
    job.scheduledTime = "9:30 AM";
    job.estimatedHours = 1.5 + (random() % 8) * 0.5;
    job.assignedCleanerIds = QStringList{newRecordId()};
    if (i % 3 == 0)
        job.clientNotes = "Please use the side door; the dog is friendly.";
    job.createdAt = created;
    job.updatedAt = created;
    return job;
}

struct JobStore {
    explicit JobStore(int count) : documents(dir.path())
    {
        reopen();
        StorageService& store = *storePtr;
        std::mt19937 random(7);
        std::vector<std::pair<QString, RecordMap>> records;
        for (int i = 0; i < count; ++i) {
            const Job job = makeJob(random, i);
            records.emplace_back(job.id, job.toJson());
        }
        store.putMany("jobs", records);
        store.forEachText("jobs", [&](std::string_view, std::string_view text) {
            texts.emplace_back(text);
            textBytes += text.size();
        });
    }
    // Opens the store anew, as a new process would: nothing decoded is kept.
    void reopen()
    {
        storePtr.reset();
        storePtr = std::make_unique<StorageService>(documents, [](const std::string&) {});
        storePtr->init();
    }
    StorageService& store() { return *storePtr; }
    QTemporaryDir dir;
    FixedDocumentsFolder documents;
    std::unique_ptr<StorageService> storePtr;
    std::vector<std::string> texts;
    std::size_t textBytes = 0;
};

// Parses every stored text where the store holds it, as a load reads it.
double parseAll(StorageService& store)
{
    const auto start = Clock::now();
    store.forEachText("jobs", [](std::string_view, std::string_view text) {
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    });
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// First load of the list (decode every record, sort) against parsing the same texts.
void BM_FirstLoadVsParse(benchmark::State& state)
{
    JobStore data(static_cast<int>(state.range(0)));
    double load = 0, parse = 0;
    for (auto _ : state) {
        state.PauseTiming();
        data.reopen();
        state.ResumeTiming();
        parse += parseAll(data.store());
        const auto start = Clock::now();
        JobService service(data.store());
        benchmark::DoNotOptimize(service.load());
        load += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["load_ms"] = load * 1e3 / state.iterations();
    state.counters["parse_ms"] = parse * 1e3 / state.iterations();
    state.counters["load/parse"] = load / parse;
}
BENCHMARK(BM_FirstLoadVsParse)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reloading after one status change, against the first load of the same collection.
void BM_RefreshAfterUpdateStatus(benchmark::State& state)
{
    JobStore data(static_cast<int>(state.range(0)));
    const auto firstStart = Clock::now();
    JobService service(data.store());
    auto list = service.load();
    const double first = std::chrono::duration<double>(Clock::now() - firstStart).count();
    std::mt19937 random(3);
    double refresh = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto& job = list.records[random() % list.records.size()];
        service.updateStatus(job->id, JobStatus::completed);
        state.ResumeTiming();
        const auto start = Clock::now();
        list = service.load();
        refresh += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["first_load_ms"] = first * 1e3;
    state.counters["refresh_ms"] = refresh * 1e3 / state.iterations();
    state.counters["refresh/first"] = refresh / state.iterations() / first;
}
BENCHMARK(BM_RefreshAfterUpdateStatus)->Arg(500)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(20);

// Heap held by the decoded job list, against the size of the JSON texts.
void BM_ListMemory(benchmark::State& state)
{
    JobStore data(static_cast<int>(state.range(0)));
    double ratio = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks;
        auto* service = new JobService(data.store());
        auto list = service->load();
        delete service; // the list alone keeps the records
        const std::size_t after = mallinfo2().uordblks;
        ratio = static_cast<double>(after - before) / static_cast<double>(data.textBytes);
        benchmark::DoNotOptimize(list);
    }
    state.counters["text_MB"] = static_cast<double>(data.textBytes) / 1e6;
    state.counters["list/text"] = ratio;
}
BENCHMARK(BM_ListMemory)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("TZ", "America/New_York", 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
