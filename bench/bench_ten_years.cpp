// Sync with ten years of a larger business (bench/support/ten_years.h: 390,000 records), each figure
// against its floor, side by side in one run:
//   - a peer's snapshot that did not change since it was merged, imported as the import does it now
//     (its stamp looked at) against the way imports went before (read, parsed and merged whole);
//   - the same snapshot with 100 records changed, and into an empty store, against reading its bytes;
//   - of that, the scan of the snapshot's text for its records, on one thread and on several;
//     the peak memory of the import against the snapshot's size;
//   - publishing one changed record: the bytes written and the time, and of that the time on the event loop;
//   - writing the whole snapshot, for comparison.
// The data set is generated into a temporary folder at the start of the run (about a minute).
//
//   build/bench-release/bench/bench_ten_years --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fcntl.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/io/file_io.h"
#include "core/json/bounded_parser.h"
#include "core/json/fast_json.h"
#include "core/storage/storage_service.h"
#include "platform/documents_folder.h"
#include "services/snapshot_merger.h"
#include "services/sync_publisher.h"
#include "services/sync_service.h"
#include "support/process_memory.h"
#include "support/ten_years.h"

using namespace brightwick;
using bench::statusKb;

namespace {

constexpr int kChanged = bench::PeerSnapshot::kChanged;
constexpr const char* kPeer = "peer-device";

// The peak resident memory from now on is measured from here.
std::uint64_t resetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKb("VmRSS");
}

void quiet(const std::string&) {}

// A store of its own with a sync service over the shared folder.
struct Device {
    explicit Device(const QString& folder, const QString& documents) : docs(documents), store(docs, quiet)
    {
        QDir().mkpath(documents);
        store.init();
        sync = std::make_unique<SyncService>(store, nullptr, 2000);
        sync->setSyncDirectory(folder);
    }
    FixedDocumentsFolder docs;
    StorageService store;
    std::unique_ptr<SyncService> sync;
};

// The data set: a folder with the peer's snapshot, and a store holding the same records (a copy of its
// box files is made for every device that needs one).
struct TenYearsData {
    TenYearsData()
    {
        QElapsedTimer clock;
        clock.start();
        QDir().mkpath(folder());
        const bench::TenYears data;
        records = data.records();
        {
            Device seed(folder(), storeTemplate());
            data.putInto(seed.store);
        }
        peer = std::make_unique<bench::PeerSnapshot>(data, snapshotPath(), kPeer);
        std::fprintf(stderr, "ten years: %d records, snapshot %.1f MB, box files %.1f MB, made in %.0f s\n", records,
                     static_cast<double>(peer->text().size()) / 1e6, static_cast<double>(boxBytes()) / 1e6,
                     static_cast<double>(clock.elapsed()) / 1000.0);
    }

    QString folder() const { return dir.path() + "/folder"; }
    QString storeTemplate() const { return dir.path() + "/store"; }
    QString snapshotPath() const { return folder() + "/brightwick_" + kPeer + ".json"; }

    // A copy of the store's box files for a device of its own.
    QString copyStore(const QString& name) const
    {
        const QString target = dir.path() + "/" + name;
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        for (const QString& file : QDir(storeTemplate()).entryList({"*.box"}, QDir::Files))
            QFile::copy(storeTemplate() + "/" + file, target + "/" + file);
        return target;
    }
    std::uint64_t boxBytes() const
    {
        std::uint64_t total = 0;
        for (const QFileInfo& file : QDir(storeTemplate()).entryInfoList({"*.box"}, QDir::Files))
            total += static_cast<std::uint64_t>(file.size());
        return total;
    }

    QTemporaryDir dir;
    int records = 0;
    std::unique_ptr<bench::PeerSnapshot> peer;
};

TenYearsData& data()
{
    static TenYearsData shared;
    return shared;
}

// A device holding every record, which has merged the peer's snapshot once.
Device& holdingDevice()
{
    static Device device(data().folder(), data().copyStore("holding"));
    static const bool merged = [] {
        device.sync->importData();
        return true;
    }();
    (void)merged;
    return device;
}

// The floor: the snapshot's bytes read whole into memory, as an import must.
void BM_ReadSnapshotBytes(benchmark::State& state)
{
    const std::filesystem::path path(data().snapshotPath().toStdString());
    for (auto _ : state) {
        io::FileHandle file = io::openFile(path, O_RDONLY);
        const auto size = static_cast<std::size_t>(io::fileSize(file, path));
        auto bytes = io::allocateLarge(size);
        benchmark::DoNotOptimize(io::readAt(file, bytes.get(), size, 0, path));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data().peer->text().size()));
}
BENCHMARK(BM_ReadSnapshotBytes)->Unit(benchmark::kMillisecond);

// The way an import went before: the file read and parsed whole, every record compared with the store.
void BM_ImportUnchangedAsBefore(benchmark::State& state)
{
    Device& device = holdingDevice();
    for (auto _ : state) {
        QFile file(data().snapshotPath());
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        const RecordMap document = json::parseBounded(std::string_view(bytes.constData(), bytes.size()));
        const MergePlan plan = SnapshotMerger(DateTime::now()).plan(document, StoreRecords(device.store));
        if (plan.result.merged != 0)
            state.SkipWithError("the unchanged snapshot merged records");
    }
}
BENCHMARK(BM_ImportUnchangedAsBefore)->Unit(benchmark::kMillisecond)->Iterations(1);

// Now: the file's stamp is looked at, and it is passed over.
void BM_ImportUnchanged(benchmark::State& state)
{
    Device& device = holdingDevice();
    for (auto _ : state) {
        if (device.sync->importData() != 0 || device.sync->lastImport().snapshotsUnchanged != 1)
            state.SkipWithError("the unchanged snapshot was read");
    }
}
BENCHMARK(BM_ImportUnchanged)->Unit(benchmark::kMillisecond);

void BM_Import100Changed(benchmark::State& state)
{
    Device& device = holdingDevice();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        data().peer->changeRecords();
        const std::uint64_t before = resetPeak();
        state.ResumeTiming();
        const int merged = device.sync->importData();
        state.PauseTiming();
        peak = std::max(peak, static_cast<double>(statusKb("VmHWM") - before) * 1024.0);
        if (merged != kChanged)
            state.SkipWithError("not the 100 changed records");
        state.ResumeTiming();
    }
    state.counters["peak/snapshot"] = peak / static_cast<double>(data().peer->text().size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data().peer->text().size()));
}
BENCHMARK(BM_Import100Changed)->Unit(benchmark::kMillisecond);

// The scan alone (json::scanDocument), on one thread (argument 1) and on as many as it takes (0).
void BM_ScanSnapshot(benchmark::State& state)
{
    const auto bytes = json::PaddedBytes::copyOf(data().peer->text());
    const json::ScanOptions options{.threads = static_cast<unsigned>(state.range(0))};
    for (auto _ : state) {
        const json::ScannedDocument doc =
            json::scanDocument(bytes, SnapshotMerger::collectionNames(), json::kMaxDepth, std::nullopt, options);
        benchmark::DoNotOptimize(doc.lists.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes->size()));
}
BENCHMARK(BM_ScanSnapshot)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ImportIntoEmptyStore(benchmark::State& state)
{
    double peak = 0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto device = std::make_unique<Device>(data().folder(), data().dir.path() + "/empty-" + QString::number(run++));
        const std::uint64_t before = resetPeak();
        state.ResumeTiming();
        const int merged = device->sync->importData();
        state.PauseTiming();
        peak = std::max(peak, static_cast<double>(statusKb("VmHWM") - before) * 1024.0);
        if (merged != data().records)
            state.SkipWithError("not every record was merged");
        const QString path = device->store.directory();
        device.reset();
        QDir(path).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["peak/snapshot"] = peak / static_cast<double>(data().peer->text().size());
}
BENCHMARK(BM_ImportIntoEmptyStore)->Unit(benchmark::kMillisecond)->Iterations(2);

// Publishing one changed record of a ten-year store, whose whole snapshot is in the folder: the bytes
// written, the time from the start of the publication to its end (on the writer thread), and the part of
// it spent on the event loop.
void BM_PublishOneChange(benchmark::State& state)
{
    static Device device(data().dir.path() + "/own-folder", data().copyStore("publishing"));
    SyncPublisher& publisher = device.sync->publisher();
    static const bool ready = [] {
        device.sync->setSyncEnabled(true);
        device.sync->exportData(); // the whole snapshot and its journal in the folder
        return true;
    }();
    (void)ready;
    std::size_t bytes = 0;
    double onLoop = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto [id, text] = bench::TenYears().editedRecord("jobs", (n++ * 7919) % bench::TenYears::kJobs,
                                                               DateTime::now().toIsoString());
        device.store.put("jobs", id, RecordMap::parse(text));
        QEventLoop loop;
        QObject::connect(&publisher, &SyncPublisher::published, &loop, &QEventLoop::quit);
        QObject::connect(&publisher, &SyncPublisher::failed, &loop, &QEventLoop::quit);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        if (!publisher.publishPending())
            state.SkipWithError("nothing to publish");
        const qint64 started = clock.nsecsElapsed();
        loop.exec();
        state.PauseTiming();
        onLoop = std::max(onLoop, static_cast<double>(started) / 1e6);
        bytes = std::max(bytes, publisher.lastReport().bytesWritten);
        if (publisher.lastReport().whole)
            state.SkipWithError("the whole snapshot was written");
        state.ResumeTiming();
    }
    state.counters["bytes_written"] = static_cast<double>(bytes);
    state.counters["event_loop_ms"] = onLoop;
}
BENCHMARK(BM_PublishOneChange)->Unit(benchmark::kMillisecond)->Iterations(20);

// For comparison: the whole snapshot of the ten-year store, as "Sync Now" writes it.
void BM_WriteWholeSnapshot(benchmark::State& state)
{
    Device& device = holdingDevice();
    for (auto _ : state)
        device.sync->exportData();
}
BENCHMARK(BM_WriteWholeSnapshot)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
