// The daily backup of ten years of records (bench/support/ten_years.h: 20,000 clients, 20,000 properties,
// 250,000 jobs, 100,000 invoices) while the window paints. A 16 ms timer records the largest gap between
// its ticks while AutoBackup runs: the snapshot of the stored texts on the event loop, then writing,
// reading back, hashing, counting and rotating on a worker thread; a spinner in a shown window repaints
// meanwhile. Beside it the same backup in one piece on the event loop (BackupService::backupNow, as a bulk
// change waits for it), and the snapshot alone, the event loop's whole share of the daily backup.
//   build/test/bench/bench_backup_stall_gui --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "core/storage/storage_service.h"
#include "platform/documents_folder.h"
#include "services/backup_service.h"
#include "support/bench_app_gui.h"
#include "support/ten_years.h"
#include "ui/widgets/settings_rows.h"

using namespace brightwick;

namespace {

// Ten years in a store opened afresh (as a start-up finds it: the texts are those of the box files).
struct TenYearsStore {
    TenYearsStore() : documents(dir.path())
    {
        {
            StorageService filling(documents, [](const std::string&) {});
            filling.init();
            bench::TenYears().putInto(filling);
        }
        store = std::make_unique<StorageService>(documents, [](const std::string&) {});
        store->init();
        backups = std::make_unique<BackupService>(*store);
    }
    void removeBackups() const { QDir(backups->folder()).removeRecursively(); }
    QTemporaryDir dir;
    FixedDocumentsFolder documents;
    std::unique_ptr<StorageService> store;
    std::unique_ptr<BackupService> backups;
};

TenYearsStore& tenYears()
{
    static TenYearsStore shared;
    return shared;
}

struct ShownSpinner {
    ShownSpinner()
    {
        window.resize(200, 200);
        auto* spinner = new SettingsSpinner(ColorRole::accent, metrics::iconLarge, &window);
        spinner->move(80, 80);
        window.show();
    }
    QWidget window;
};

void BM_TenYearsDailyBackupOnAWorker(benchmark::State& state)
{
    TenYearsStore& data = tenYears();
    ShownSpinner shown;
    double largestGap = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        data.removeBackups();
        AutoBackup automatic(*data.backups);
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&automatic, &AutoBackup::finished, &loop, [&](const QString& path) {
            ok = true;
            bytes = QFileInfo(path).size();
            loop.quit();
        });
        QObject::connect(&automatic, &AutoBackup::failed, &loop, [&] { loop.quit(); });
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(16);
        double gap = 0;
        const auto tick = [&] {
            gap = std::max(gap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        };
        QObject::connect(&ticker, &QTimer::timeout, tick);
        state.ResumeTiming();
        sinceTick.start();
        ticker.start();
        automatic.runDailyIfDue(); // the snapshot is taken here, on the event loop, inside the probe
        loop.exec();
        ticker.stop();
        tick();
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError("the backup failed");
            break;
        }
        largestGap = std::max(largestGap, gap);
        state.ResumeTiming();
    }
    state.counters["largest_gap_ms"] = largestGap;
    state.counters["backup_mb"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_TenYearsDailyBackupOnAWorker)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TenYearsBackupInOnePiece(benchmark::State& state)
{
    TenYearsStore& data = tenYears();
    for (auto _ : state) {
        state.PauseTiming();
        data.removeBackups();
        state.ResumeTiming();
        benchmark::DoNotOptimize(data.backups->backupNow(BackupKind::beforeChange));
    }
}
BENCHMARK(BM_TenYearsBackupInOnePiece)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TenYearsBackupSnapshot(benchmark::State& state)
{
    TenYearsStore& data = tenYears();
    for (auto _ : state) {
        BackupSnapshot snapshot = data.backups->snapshot();
        benchmark::DoNotOptimize(snapshot.collections.data());
    }
}
BENCHMARK(BM_TenYearsBackupSnapshot)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return bench::runGuiBenchmarks(argc, argv);
}
