// "Sync Now" while the window paints: three snapshots of 20,000 client records each in the folder (other
// devices', no manifest, so every record is merged) and 60,000 records of this device's own in the store.
// A 16 ms timer records the largest gap between its ticks while the sync runs through the SyncRunner
// (export, then reading and parsing on a worker thread and merging in slices on the event loop); a
// spinner in a shown window repaints meanwhile. Beside it the same sync in one piece on the event loop
// (SyncService::syncNow: export and the plain import), whose total time the runner's is compared with.
//   build/hb/bench/bench_sync_stall_gui --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "core/storage/storage_service.h"
#include "platform/documents_folder.h"
#include "services/sync_runner.h"
#include "services/sync_service.h"
#include "support/bench_app_gui.h"
#include "support/sync_snapshots.h"
#include "ui/widgets/settings_rows.h"

using namespace brightwick;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRecordsPerSnapshot = 20'000;
constexpr int kSnapshots = 3;
constexpr int kOwnRecords = 60'000;

// The sync folder with the three snapshots, written once.
struct Folder {
    Folder()
    {
        for (int d = 0; d < kSnapshots; ++d) {
            const std::string text = bench::snapshotOf(d, kRecordsPerSnapshot).dump(2);
            QFile file(dir.path() + "/brightwick_device-" + QString::number(d) + ".json");
            file.open(QIODevice::WriteOnly);
            file.write(text.data(), static_cast<qint64>(text.size()));
        }
    }
    QTemporaryDir dir;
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
        // This device founds the group and approves the three others, whose snapshots are then merged.
        QFile::remove(folder().dir.path() + "/" + SyncService::manifestFileName());
        sync->ensureManifest();
        for (int d = 0; d < kSnapshots; ++d) {
            const std::string id = "device-" + std::to_string(d);
            RecordMap manifest = *sync->readManifest();
            manifest["pendingDevices"][id] = {{"name", "Device"}, {"requestedAt", "2025-03-14T09:00:00.000Z"}};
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
    for (auto _ : state) {
        state.PauseTiming();
        auto device = std::make_unique<Device>();
        SyncRunner runner(*device->sync, device->store);
        QEventLoop loop;
        int merged = -1;
        QObject::connect(&runner, &SyncRunner::finished, &loop, [&](int count) {
            merged = count;
            loop.quit();
        });
        QObject::connect(&runner, &SyncRunner::failed, &loop, [&] { loop.quit(); });
        QElapsedTimer sinceTick;
        double gap = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(16);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            gap = std::max(gap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        state.ResumeTiming();

        sinceTick.start();
        ticker.start();
        runner.syncNow();
        loop.exec();
        ticker.stop();
        gap = std::max(gap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);

        state.PauseTiming();
        if (merged != kSnapshots * kRecordsPerSnapshot) {
            state.SkipWithError("not every record was merged");
            break;
        }
        largestGap = std::max(largestGap, gap);
        slices = runner.slicesMerged();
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

} // namespace

int main(int argc, char** argv)
{
    return bench::runGuiBenchmarks(argc, argv);
}
