#pragma once
// Publishing this device's changes by itself. With sync on, a folder set and this device approved, every
// local change of records (StorageService's change listener: the services, backup import, demo data,
// clearing; not sync's own merges) is published a few seconds after the last one (a quiet period), on a
// writer thread:
//
//   - as a line appended to this device's journal (sync_journal.h): the records changed since the last
//     publication, as stored, and the deletions made. A change of one record writes a few hundred bytes.
//   - as the whole snapshot, written again, when the journal would grow past a share of it, when the
//     journal in the folder does not follow the snapshot there (a first publication, another folder),
//     after a collection was cleared or replaced, and for "Sync Now". A new journal starts with it.
//
// The whole snapshot's text is built on the event loop (it reads the store) in steps of a turn's budget,
// so the window keeps painting; the file is written and flushed on the writer thread.
//
// A change made while publishing is not possible (sync off, no folder or a folder that is missing, this
// device awaiting approval) stays pending and goes out with the next publication. So that a change made
// just before a crash is not lost, the setting "sync_publish_pending" is "true" while changes wait: the
// next start then publishes the whole snapshot.
//
//   SyncPublisher& publisher = sync.publisher();
//   connect(&publisher, &SyncPublisher::published, ...); // a publication was written
//   publisher.publishNow(true);                          // "Sync Now": the whole snapshot, now

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/storage/storage_service.h"
#include "platform/folder_watcher.h"
#include "services/sync_folder.h"

class QThread;

namespace brightwick {

class SyncService;

class SyncPublisher final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncPublisher)

public:
    static constexpr int kDefaultQuietMs = 3000;
    static constexpr std::chrono::milliseconds kTurnBudget{20};
    static inline const QString kPendingKey = QStringLiteral("sync_publish_pending");

    // Listens to the store's local changes for as long as it lives. Without a timer, a QTimer of
    // kDefaultQuietMs.
    SyncPublisher(SyncService& sync, StorageService& store, std::unique_ptr<QuietTimer> timer = nullptr,
                  QObject* parent = nullptr);
    // Waits for the writer, then appends what is still pending to the journal when it can.
    ~SyncPublisher() override;

    // Replaces the quiet period's timer (tests fire theirs).
    void setQuietTimer(std::unique_ptr<QuietTimer> timer);
    QuietTimer& quietTimer() const { return *m_timer; }

    // Publishes what is pending now, without waiting for the quiet period. False (nothing starts) when
    // publishing is not possible now or nothing is pending.
    bool publishPending();
    // Publishes the whole snapshot ("Sync Now"); `done` hears whether it was written, or why not (an
    // empty reason: there was nothing it could do). A publication under way finishes first. False, and
    // `done` is not called, when publishing is not possible now (no folder, not approved).
    using WholeDone = std::function<void(bool written, const QString& error)>;
    bool publishWhole(WholeDone done = {});
    // The same in one piece on the event loop, for SyncService::exportData. Throws on failure.
    void writeWholeNow();

    bool isBusy() const { return m_busy; }
    bool hasPendingChanges() const { return !m_pending.empty() || m_wholeNeeded; }
    bool hasPendingPublish() const { return m_timer->isActive(); }

    // What the last publication wrote, for tests and benchmarks.
    struct Report {
        bool whole = false;
        std::size_t bytesWritten = 0;
        int records = 0; // records (and deletions) in a journal line
    };
    const Report& lastReport() const { return m_report; }

    // Sync was switched on or off, or the folder changed: what was published elsewhere does not count.
    void syncSettingsChanged();
    // A manifest change may have approved this device: publish what waits, if it can now.
    void retryPending();

Q_SIGNALS:
    // A publication was written (and, for a whole snapshot, the device registered in the manifest).
    void published(bool whole);
    void failed(const QString& reason);

private:
    struct Job;

    void onLocalChange(const QString& collection, const std::vector<QString>& ids);
    void quietPeriodEnded();
    bool canPublish(bool bySyncSwitch = true);
    void start(bool whole);
    void startJournal();
    void startWhole();
    void buildTurn();
    void runOnWriter(std::function<void()> work);
    void writerDone();
    void finish(bool ok, const QString& error);
    void markPending(bool pending);

    SyncService& m_sync;
    StorageService& m_store;
    std::unique_ptr<QuietTimer> m_timer;
    std::map<QString, std::set<QString>> m_pending;  // collection -> ids changed since the last publication
    std::map<QString, std::set<QString>> m_inFlight; // what the publication under way carries
    bool m_wholeNeeded = false;
    std::vector<WholeDone> m_wholeWaiting; // publishWhole callers, heard when the next whole snapshot ends
    bool m_wholeRequested = false;         // publishWhole while busy
    bool m_busy = false;
    bool m_pendingMarked = false;
    bool m_inline = false; // the writer's work runs on the event loop (while the publisher goes)
    std::shared_ptr<Job> m_job;
    QThread* m_writer = nullptr;
    // What this process knows of the folder's files: the snapshot's "exportedAt" (the journal's base) and
    // sizes. Empty until the first publication, which reads them on the writer thread.
    std::optional<std::string> m_base;
    std::size_t m_snapshotBytes = 0;
    std::size_t m_journalBytes = 0;
    QString m_baseFolder;
    Report m_report;
};

} // namespace brightwick
