#include "services/sync_runner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "services/snapshot_merger.h"
#include "services/sync_folder.h"
#include "services/sync_manifest.h"

namespace brightwick {

namespace {

// Documents parsed ahead of the merge: enough to keep the event loop busy, few enough to bound memory.
constexpr int kMaxParsedAhead = 2;
constexpr std::size_t kMinSlice = 100;

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The names of the regular files directly in the folder (links to files count), as the import lists them.
std::vector<QString> listFiles(const QString& folder)
{
    const auto fail = [&](const std::error_code& error) {
        return SyncError("Cannot list the sync folder " + folder.toStdString() + ": " + error.message());
    };
    std::error_code error;
    std::filesystem::directory_iterator entries(fsPath(folder), error);
    if (error)
        throw fail(error);
    std::vector<QString> names;
    for (const auto end = std::filesystem::directory_iterator(); entries != end; entries.increment(error)) {
        if (error)
            break;
        std::error_code kindError;
        if (!entries->is_regular_file(kindError))
            continue;
        names.push_back(QFile::decodeName(QByteArray::fromStdString(entries->path().filename().native())));
    }
    if (error)
        throw fail(error);
    return names;
}

// Adds one slice's result to the report; the count of deleted records where the merge reports one.
template <typename Report, typename Result> void addResult(Report& report, const Result& result)
{
    report.merged += result.merged;
    report.rejectedRecords += result.rejected;
    report.futureRecords += result.future;
    if constexpr (requires { report.removed += result.removed; })
        report.removed += result.removed;
}

} // namespace

// One message from the worker: a parsed document (with the merge's position in it), a file passed over,
// the end of the listing, or a failure to list.
struct SyncRunner::Parsed {
    enum class Kind { document, passedOver, done, failed };
    Kind kind = Kind::done;
    int run = 0;
    RecordMap document;
    std::string problem;
    // The merge's position: the collection (index into SnapshotMerger::collections()) and element next.
    qsizetype collection = 0;
    std::size_t element = 0;
    const void* owner = nullptr; // the run's shared state: a message of an earlier run is dropped
    bool firstSliceTaken = false;
};

// What the worker and the event loop share: the cancel flag and the count of documents parsed ahead.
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
    if (m_exportWriter) {
        m_exportWriter->wait(); // the snapshot file is written whole or not at all; let it end
        delete m_exportWriter;
    }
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
    m_report = {};
    m_slices = 0;
    m_queue.clear();
    m_listingDone = false;
    // The first work runs on the next turn, so the caller's "busy" state paints first.
    QTimer::singleShot(0, this, exportFirst ? &SyncRunner::exportStep : &SyncRunner::beginImport);
    return true;
}

void SyncRunner::exportStep()
{
    // The snapshot text is built here (it reads the store); the file is written, flushed and renamed
    // into place on a thread of its own, so the window goes on painting meanwhile.
    std::shared_ptr<SyncService::PreparedExport> prepared;
    try {
        if (auto ready = m_sync.prepareExport())
            prepared = std::make_shared<SyncService::PreparedExport>(std::move(*ready));
    } catch (const std::exception& e) {
        fail(QString::fromStdString(e.what()));
        return;
    }
    if (!prepared) {
        beginImport();
        return;
    }
    m_exportWriter = QThread::create([this, prepared] {
        QString error;
        try {
            syncfolder::writeFile(prepared->folder, prepared->fileName, prepared->text);
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
        QMetaObject::invokeMethod(
            this, [this, error] { exportWritten(error); }, Qt::QueuedConnection);
    });
    m_exportWriter->setObjectName(QStringLiteral("syncRunnerWriter"));
    m_exportWriter->start();
}

void SyncRunner::exportWritten(const QString& error)
{
    if (m_exportWriter) {
        m_exportWriter->wait();
        delete m_exportWriter;
        m_exportWriter = nullptr;
    }
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    try {
        m_sync.finishExport();
    } catch (const std::exception& e) {
        fail(QString::fromStdString(e.what()));
        return;
    }
    beginImport();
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
    QString ownName;
    try {
        ownName = SyncService::snapshotFileName(m_sync.deviceId());
    } catch (const std::exception& e) {
        fail(QString::fromStdString(e.what()));
        return;
    }
    startWorker(*folder, ownName);
}

void SyncRunner::startWorker(const QString& folder, const QString& ownName)
{
    m_shared = std::make_shared<Shared>();
    const std::shared_ptr<Shared> shared = m_shared;
    m_worker = QThread::create([this, shared, folder, ownName] {
        const auto post = [this, owner = shared.get()](std::shared_ptr<Parsed> parsed) {
            parsed->owner = owner;
            QMetaObject::invokeMethod(
                this, [this, parsed] { receive(parsed); }, Qt::QueuedConnection);
        };
        const auto cancelled = [&] {
            std::lock_guard lock(shared->mutex);
            return shared->cancelled;
        };
        std::vector<QString> names;
        try {
            names = listFiles(folder);
        } catch (const std::exception& e) {
            auto failure = std::make_shared<Parsed>();
            failure->kind = Parsed::Kind::failed;
            failure->problem = e.what();
            post(failure);
            return;
        }
        for (const QString& name : names) {
            if (!syncfolder::isOtherSnapshotName(name, ownName))
                continue;
            {
                // Wait while enough documents wait for the merge.
                std::unique_lock lock(shared->mutex);
                shared->wake.wait(lock, [&] { return shared->cancelled || shared->ahead < kMaxParsedAhead; });
                if (shared->cancelled)
                    return;
            }
            auto parsed = std::make_shared<Parsed>();
            parsed->kind = Parsed::Kind::passedOver;
            // Whatever fails here (an unreadable or malformed file, a writer that is not approved, even
            // running out of memory) passes this file over, as the one-piece import does.
            try {
                if (auto snapshot = syncfolder::readSnapshotFile(folder + "/" + name, &parsed->problem)) {
                    const ManifestFile manifest = ManifestFile::read(folder);
                    const bool unapproved =
                        manifest.state == ManifestFile::State::Read &&
                        (!snapshot->deviceId || !manifest::isApproved(manifest.manifest, *snapshot->deviceId));
                    if (!unapproved) {
                        parsed->document = std::move(snapshot->document);
                        parsed->kind = Parsed::Kind::document;
                    }
                }
            } catch (const std::exception&) {
                parsed->kind = Parsed::Kind::passedOver;
                parsed->document = RecordMap();
            }
            if (parsed->kind == Parsed::Kind::document) {
                std::lock_guard lock(shared->mutex);
                ++shared->ahead;
            }
            if (cancelled())
                return;
            post(parsed);
        }
        post(std::make_shared<Parsed>()); // done
    });
    m_worker->setObjectName(QStringLiteral("syncRunnerReader"));
    m_worker->start();
}

void SyncRunner::receive(std::shared_ptr<Parsed> parsed)
{
    if (!m_running || !m_shared || parsed->owner != m_shared.get())
        return;
    switch (parsed->kind) {
    case Parsed::Kind::failed:
        fail(QString::fromStdString(parsed->problem));
        return;
    case Parsed::Kind::passedOver:
        ++m_report.snapshotsPassedOver;
        break;
    case Parsed::Kind::done:
        m_listingDone = true;
        break;
    case Parsed::Kind::document:
        m_queue.push_back(std::move(parsed));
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

void SyncRunner::mergeTurn()
{
    m_turnScheduled = false;
    if (!m_running)
        return;
    if (m_queue.empty()) {
        if (m_listingDone)
            finish();
        return; // the worker posts the next document
    }

    Parsed& current = *m_queue.front();
    const QStringList& collections = SnapshotMerger::collections();
    QElapsedTimer clock;
    clock.start();

    // The slice: the next records of the document; the first slice also carries every part of the document
    // that is not a record list (its header and deletions), so deletions are known before any record of
    // the document is compared, as in the one-piece merge.
    RecordMap slice = RecordMap::object();
    if (!current.firstSliceTaken) {
        current.firstSliceTaken = true;
        for (auto& [key, value] : current.document.items())
            if (!collections.contains(QString::fromStdString(key)))
                slice[key] = std::move(value);
    }
    std::size_t room = std::min(m_sliceSize, m_maxSlice);
    while (room > 0 && current.collection < collections.size()) {
        const std::string name = collections[current.collection].toStdString();
        const auto list = current.document.find(name);
        if (list == current.document.end() || !list->is_array() || current.element >= list->size()) {
            ++current.collection;
            current.element = 0;
            continue;
        }
        RecordMap& part = slice[name];
        part = RecordMap::array();
        const std::size_t end = std::min(list->size(), current.element + room);
        for (; current.element < end; ++current.element)
            part.push_back(std::move((*list)[current.element]));
        room -= part.size();
    }
    const bool lastSlice = current.collection >= collections.size();

    MergePlan plan;
    bool planned = false;
    try {
        plan = SnapshotMerger(m_sync.now()).plan(slice, StoreRecords(m_store), &m_deletions.current(m_store));
        planned = true;
    } catch (const std::exception&) {
        // As a file whose merge cannot be planned: passed over, the import goes on with the next.
    }
    if (planned) {
        try {
            applyMerge(m_store, plan); // a failure to write the store ends the run
            m_deletions.applied(m_store, plan.deletions);
        } catch (const std::exception& e) {
            fail(QString::fromStdString(e.what()));
            return;
        }
        addResult(m_report, plan.result);
        ++m_slices;
    }
    if (!planned || lastSlice) {
        if (planned)
            ++m_report.snapshotsMerged;
        else
            ++m_report.snapshotsPassedOver;
        m_queue.pop_front();
        {
            std::lock_guard lock(m_shared->mutex);
            --m_shared->ahead;
        }
        m_shared->wake.notify_all();
    }

    // Aim the next slice at the turn budget.
    const qint64 spent = std::max<qint64>(1, clock.elapsed());
    const double factor = std::clamp(double(m_budget.count()) / double(spent), 0.5, 2.0);
    m_sliceSize = std::clamp<std::size_t>(static_cast<std::size_t>(double(m_sliceSize) * factor), kMinSlice,
                                          std::max(kMinSlice, m_maxSlice));
    scheduleTurn();
}

void SyncRunner::finish()
{
    m_running = false;
    m_holdsGuard = false;
    const ImportReport report = m_report;
    m_sync.endImport(report);
    Q_EMIT finished(report.merged);
}

void SyncRunner::fail(const QString& reason)
{
    stopWorker(false);
    m_queue.clear();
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
