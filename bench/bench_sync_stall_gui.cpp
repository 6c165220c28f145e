// "Sync Now" while the window paints: three snapshots of 20,000 client records each in the folder (other
// devices', signed by their keys, which this device approved, so every record is merged) and 60,000 records of this
// device's own in the store. And the import of the folder watch with ten years of records (bench/support/ten_years.h)
// in the store and in a peer's snapshot, unchanged since it was merged and with 100 records changed, the lists reloaded
// after it as start-up wires it, with the same 16 ms probe.
// A 16 ms timer records the largest gap between its ticks while the sync runs through the SyncRunner
// (export, then reading and parsing on a worker thread and merging in slices on the event loop); a
// spinner in a shown window repaints meanwhile. Beside it the same sync in one piece on the event loop
// (SyncService::syncNow: export and the plain import), whose total time the runner's is compared with.
//   build/hb/bench/bench_sync_stall_gui --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/storage/storage_service.h"
#include "platform/documents_folder.h"
#include "providers/providers.h"
#include "services/sync_runner.h"
#include "services/sync_service.h"
#include "services/sync_signing.h"
#include "support/bench_app_gui.h"
#include "support/sync_snapshots.h"
#include "support/ten_years.h"
#include "ui/widgets/settings_rows.h"

using namespace brightwick;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRecordsPerSnapshot = 20'000;
constexpr int kSnapshots = 3;
constexpr int kOwnRecords = 60'000;

// The sync folder with the three snapshots, written once, each signed by its device's key.
struct Folder {
    Folder()
    {
        for (int d = 0; d < kSnapshots; ++d) {
            keys.push_back(crypto::SigningKey::generate());
            const std::string text =
                syncsign::signSnapshot(bench::snapshotOf(d, kRecordsPerSnapshot).dump(2), keys.back());
            QFile file(dir.path() + "/brightwick_device-" + QString::number(d) + ".json");
            file.open(QIODevice::WriteOnly);
            file.write(text.data(), static_cast<qint64>(text.size()));
        }
    }
    QTemporaryDir dir;
    std::vector<crypto::SigningKey> keys; // device d's
};

Folder& folder()
{
    static Folder shared;
    return shared;
}

// A device whose store holds its own 60,000 records; its snapshot is removed when it goes.
struct Device {
    Device() : documents(dir.path()), store(documents, [](const std::string&) {})
    {
        store.init();
        std::vector<std::pair<QString, RecordMap>> records;
        records.reserve(kOwnRecords);
        for (int n = 0; n < kOwnRecords; ++n) {
            RecordMap r = bench::syncClient("own", n);
            records.emplace_back(QString::fromStdString(r["id"].get<std::string>()), std::move(r));
        }
        store.putMany("clients", records);
        sync = std::make_unique<SyncService>(store, nullptr, 2000);
        sync->setSyncDirectory(folder().dir.path());
        sync->setDeviceName("Bench");
        // This device founds the group (signing its membership) and approves the three others with the
        // keys they asked with, so that their signed snapshots are merged.
        QFile::remove(folder().dir.path() + "/" + SyncService::manifestFileName());
        sync->ensureManifest();
        for (int d = 0; d < kSnapshots; ++d) {
            const std::string id = "device-" + std::to_string(d);
            RecordMap manifest = *sync->readManifest();
            manifest["pendingDevices"][id] = {{"name", "Device"},
                                              {"requestedAt", "2025-03-14T09:00:00.000Z"},
                                              {"publicKey", folder().keys[d].publicKeyText()}};
            sync->writeManifest(manifest);
            sync->approveDevice(QString::fromStdString(id));
        }
    }
    ~Device()
    {
        QFile::remove(folder().dir.path() + "/" + SyncService::snapshotFileName(sync->deviceId()));
        QFile::remove(folder().dir.path() + "/" + SyncService::manifestFileName());
    }
    QTemporaryDir dir;
    FixedDocumentsFolder documents;
    StorageService store;
    std::unique_ptr<SyncService> sync;
};

// Starts the runner and runs the event loop until it ends, while a 16 ms timer probes the loop: what the
// runner merged (-1 when it failed) and the largest gap between two ticks, in milliseconds.
struct ProbedRun {
    int merged = -1;
    double largestGapMs = 0;
};
ProbedRun runProbed(SyncRunner& runner, const std::function<void()>& start)
{
    QEventLoop loop;
    ProbedRun run;
    QObject::connect(&runner, &SyncRunner::finished, &loop, [&](int count) {
        run.merged = count;
        loop.quit();
    });
    QObject::connect(&runner, &SyncRunner::failed, &loop, [&] { loop.quit(); });
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(16);
    const auto tick = [&] {
        run.largestGapMs = std::max(run.largestGapMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    };
    QObject::connect(&ticker, &QTimer::timeout, tick);
    sinceTick.start();
    ticker.start();
    start();
    loop.exec();
    ticker.stop();
    tick();
    return run;
}

// One "Sync Now" of each kind, untimed, before the first timed one: whichever benchmark runs first
// would otherwise also pay for the process's first imports and exports (fresh memory, threads).
void warmUp()
{
    static const bool done = [] {
        for (int kind = 0; kind < 2; ++kind) {
            auto device = std::make_unique<Device>();
            if (kind == 0) {
                SyncRunner runner(*device->sync, device->store);
                runProbed(runner, [&runner] { runner.syncNow(); });
            } else {
                device->sync->syncNow();
            }
        }
        return true;
    }();
    (void)done;
}

void BM_SyncNowThroughTheRunner(benchmark::State& state)
{
    folder();
    QWidget window;
    window.resize(200, 200);
    auto* spinner = new SettingsSpinner(ColorRole::accent, metrics::iconLarge, &window);
    spinner->move(80, 80);
    window.show();
    double largestGap = 0;
    int slices = 0;
    warmUp();
    for (auto _ : state) {
        state.PauseTiming();
        auto device = std::make_unique<Device>();
        auto runner = std::make_unique<SyncRunner>(*device->sync, device->store);
        state.ResumeTiming();
        const auto [merged, gap] = runProbed(*runner, [&runner] { runner->syncNow(); });

        state.PauseTiming();
        if (merged != kSnapshots * kRecordsPerSnapshot) {
            state.SkipWithError("not every record was merged");
            break;
        }
        largestGap = std::max(largestGap, gap);
        slices = runner->slicesMerged();
        runner.reset(); // as the device is, outside the timing
        device.reset();
        state.ResumeTiming();
    }
    state.counters["largest_gap_ms"] = largestGap;
    state.counters["slices"] = slices;
}
BENCHMARK(BM_SyncNowThroughTheRunner)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SyncNowInOnePiece(benchmark::State& state)
{
    folder();
    warmUp();
    for (auto _ : state) {
        state.PauseTiming();
        auto device = std::make_unique<Device>();
        state.ResumeTiming();
        const int merged = device->sync->syncNow();
        state.PauseTiming();
        if (merged != kSnapshots * kRecordsPerSnapshot) {
            state.SkipWithError("not every record was merged");
            break;
        }
        device.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SyncNowInOnePiece)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ten years of records in the store (with every list loaded) and in a peer's snapshot, merged once.
struct TenYearsDevice {
    TenYearsDevice() : documents(dir.path() + "/store"), store(documents, [](const std::string&) {})
    {
        QDir().mkpath(dir.path() + "/store");
        QDir().mkpath(folder());
        store.init();
        const bench::TenYears data;
        data.putInto(store);
        peer = std::make_unique<bench::PeerSnapshot>(data, folder() + "/brightwick_peer-device.json", "peer-device");
        sync = std::make_unique<SyncService>(store, nullptr, 2000);
        sync->setSyncDirectory(folder());
        providers = std::make_unique<ProviderContainer>(store, sync.get());
        providers->refreshAllLists();
        sync->importData(); // merged once: remembered
    }
    QString folder() const { return dir.path() + "/folder"; }
    QTemporaryDir dir;
    FixedDocumentsFolder documents;
    StorageService store;
    std::unique_ptr<SyncService> sync;
    std::unique_ptr<ProviderContainer> providers;
    std::unique_ptr<bench::PeerSnapshot> peer;
};

// The folder watch's import through the runner, the lists reloaded after it, while a 16 ms timer probes.
void BM_TenYearsWatchImport(benchmark::State& state)
{
    static TenYearsDevice device;
    const bool changed = state.range(0) != 0;
    double largestGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (changed)
            device.peer->changeRecords();
        SyncRunner& runner = device.sync->runner();
        state.ResumeTiming();
        const auto [merged, gap] = runProbed(runner, [&runner] { runner.importNow(); });
        state.PauseTiming();
        if (merged != (changed ? bench::PeerSnapshot::kChanged : 0)) {
            state.SkipWithError("not what the snapshot brought");
            break;
        }
        largestGap = std::max(largestGap, gap);
        state.ResumeTiming();
    }
    state.counters["largest_gap_ms"] = largestGap;
}
BENCHMARK(BM_TenYearsWatchImport)->ArgName("changed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::runGuiBenchmarks(argc, argv);
}
