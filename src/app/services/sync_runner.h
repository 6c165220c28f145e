#pragma once
// Sync without freezing the window: the imports of the folder watch and "Sync Now". SyncService's
// importData reads, parses and merges every file in one go on the event loop; the runner does the same
// work in pieces:
//
//   - "Sync Now" first publishes the whole snapshot through the publisher (sync_publisher.h: its text
//     built in steps on the event loop, written on a writer thread);
//   - a worker thread lists the folder and makes each other device's file ready (sync_import.h: read,
//     looked at against what was merged before, scanned with the fast parser, its writer checked
//     against the manifest), handing each to the event loop; it stays at most two files ahead;
//   - on the event loop, each file's documents are merged in slices: a slice is the next records of the
//     document's lists (the first slice also takes the document's deletions), SnapshotMerger::plan decides
//     from them and the store, and applyMerge stores what it decided. One slice per turn, sized so that a
//     turn takes about the turn budget, so the window keeps painting.
//
// The store is touched only on the event loop. The runner holds SyncService's import guard for the whole
// import, so importData answers 0 meanwhile, and its end does what the end of importData does (the
// report, "sync_last_synced", onDataChanged, importFinished). Counts, passed-over files and the records
// stored are those of importData: a record that appears twice in a document is compared with the version
// stored by an earlier slice just as the one-piece merge compares it with the earlier element.
//
//   SyncRunner& runner = sync.runner();
//   connect(&runner, &SyncRunner::finished, this, [](int count) { ... });
//   connect(&runner, &SyncRunner::failed, this, [](const QString& reason) { ... });
//   runner.syncNow();

#include <QObject>
#include <QString>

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

    // Starts a publication of the whole snapshot and then an import, and returns at once; finished or
    // failed follows on the event loop. False (and nothing starts) while a run of this runner is under way.
    bool syncNow();
    // The import alone.
    bool importNow();

    bool isRunning() const { return m_running; }
    // The report of the last run that reached its end.
    const ImportReport& report() const { return m_report; }
    // The last "Sync Now" published nothing because an administrator has not approved this device yet.
    bool awaitedApproval() const { return m_awaitedApproval; }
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
    struct Prepared;
    struct Shared;

    bool start(bool exportFirst);
    void exportStep();
    void beginImport();
    void startWorker(const QString& folder, const QString& ownSnapshot, const QString& ownJournal,
                     const std::optional<std::string>& pinned);
    void receive(std::shared_ptr<Prepared> prepared);
    void scheduleTurn();
    void mergeTurn();
    void fileDone(bool merged);
    void finish();
    void fail(const QString& reason);
    void stopWorker(bool wait);

    SyncService& m_sync;
    StorageService& m_store;
    StoreDeletions m_deletions;                 // the store's deletions, read again only when the screens changed them
    std::unique_ptr<WorkThreads> m_planThreads; // the plans' threads while an import runs
    std::chrono::milliseconds m_budget = kDefaultTurnBudget;
    bool m_running = false;
    bool m_awaitedApproval = false;
    bool m_holdsGuard = false;
    bool m_turnScheduled = false;
    bool m_listingDone = false;
    int m_run = 0; // counts runs: a publication that ends after its run was abandoned is not heard
    int m_slices = 0;
    std::size_t m_sliceSize = 500;
    std::size_t m_maxSlice = 50'000;
    ImportReport m_report;
    std::deque<std::shared_ptr<Prepared>> m_queue;
    std::shared_ptr<Shared> m_shared; // the worker's cancel flag
    QThread* m_worker = nullptr;
};

} // namespace brightwick
