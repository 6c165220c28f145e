#include "services/sync_publisher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include "services/deletions.h"
#include "services/sync_journal.h"
#include "services/sync_service.h"
#include "services/sync_signing.h"

namespace brightwick {

namespace {

constexpr std::size_t kMinStep = 200; // records per turn of the snapshot text, at the least

std::string signedLine(std::string line, const crypto::SigningKey* key)
{
    return key ? syncsign::signLine(line, *key) : line;
}

struct WholeFiles {
    std::size_t snapshotBytes = 0;
    std::size_t journalBytes = 0;
};

// Starts the journal anew once the snapshot is written whole: a header naming the snapshot. A crash
// between the two leaves the old journal, whose changes the new snapshot holds: harmless.
// Both signed with the device's key when it has one.
WholeFiles restartJournal(const QString& folder, const QString& deviceId, std::size_t snapshotBytes,
                          const std::string& exportedAt, const crypto::SigningKey* key)
{
    const std::string header = signedLine(syncjournal::headerLine({deviceId.toStdString(), exportedAt}), key);
    syncfolder::writeFile(folder, SyncService::journalFileName(deviceId), header);
    return {snapshotBytes, header.size()};
}

template <typename Snapshot>
WholeFiles writeWhole(const QString& folder, const QString& deviceId, Snapshot& snapshot, const std::string& exportedAt,
                      const crypto::SigningKey* key)
{
    syncsign::writeSnapshotFile(folder, SyncService::snapshotFileName(deviceId), snapshot, key);
    return restartJournal(folder, deviceId, snapshot.size(), exportedAt, key);
}

} // namespace

// One publication: what the event loop prepared, and what the writer thread found.
struct SyncPublisher::Job {
    bool whole = false;
    bool written = false; // the files are written, whatever failed after
    QString folder;
    QString deviceId;
    std::optional<crypto::SigningKey> key; // this device's, when it has one
    const crypto::SigningKey* signer() const { return key ? &*key : nullptr; }
    // A whole snapshot: its text, built in steps.
    std::unique_ptr<syncfolder::SnapshotTextBuilder> builder;
    std::size_t step = 2000;
    std::string text;
    std::string exportedAt;
    // A journal line, and the snapshot it follows when this process knows it.
    std::string line;
    int records = 0;
    std::optional<std::string> base;
    // What the writer found.
    bool needWhole = false;
    WholeFiles sizes;
    std::string error;
};

SyncPublisher::SyncPublisher(SyncService& sync, StorageService& store, std::unique_ptr<QuietTimer> timer,
                             QObject* parent)
    : QObject(parent), m_sync(sync), m_store(store)
{
    setQuietTimer(timer ? std::move(timer) : makeSystemQuietTimer(kDefaultQuietMs));
    m_store.setChangeListener(
        [this](const QString& collection, const std::vector<QString>& ids) { onLocalChange(collection, ids); });
    // Changes that waited when the program last ended (it may have crashed): the whole snapshot, soon.
    if (m_store.isInitialized() && m_store.getSetting(kPendingKey) == QStringLiteral("true")) {
        m_wholeNeeded = true;
        m_pendingMarked = true;
        if (m_sync.syncEnabled() && m_sync.syncDirectory().value_or(QString()).size() > 0)
            m_timer->start();
    }
}

SyncPublisher::~SyncPublisher()
{
    m_store.setChangeListener({});
    if (m_writer) {
        m_writer->wait(); // a file is written whole or not at all; let it end
        delete m_writer;
        m_writer = nullptr;
    }
    // What waits goes into the journal now when it can; otherwise it stays marked for the next start.
    if (m_busy || m_wholeNeeded || m_pending.empty())
        return;
    try {
        if (!canPublish())
            return;
        m_inline = true; // the writer's work runs here, before the publisher goes
        startJournal();
    } catch (const std::exception&) {
    }
}

void SyncPublisher::setQuietTimer(std::unique_ptr<QuietTimer> timer)
{
    const bool active = m_timer && m_timer->isActive();
    m_timer = std::move(timer);
    m_timer->setParent(nullptr);
    connect(m_timer.get(), &QuietTimer::timeout, this, &SyncPublisher::quietPeriodEnded);
    if (active)
        m_timer->start();
}

void SyncPublisher::markPending(bool pending)
{
    // Best effort: the flag only makes the next start publish the whole snapshot.
    try {
        const bool stored = m_store.getSetting(kPendingKey) == QStringLiteral("true");
        if (pending && !stored)
            m_store.setSetting(kPendingKey, QStringLiteral("true"));
        else if (!pending && stored)
            m_store.removeSetting(kPendingKey);
        m_pendingMarked = pending;
    } catch (const std::exception&) {
    }
}

void SyncPublisher::onLocalChange(const QString& collection, const std::vector<QString>& ids)
{
    if (ids.empty())
        m_wholeNeeded = true; // cleared or replaced: only the whole snapshot says so
    else
        m_pending[collection].insert(ids.begin(), ids.end());
    if (!m_pendingMarked)
        markPending(true);
    if (m_sync.syncEnabled() && m_sync.syncDirectory().value_or(QString()).size() > 0)
        m_timer->start(); // the quiet period starts anew with every change
}

void SyncPublisher::syncSettingsChanged()
{
    m_base.reset(); // the next publication looks at the folder's files again
    m_baseFolder.clear();
    retryPending();
}

void SyncPublisher::retryPending()
{
    if (hasPendingChanges() && !m_busy && m_sync.syncEnabled() && m_sync.syncDirectory().value_or(QString()).size() > 0)
        m_timer->start();
}

bool SyncPublisher::canPublish(bool bySyncSwitch)
{
    // Publishing by itself needs sync switched on and the folder there (a folder that is missing, say a
    // mount that is not ready, is not made on the local disk in its place; the changes wait for it);
    // "Sync Now" only a folder, which it makes when missing. Both need approval.
    const auto folder = m_sync.syncDirectory();
    if (!folder || folder->isEmpty())
        return false;
    if (bySyncSwitch && (!m_sync.syncEnabled() || !QFileInfo(*folder).isDir()))
        return false;
    return m_sync.isApproved();
}

void SyncPublisher::quietPeriodEnded()
{
    if (m_busy || !hasPendingChanges())
        return; // the publication under way looks again when it ends
    if (!canPublish())
        return; // pending until sync is on and this device approved; the next change or switch tries again
    start(m_wholeNeeded);
}

bool SyncPublisher::publishPending()
{
    if (m_busy || !hasPendingChanges() || !canPublish())
        return false;
    start(m_wholeNeeded);
    return true;
}

bool SyncPublisher::publishWhole(WholeDone done)
{
    if (!canPublish(false))
        return false;
    if (done)
        m_wholeWaiting.push_back(std::move(done));
    if (m_busy) {
        m_wholeRequested = true; // after the publication under way
        return true;
    }
    start(true);
    return true;
}

void SyncPublisher::start(bool whole)
{
    m_timer->stop();
    try {
        if (whole)
            startWhole();
        else
            startJournal();
    } catch (const std::exception& e) {
        // Reading the store for the publication failed: what it would have carried waits (nothing of a
        // failure reaches the event loop).
        if (!m_job) {
            m_job = std::make_shared<Job>();
            m_job->whole = whole;
        }
        m_busy = true;
        finish(false, QString::fromStdString(e.what()));
    }
}

void SyncPublisher::startJournal()
{
    auto job = std::make_shared<Job>();
    job->folder = *m_sync.syncDirectory();
    job->deviceId = m_sync.deviceId();
    if (m_baseFolder == job->folder)
        job->base = m_base;
    syncjournal::Entry entry;
    entry.publishedAt = m_sync.now().toUtcText().toStdString();
    for (const auto& [collection, ids] : m_pending) {
        std::vector<std::string> texts;
        for (const QString& id : ids) {
            const std::string utf8 = id.toStdString();
            if (const auto text = m_store.textView(collection, utf8)) {
                texts.emplace_back(*text);
            } else if (auto deletedAt = m_store.deletionTime(collection, id)) {
                entry.deletions.push_back({collection, id, std::move(*deletedAt)});
            }
        }
        job->records += static_cast<int>(texts.size());
        if (!texts.empty())
            entry.records.emplace_back(collection, std::move(texts));
    }
    job->records += static_cast<int>(entry.deletions.size());
    m_inFlight = std::move(m_pending);
    m_pending.clear();
    m_job = job;
    m_busy = true;
    if (entry.empty()) {
        finish(true, {});
        return;
    }
    job->line = signedLine(syncjournal::entryLine(entry), m_sync.signingKey());
    runOnWriter([job] {
        const QString snapshot = job->folder + "/" + SyncService::snapshotFileName(job->deviceId);
        if (!job->base)
            job->base = syncjournal::snapshotExportedAt(snapshot);
        if (!job->base) {
            job->needWhole = true;
            return;
        }
        const auto size = syncjournal::append(job->folder + "/" + SyncService::journalFileName(job->deviceId),
                                              {job->deviceId.toStdString(), *job->base}, job->line);
        if (!size) {
            job->needWhole = true;
            return;
        }
        job->sizes = {static_cast<std::size_t>(QFileInfo(snapshot).size()), *size};
    });
}

void SyncPublisher::startWhole()
{
    std::optional<RecordMap> header;
    try {
        header = m_sync.exportHeader();
    } catch (const std::exception& e) {
        m_busy = true;
        m_job = std::make_shared<Job>();
        m_job->whole = true;
        finish(false, QString::fromStdString(e.what()));
        return;
    }
    auto job = std::make_shared<Job>();
    job->whole = true;
    if (!header) { // not possible now (no folder, not approved): stays pending
        m_busy = true;
        m_job = job;
        finish(false, {});
        return;
    }
    job->folder = *m_sync.syncDirectory();
    job->deviceId = QString::fromStdString((*header)["deviceId"].get<std::string>());
    if (const crypto::SigningKey* key = m_sync.signingKey())
        job->key = *key;
    job->exportedAt = (*header)["exportedAt"].get<std::string>();
    job->builder = std::make_unique<syncfolder::SnapshotTextBuilder>(m_store, std::move(*header));
    // Everything pending is in the snapshot from here; changes made while it is built come after it.
    m_inFlight = std::move(m_pending);
    m_pending.clear();
    m_wholeNeeded = false;
    m_job = job;
    m_busy = true;
    QTimer::singleShot(0, this, &SyncPublisher::buildTurn);
}

void SyncPublisher::buildTurn()
{
    const std::shared_ptr<Job> job = m_job;
    if (!job || !job->builder)
        return;
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    try {
        done = job->builder->step(job->step);
    } catch (const std::exception& e) { // a stored text that cannot be written as JSON
        job->builder.reset();
        finish(false, QString::fromStdString(e.what()));
        return;
    }
    if (!done) {
        // Aim the next step at the turn's budget.
        const double spent = std::max<double>(0.5, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        const double factor = std::clamp(static_cast<double>(kTurnBudget.count()) / spent, 0.5, 2.0);
        job->step = std::max(kMinStep, static_cast<std::size_t>(static_cast<double>(job->step) * factor));
        QTimer::singleShot(1, Qt::PreciseTimer, this, &SyncPublisher::buildTurn);
        return;
    }
    job->text = job->builder->take();
    job->builder.reset();
    runOnWriter([job] {
        try {
            job->sizes = writeWhole(job->folder, job->deviceId, job->text, job->exportedAt, job->signer());
        } catch (const std::exception& e) {
            job->error = e.what();
        }
        job->text = std::string(); // freed on the writer
    });
}

void SyncPublisher::runOnWriter(std::function<void()> work)
{
    if (m_inline) {
        try {
            work();
        } catch (const std::exception& e) {
            m_job->error = e.what();
        }
        writerDone();
        return;
    }
    m_writer = QThread::create([this, work = std::move(work)] {
        try {
            work();
        } catch (const std::exception& e) {
            if (m_job)
                m_job->error = e.what();
        }
        QMetaObject::invokeMethod(this, &SyncPublisher::writerDone, Qt::QueuedConnection);
    });
    m_writer->setObjectName(QStringLiteral("syncPublisherWriter"));
    m_writer->start();
}

void SyncPublisher::writerDone()
{
    if (m_writer) {
        m_writer->wait();
        delete m_writer;
        m_writer = nullptr;
    }
    const std::shared_ptr<Job> job = m_job;
    if (!job)
        return;
    if (!job->error.empty()) {
        finish(false, QString::fromStdString(job->error));
        return;
    }
    if (job->needWhole) {
        // The journal in the folder does not follow this device's snapshot there (or there is none): the
        // whole snapshot goes out instead, with what this job carried.
        for (auto& [collection, ids] : m_inFlight)
            m_pending[collection].insert(ids.begin(), ids.end());
        m_inFlight.clear();
        m_busy = false;
        m_job.reset();
        start(true);
        return;
    }
    m_baseFolder = job->folder;
    if (job->whole) {
        m_base = job->exportedAt;
        m_snapshotBytes = job->sizes.snapshotBytes;
        m_journalBytes = job->sizes.journalBytes;
        m_report = {true, job->sizes.snapshotBytes + job->sizes.journalBytes, 0};
        try {
            m_sync.finishExport();
        } catch (const std::exception& e) {
            m_inFlight.clear(); // the snapshot is written; only the registration in the manifest failed
            job->written = true;
            finish(false, QString::fromStdString(e.what()));
            return;
        }
    } else {
        m_base = job->base;
        m_report = {false, job->line.size(), job->records};
        m_snapshotBytes = job->sizes.snapshotBytes;
        m_journalBytes = job->sizes.journalBytes;
        // A journal past its share of the snapshot: the whole snapshot again, after the next quiet period.
        if (m_journalBytes > m_snapshotBytes / syncjournal::kRewriteShare)
            m_wholeNeeded = true;
    }
    finish(true, {});
}

void SyncPublisher::finish(bool ok, const QString& error)
{
    const std::shared_ptr<Job> job = m_job;
    m_job.reset();
    m_busy = false;
    if (ok) {
        m_inFlight.clear();
    } else {
        for (auto& [collection, ids] : m_inFlight)
            m_pending[collection].insert(ids.begin(), ids.end());
        m_inFlight.clear();
        if (job && job->whole && !job->written)
            m_wholeNeeded = true;
    }
    markPending(hasPendingChanges());
    if (ok && job && (job->whole || !job->line.empty()))
        Q_EMIT published(job->whole);
    else if (!ok && !error.isEmpty())
        Q_EMIT failed(error);
    if (job && job->whole && !m_wholeRequested) {
        const std::vector<WholeDone> waiting = std::move(m_wholeWaiting);
        m_wholeWaiting.clear();
        for (const WholeDone& done : waiting)
            done(ok || job->written, error);
    }
    if (m_wholeRequested) {
        m_wholeRequested = false;
        if (canPublish(false)) {
            start(true);
            return;
        }
    }
    if (ok && hasPendingChanges())
        m_timer->start(); // changes made meanwhile: another quiet period
}

void SyncPublisher::writeWholeNow()
{
    if (m_writer) {
        m_writer->wait();
        writerDone();
    }
    if (m_busy && m_job && m_job->builder) { // a snapshot being built in turns: this one replaces it
        m_job.reset();
        m_busy = false;
        for (auto& [collection, ids] : m_inFlight)
            m_pending[collection].insert(ids.begin(), ids.end());
        m_inFlight.clear();
    }
    const auto header = m_sync.exportHeader();
    if (!header)
        return;
    const QString folder = *m_sync.syncDirectory();
    const QString deviceId = QString::fromStdString((*header).at("deviceId").get<std::string>());
    const std::string exportedAt = (*header).at("exportedAt").get<std::string>();
    auto carried = std::move(m_pending);
    m_pending.clear();
    m_wholeNeeded = false;
    try {
        // The store stays as it is until this returns: its texts are re-indented on worker threads
        // while the pieces built go to disk.
        syncfolder::SnapshotPieces pieces(m_store, *header);
        const WholeFiles sizes = writeWhole(folder, deviceId, pieces, exportedAt, m_sync.signingKey());
        m_base = exportedAt;
        m_baseFolder = folder;
        m_snapshotBytes = sizes.snapshotBytes;
        m_journalBytes = sizes.journalBytes;
        m_report = {true, sizes.snapshotBytes + sizes.journalBytes, 0};
    } catch (...) {
        for (auto& [collection, ids] : carried)
            m_pending[collection].insert(ids.begin(), ids.end());
        m_wholeNeeded = true;
        markPending(hasPendingChanges());
        throw;
    }
    m_timer->stop();
    markPending(hasPendingChanges());
    m_sync.finishExport();
    Q_EMIT published(true);
    const std::vector<WholeDone> waiting = std::move(m_wholeWaiting);
    m_wholeWaiting.clear();
    for (const WholeDone& done : waiting)
        done(true, {});
}

} // namespace brightwick
