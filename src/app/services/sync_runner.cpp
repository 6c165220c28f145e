#include "services/sync_runner.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <exception>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "services/snapshot_merger.h"
#include "services/sync_import.h"
#include "services/sync_publisher.h"

namespace brightwick {

namespace {

// Files made ready ahead of the merge: enough to keep the event loop busy, few enough to bound memory.
constexpr int kMaxPreparedAhead = 2;
constexpr std::size_t kMinSlice = 100;

} // namespace

// One message from the worker: a file made ready (with the merge's position in it), the end of the
// listing, or a failure to list.
struct SyncRunner::Prepared {
    enum class Kind { file, done, failed };
    Kind kind = Kind::done;
    ImportFile file;
    std::string problem;
    const void* owner = nullptr; // the run's shared state: a message of an earlier run is dropped
    // The merge's position: the document, its collection (index into SnapshotMerger::collections()) and
    // the record next, whether the document's other members were taken, and what the file brought so far.
    std::size_t document = 0;
    std::size_t collection = 0;
    std::size_t record = 0;
    bool othersTaken = false;
    MergeResult total;
};

// What the worker and the event loop share: the cancel flag and the count of files made ready ahead.
struct SyncRunner::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false;
    int ahead = 0;
};

SyncRunner::SyncRunner(SyncService& sync, StorageService& store, QObject* parent)
    : QObject(parent), m_sync(sync), m_store(store)
{
}

SyncRunner::~SyncRunner()
{
    stopWorker(true);
    if (m_holdsGuard)
        m_sync.endImport(std::nullopt);
}

bool SyncRunner::syncNow()
{
    return start(true);
}

bool SyncRunner::importNow()
{
    return start(false);
}

bool SyncRunner::start(bool exportFirst)
{
    if (m_running)
        return false;
    stopWorker(true); // a worker of a failed run may still be reading a file
    m_running = true;
    ++m_run;
    m_report = {};
    m_awaitedApproval = false;
    m_slices = 0;
    m_queue.clear();
    m_listingDone = false;
    // The first work runs on the next turn, so the caller's "busy" state paints first.
    QTimer::singleShot(0, this, exportFirst ? &SyncRunner::exportStep : &SyncRunner::beginImport);
    return true;
}

void SyncRunner::exportStep()
{
    // The whole snapshot goes out through the publisher: its text built in steps on the event loop, the
    // file written on the publisher's writer thread.
    const int run = m_run;
    QPointer<SyncRunner> self(this);
    const bool started = m_sync.publisher().publishWhole([self, run](bool written, const QString& error) {
        if (!self || self->m_run != run || !self->m_running)
            return;
        if (!written && !error.isEmpty())
            self->fail(error);
        else
            self->beginImport();
    });
    if (!started) {
        // Nothing to publish (no folder, or not approved yet): the import still runs.
        try {
            m_awaitedApproval = m_sync.syncDirectory().has_value() && !m_sync.isApproved();
        } catch (const std::exception&) {
        }
        beginImport();
    }
}

void SyncRunner::beginImport()
{
    const auto folder = m_sync.syncDirectory();
    if (!folder || folder->isEmpty() || !m_sync.tryBeginImport()) {
        // As importData: nothing to do without a folder or while another import runs.
        m_running = false;
        Q_EMIT finished(0);
        return;
    }
    m_holdsGuard = true;
    if (!QFileInfo(*folder).isDir()) {
        m_holdsGuard = false;
        m_sync.endImport(std::nullopt);
        m_running = false;
        Q_EMIT finished(0);
        return;
    }
    QString id;
    try {
        m_sync.foldManifestConflicts(); // an approval only a conflict copy holds lets its device in
    } catch (const std::exception&) {
    }
    std::optional<std::string> pinned;
    try {
        id = m_sync.deviceId();
        pinned = m_sync.importPinnedKey();
    } catch (const std::exception& e) {
        fail(QString::fromStdString(e.what()));
        return;
    }
    startWorker(*folder, SyncService::snapshotFileName(id), SyncService::journalFileName(id), pinned);
}

void SyncRunner::startWorker(const QString& folder, const QString& ownSnapshot, const QString& ownJournal,
                             const std::optional<std::string>& pinned)
{
    m_shared = std::make_shared<Shared>();
    const std::shared_ptr<Shared> shared = m_shared;
    // What the imports remember of the files they merged, as it is now: the worker reads its copy.
    MergedFiles merged = m_sync.mergedFiles();
    const std::uint64_t rewinds = m_store.rewinds();
    m_worker =
        QThread::create([this, shared, folder, ownSnapshot, ownJournal, merged = std::move(merged), rewinds, pinned] {
            const auto post = [this, owner = shared.get()](std::shared_ptr<Prepared> prepared) {
                prepared->owner = owner;
                QMetaObject::invokeMethod(
                    this, [this, prepared] { receive(prepared); }, Qt::QueuedConnection);
            };
            std::vector<QString> names;
            try {
                names = importNames(folder, ownSnapshot, ownJournal);
            } catch (const std::exception& e) {
                auto failure = std::make_shared<Prepared>();
                failure->kind = Prepared::Kind::failed;
                failure->problem = e.what();
                post(failure);
                return;
            }
            for (const QString& name : names) {
                {
                    // Wait while enough files wait for the merge.
                    std::unique_lock lock(shared->mutex);
                    shared->wake.wait(lock, [&] { return shared->cancelled || shared->ahead < kMaxPreparedAhead; });
                    if (shared->cancelled)
                        return;
                    ++shared->ahead;
                }
                auto prepared = std::make_shared<Prepared>();
                prepared->kind = Prepared::Kind::file;
                const auto before = merged.find(name);
                prepared->file = prepareImportFile(folder, name, before == merged.end() ? nullptr : &before->second,
                                                   rewinds, pinned);
                {
                    std::lock_guard lock(shared->mutex);
                    if (shared->cancelled)
                        return;
                }
                post(prepared);
            }
            post(std::make_shared<Prepared>()); // done
        });
    m_worker->setObjectName(QStringLiteral("syncRunnerReader"));
    m_worker->start();
}

void SyncRunner::receive(std::shared_ptr<Prepared> prepared)
{
    if (!m_running || !m_shared || prepared->owner != m_shared.get())
        return;
    switch (prepared->kind) {
    case Prepared::Kind::failed:
        fail(QString::fromStdString(prepared->problem));
        return;
    case Prepared::Kind::done:
        m_listingDone = true;
        break;
    case Prepared::Kind::file:
        m_queue.push_back(std::move(prepared));
        break;
    }
    scheduleTurn();
}

void SyncRunner::scheduleTurn()
{
    if (m_turnScheduled || !m_running)
        return;
    m_turnScheduled = true;
    // A timer, not a posted call: posted calls run ahead of every timer, so turns scheduled that way
    // followed one another without the window's timers (animations, repaints) getting a turn.
    QTimer::singleShot(1, Qt::PreciseTimer, this, &SyncRunner::mergeTurn);
}

void SyncRunner::fileDone(bool merged)
{
    Prepared& current = *m_queue.front();
    if (current.file.kind == ImportFile::Kind::unchanged) {
        ++m_report.snapshotsUnchanged;
    } else if (merged) {
        ++m_report.snapshotsMerged;
        m_sync.fileMerged(current.file, current.total);
    } else {
        m_report.notePassedOver(current.file.name, current.file.problem);
        m_sync.filePassedOver(current.file.name);
    }
    m_queue.pop_front();
    {
        std::lock_guard lock(m_shared->mutex);
        --m_shared->ahead;
    }
    m_shared->wake.notify_all();
}

void SyncRunner::mergeTurn()
{
    m_turnScheduled = false;
    if (!m_running)
        return;
    // Files that need no merge go at once.
    while (!m_queue.empty() && m_queue.front()->file.kind != ImportFile::Kind::documents)
        fileDone(false);
    if (m_queue.empty()) {
        if (m_listingDone)
            finish();
        return; // the worker posts the next file
    }

    Prepared& current = *m_queue.front();
    if (current.document >= current.file.documents.size()) { // a journal with nothing new
        fileDone(true);
        scheduleTurn();
        return;
    }
    const json::ScannedDocument& document = current.file.documents[current.document];
    const std::vector<std::string>& names = SnapshotMerger::collectionNames();
    QElapsedTimer clock;
    clock.start();

    // The slice: the next records of the document; the first slice also takes the document's other
    // members (its deletions), so they are known before any record of the document is compared, as in the
    // one-piece merge.
    SnapshotMerger::Slice slice;
    slice.withOthers = !current.othersTaken;
    current.othersTaken = true;
    std::size_t room = std::min(m_sliceSize, m_maxSlice);
    while (room > 0 && current.collection < names.size()) {
        const json::ScannedList* list = document.list(names[current.collection]);
        if (!list || current.record >= list->records.size()) {
            ++current.collection;
            current.record = 0;
            continue;
        }
        const std::size_t end = std::min(list->records.size(), current.record + room);
        slice.parts.push_back({names[current.collection], current.record, end});
        room -= end - current.record;
        current.record = end;
    }
    const bool lastSlice = current.collection >= names.size();

    MergePlan plan;
    try {
        if (!m_planThreads)
            m_planThreads = std::make_unique<WorkThreads>();
        plan = SnapshotMerger(m_sync.now(), m_planThreads.get())
                   .plan(document, StoreRecords(m_store), &m_deletions.current(m_store), &slice);
    } catch (const std::exception&) {
        // As a file whose merge cannot be planned: passed over; what earlier slices stored stays.
        try {
            m_store.settleWrites();
        } catch (const std::exception& e) {
            fail(QString::fromStdString(e.what()));
            return;
        }
        fileDone(false);
        scheduleTurn();
        return;
    }
    try {
        applyMergeTakingTexts(m_store, plan, m_planThreads.get()); // a failure to write the store ends the run
        SnapshotMerger::giveBack(document, slice);
        m_deletions.applied(m_store, plan.deletions);
        if (lastSlice && current.document + 1 >= current.file.documents.size())
            m_store.settleWrites(); // flushed before the file is remembered as merged
    } catch (const std::exception& e) {
        fail(QString::fromStdString(e.what()));
        return;
    }
    m_report.merged += plan.result.merged;
    m_report.removed += plan.result.removed;
    m_report.rejectedRecords += plan.result.rejected;
    m_report.futureRecords += plan.result.future;
    current.total.merged += plan.result.merged;
    current.total.removed += plan.result.removed;
    current.total.rejected += plan.result.rejected;
    current.total.future += plan.result.future;
    ++m_slices;
    if (lastSlice) {
        ++current.document;
        current.collection = 0;
        current.record = 0;
        current.othersTaken = false;
        if (current.document >= current.file.documents.size())
            fileDone(true);
    }

    // Aim the next slice at the turn budget.
    const double spent = std::max<double>(1.0, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    const double factor = std::clamp(static_cast<double>(m_budget.count()) / spent, 0.5, 4.0);
    m_sliceSize = std::clamp<std::size_t>(static_cast<std::size_t>(static_cast<double>(m_sliceSize) * factor),
                                          kMinSlice, std::max(kMinSlice, m_maxSlice));
    scheduleTurn();
}

void SyncRunner::finish()
{
    m_planThreads.reset();
    m_running = false;
    m_holdsGuard = false;
    const ImportReport report = m_report;
    m_sync.endImport(report);
    Q_EMIT finished(report.merged);
    m_sync.publisher().retryPending(); // the manifest may have approved this device meanwhile
}

void SyncRunner::fail(const QString& reason)
{
    stopWorker(false);
    m_queue.clear();
    m_planThreads.reset();
    m_running = false;
    if (m_holdsGuard) {
        m_holdsGuard = false;
        // Records stored before the failure stay; the lists show them.
        if (m_report.merged > 0 && m_sync.onDataChanged())
            m_sync.onDataChanged()();
        m_sync.endImport(std::nullopt);
    }
    Q_EMIT failed(reason);
}

void SyncRunner::stopWorker(bool wait)
{
    if (m_shared) {
        {
            std::lock_guard lock(m_shared->mutex);
            m_shared->cancelled = true;
        }
        m_shared->wake.notify_all();
    }
    if (wait && m_worker) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
}

} // namespace brightwick
