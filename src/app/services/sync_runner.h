#pragma once
// "Sync Now" without freezing the window. SyncService::syncNow reads, parses and merges every snapshot
// in one go on the event loop; with three snapshots of 20,000 records that is most of a second in which
// nothing paints. The runner does the same work in pieces:
//
//   - the export (this device's snapshot, its manifest entry) runs as SyncService::exportData does, in
//     one turn of the event loop;
//   - a worker thread lists the folder and reads and parses the other devices' snapshot files (pure
//     work over files: syncfolder::readSnapshotFile and the manifest's approval check), handing each
//     parsed document to the event loop;
//   - on the event loop, each document is merged in slices: a slice holds the next records of the
//     document (the first slice also every part of it that is not a record list, such as its
//     deletions), SnapshotMerger::plan decides from it and the store, and applyMerge stores it. One slice
//     per turn, sized so that a turn takes about the turn budget, so the window keeps painting.
//
// The store is touched only on the event loop. The runner holds SyncService's import guard for the whole
// run, so a folder-watch import in between answers 0, and its end does what the end of importData does
// (the report, "sync_last_synced", onDataChanged, importFinished). Counts, passed-over files and the
// records stored are those of syncNow: a record that appears twice in a document is compared with the
// version stored by an earlier slice just as the one-piece merge compares it with the earlier element.
//
//   auto* runner = new SyncRunner(sync, this);
//   connect(runner, &SyncRunner::finished, this, [](int count) { ... });
//   connect(runner, &SyncRunner::failed, this, [](const QString& reason) { ... });
//   runner->syncNow();

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "core/storage/storage_service.h"
#include "services/sync_service.h"

class QThread;

namespace brightwick {

class SyncRunner final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncRunner)

public:
    // About this much merging per turn of the event loop.
    static constexpr std::chrono::milliseconds kDefaultTurnBudget{25};

    // `sync` and `store` (the store the sync service works on) must outlive the runner.
    SyncRunner(SyncService& sync, StorageService& store, QObject* parent = nullptr);
    // Stops the worker (waiting for the file it is reading) and lets go of the import guard.
    ~SyncRunner() override;

    // Starts an export and then an import, and returns at once; finished or failed follows on the event
    // loop. False (and nothing starts) while a run of this runner is under way.
    bool syncNow();
    // The import alone.
    bool importNow();

    bool isRunning() const { return m_running; }
    // The report of the last run that reached its end.
    const ImportReport& report() const { return m_report; }
    // Slices merged in the last run (one per turn of the event loop), for tests and benchmarks.
    int slicesMerged() const { return m_slices; }

    void setTurnBudget(std::chrono::milliseconds budget) { m_budget = budget; }
    // At most this many records per slice (tests cut documents into many slices with it).
    void setMaxSliceRecords(std::size_t records) { m_maxSlice = records; }

Q_SIGNALS:
    // The number of records inserted, replaced or deleted; 0 also when the import guard was held by
    // another import or no folder is configured.
    void finished(int count);
    // The export or the import failed (a folder that cannot be listed or written, a store write).
    void failed(const QString& reason);

private:
    struct Parsed;
    struct Shared;

    bool start(bool exportFirst);
    void exportStep();
    void exportWritten(const QString& error);
    void beginImport();
    void startWorker(const QString& folder, const QString& ownName);
    void receive(std::shared_ptr<Parsed> parsed);
    void scheduleTurn();
    void mergeTurn();
    void finish();
    void fail(const QString& reason);
    void stopWorker(bool wait);

    SyncService& m_sync;
    StorageService& m_store;
    StoreDeletions m_deletions; // the store's deletions, read again only when the screens changed them
    std::chrono::milliseconds m_budget = kDefaultTurnBudget;
    bool m_running = false;
    bool m_holdsGuard = false;
    bool m_turnScheduled = false;
    bool m_listingDone = false;
    int m_slices = 0;
    std::size_t m_sliceSize = 500;
    std::size_t m_maxSlice = 50'000;
    ImportReport m_report;
    std::deque<std::shared_ptr<Parsed>> m_queue;
    std::shared_ptr<Shared> m_shared; // the worker's cancel flag
    QThread* m_worker = nullptr;
    QThread* m_exportWriter = nullptr; // writes the snapshot file while the event loop goes on
};

} // namespace brightwick
