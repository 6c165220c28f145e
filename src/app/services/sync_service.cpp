/*
 * Syncs the store with the files other devices leave in a shared folder, keeps the group's
 * manifest there, and watches the folder for changes. A change to another device's file starts a
 * quiet timer, and when it ends the runner imports in the background; importData does the same
 * work in one blocking call. Exports go through the publisher, which is also told when the folder
 * or the on/off setting changes. Manifest edits fold in conflict copies first, then read, change
 * and write the file. The folder, device id and pinned group key live in the store's settings,
 * while m_merged remembers in memory which files were already taken in.
 */
#include "services/sync_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <future>
#include <optional>
#include <system_error>

#include "core/io/atomic_file.h"
#include "platform/secret_store.h"
#include "services/deletions.h"
#include "services/sync_publisher.h"
#include "services/sync_runner.h"

namespace brightwick {

namespace {

// The texts are the names under which values already lie in users' stores: with a changed text,
// the stored value is no longer found and the setting reads as absent.
const QString kDirectoryKey = QStringLiteral("sync_directory");
const QString kEnabledKey = QStringLiteral("sync_enabled");
const QString kDeviceIdKey = QStringLiteral("sync_device_id");
const QString kDeviceNameKey = QStringLiteral("sync_device_name");
const QString kLastSyncedKey = QStringLiteral("sync_last_synced");
const QString kCalendarIdKey = QStringLiteral("calendar_id");
const QString kCalendarSyncKey = QStringLiteral("calendar_sync_enabled");
const QString kGroupKey = QStringLiteral("sync_group_key");

std::string toStd(const QString& text)
{
    return text.toStdString();
}

// A boolean setting: stored as "true" or "false", true exactly when the text is "true".
bool readFlag(const StorageService& store, const QString& key)
{
    // An absent setting is an empty optional, which equals no text, so a flag that was never
    // written reads as false.
    return store.getSetting(key) == QStringLiteral("true");
}

void writeFlag(StorageService& store, const QString& key, bool value)
{
    store.setSetting(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Construction, identity

bool SyncService::isPlainDeviceId(const QString& id)
{
    // The id becomes part of file names, so path characters must not get through: "a-1" passes,
    // "../x" fails at its first dot.
    if (id.isEmpty() || id.size() > 128)
        return false;
    // The ranges are spelled out because QChar's own letter and digit tests also accept characters
    // outside ASCII.
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
    });
}

SyncService::SyncService(StorageService& store, std::unique_ptr<FolderWatcher> watcher, int debounceMs, QObject* parent)
    : SyncService(store, std::move(watcher), makeSystemQuietTimer(debounceMs), parent)
{
}

// A null watcher or timer is replaced by the system one, so both members are set from here on and
// are used without null checks.
SyncService::SyncService(StorageService& store, std::unique_ptr<FolderWatcher> watcher,
                         std::unique_ptr<QuietTimer> timer, QObject* parent)
    : QObject(parent), m_store(store), m_watcher(watcher ? std::move(watcher) : makeSystemFolderWatcher()),
      m_quietTimer(timer ? std::move(timer) : makeSystemQuietTimer(kDefaultDebounceMs))
{
    // The unique_ptrs own these two objects. If a QObject parent owned them as well, they would be
    // deleted twice.
    m_watcher->setParent(nullptr);
    m_quietTimer->setParent(nullptr);
    m_runner = new SyncRunner(*this, m_store, this);
    m_publisher = new SyncPublisher(*this, m_store, nullptr, this);
    connect(m_quietTimer.get(), &QuietTimer::timeout, this, &SyncService::quietPeriodEnded);
    // Runs the import that was asked for during the last run. The flag is cleared first, so that a
    // request arriving during the new run is noted afresh. This relies on isRunning() being false
    // by the time finished is emitted; otherwise quietPeriodEnded would only set the flag again.
    connect(m_runner, &SyncRunner::finished, this, [this] {
        if (m_importAgain) {
            m_importAgain = false;
            quietPeriodEnded();
        }
    });
    // A failed run drops the noted request instead of starting over at once, which could fail in
    // the same way again and again.
    connect(m_runner, &SyncRunner::failed, this, [this] { m_importAgain = false; });
    connect(m_watcher.get(), &FolderWatcher::fileChanged, this, &SyncService::onFileChanged);
    // No file name comes with lost changes, so the filter of onFileChanged cannot be applied and
    // an import is always due.
    connect(m_watcher.get(), &FolderWatcher::changesLost, this, &SyncService::restartDebounce);
    // A watch that ends by itself (the folder went away) looks for the folder until it is back.
    connect(m_watcher.get(), &FolderWatcher::failed, this, &SyncService::lookForFolder);
    m_folderRetry = new QTimer(this);
    m_folderRetry->setInterval(kDefaultFolderRetryMs);
    connect(m_folderRetry, &QTimer::timeout, this, &SyncService::lookForFolder);
}

SyncService::~SyncService()
{
    // stopWatching may emit folderMissingChanged; listeners must not be called by an object that
    // is being destroyed.
    blockSignals(true);
    stopWatching();
    // They call back into this service while they go: before its members go.
    delete m_publisher;
    // Both are also QObject children of this service. Deleting them here takes them off its child
    // list, so the QObject destructor does not delete them again.
    delete m_runner;
}

void SyncService::quietPeriodEnded()
{
    // Background work, off the event loop: a failure is not shown; the next change or "Sync Now" tries
    // again. While the runner is busy, the import runs again once it is done.
    if (m_runner->isRunning()) {
        // One flag is enough: however many quiet periods end during a run, a single further import
        // reads the folder as it is then.
        m_importAgain = true;
        return;
    }
    m_runner->importNow();
}

// Not const, because the first call may create and store the id. Later calls return the stored
// one, which matters because file names and manifest entries are built from it.
QString SyncService::deviceId()
{
    if (const auto stored = m_store.getSetting(kDeviceIdKey); stored && isPlainDeviceId(*stored))
        return *stored;
    // Missing, empty, or a text that cannot name a file (a backup import may have set anything).
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Stored before it is handed out, so the next call answers the same id. A UUID without braces
    // is 36 hex digits and hyphens, which passes isPlainDeviceId.
    m_store.setSetting(kDeviceIdKey, id);
    return id;
}

std::optional<QString> SyncService::deviceName() const
{
    return m_store.getSetting(kDeviceNameKey);
}

bool SyncService::hasDeviceName() const
{
    const auto name = deviceName();
    return name && !name->isEmpty();
}

void SyncService::setDeviceName(const QString& name)
{
    m_store.setSetting(kDeviceNameKey, name);
}

QString SyncService::selfName() const
{
    return deviceName().value_or(QStringLiteral("Unnamed Device"));
}

std::optional<QString> SyncService::configuredFolder() const
{
    // An absent and an empty setting both give nullopt, so callers test for one case only.
    auto folder = m_store.getSetting(kDirectoryKey);
    if (!folder || folder->isEmpty())
        return std::nullopt;
    return folder;
}

void SyncService::stampLastSynced()
{
    // Local time, as this text stays in this device's settings; the times written for other
    // devices (exportedAt, the manifest stamps) are in UTC.
    m_store.setSetting(kLastSyncedKey, now().toLocal().toText());
}

void SyncService::writeFileAtomically(const QString& path, const std::string& bytes)
{
    // File errors are turned into SyncError with the path added, so that callers of the sync code
    // can catch one type.
    try {
        io::writeFileAtomically(syncfolder::fsPath(path), bytes);
    } catch (const io::FileIoError& e) {
        throw SyncError("Cannot write " + toStd(path) + ": " + e.what());
    }
}

// ---------------------------------------------------------------------------------------------------------
// Snapshots

void SyncService::exportData()
{
    m_publisher->writeWholeNow();
}

std::optional<RecordMap> SyncService::exportHeader()
{
    const auto folder = configuredFolder();
    if (!folder)
        return std::nullopt;
    // An unapproved device gets no header, just as when no folder is set. A caller that must tell
    // the two apart has to ask isApproved itself.
    if (!isApproved())
        return std::nullopt;
    // mkpath also succeeds when the folder is already there, so only a real failure throws.
    if (!QDir().mkpath(*folder))
        throw SyncError("Cannot create the sync folder " + toStd(*folder));
    RecordMap header = RecordMap::object();
    header["deviceId"] = toStd(deviceId());
    header["deviceName"] = toStd(deviceName().value_or(QStringLiteral("Unknown")));
    header["exportedAt"] = toStd(now().toUtcText());
    header["version"] = toStd(version());
    // Comes after the early returns and the throw, so old deletions are dropped only when an
    // export goes ahead.
    deletions::dropExpired(m_store, now());
    return header;
}

void SyncService::finishExport()
{
    // When the manifest cannot be read this throws, and the time of the last sync stays as it was.
    ensureManifest();
    stampLastSynced();
}

int SyncService::importData()
{
    const auto folder = configuredFolder();
    // The guard covers calls that arrive while an import is under way, for example from a slot or
    // from m_onDataChanged; they get 0 and change nothing.
    if (!folder || m_isImporting)
        return 0;
    m_isImporting = true;
    // Clears the guard on every way out, exceptions included. If it stayed set, each later import
    // would answer 0.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_isImporting};

    // Leaves before any report is made: m_lastImport keeps its old value and importFinished is not
    // emitted.
    if (!QFileInfo(*folder).isDir())
        return 0;
    const QString id = deviceId();
    try {
        // Must come before the pinned key is read and the files are checked, as both look at the
        // manifest. A failure to write it does not stop the import.
        foldManifestConflicts(); // an approval only a conflict copy holds lets its device's snapshot in
    } catch (const SyncError&) {
    }
    ImportReport report;
    StoreDeletions deletions;               // read at the first snapshot, then kept up to date
    std::optional<WorkThreads> planThreads; // for every file's plans
    // Read here, once for all files, and passed to the worker threads by value, so that they do
    // not reach into the store.
    const auto pinned = importPinnedKey();
    const std::vector<QString> names = importNames(*folder, snapshotFileName(id), journalFileName(id));
    const std::uint64_t rewinds = m_store.rewinds();
    // The next file is read, scanned and checked on another thread while this one merges. Merging a
    // file changes only what is remembered of that file, so the next one's is taken as it is now.
    const auto prepare = [&](const QString& name) {
        // A copy, because mergeFile adds and erases entries of m_merged on this thread while the
        // other one reads.
        const auto before = m_merged.find(name);
        std::optional<MergedFile> remembered;
        if (before != m_merged.end())
            remembered = before->second;
        // launch::async forces a real thread; the default policy could put the work off until
        // get(). The lambda owns all it uses, and the pointer it passes on is to its own copy. If
        // a merge throws, the destructor of the pending future waits for the thread to end.
        return std::async(
            std::launch::async, [folder = *folder, name, remembered = std::move(remembered), rewinds, pinned] {
                return prepareImportFile(folder, name, remembered ? &*remembered : nullptr, rewinds, pinned);
            });
    };
    std::future<ImportFile> next;
    if (!names.empty())
        next = prepare(names.front());
    for (std::size_t n = 0; n < names.size(); ++n) {
        // Reading stays one file ahead. With three files, file 1 is prepared while file 0 is
        // merged, then file 2 while file 1 is merged; at n = 2 the test 3 < 3 fails and nothing
        // more is started. get() also rethrows whatever the preparation threw.
        const ImportFile file = next.get();
        if (n + 1 < names.size())
            next = prepare(names[n + 1]);
        if (file.kind == ImportFile::Kind::unchanged)
            ++report.snapshotsUnchanged;
        else if (mergeFile(file, report, deletions, planThreads))
            ++report.snapshotsMerged;
        else
            report.notePassedOver(file.name, file.problem);
    }

    // Stored before the callback and the signal below, so that whoever they call already finds the
    // new report.
    m_lastImport = report;
    // An import that changed no record leaves the time of the last sync alone and does not refresh
    // the screens, but importFinished is still emitted, with 0.
    if (report.merged > 0) {
        stampLastSynced();
        if (m_onDataChanged)
            m_onDataChanged();
    }
    Q_EMIT importFinished(report.merged);
    m_publisher->retryPending(); // the manifest may have approved this device meanwhile
    return report.merged;
}

// Returns false when the file was passed over. `deletions` and `planThreads` belong to the caller
// and carry over from file to file.
bool SyncService::mergeFile(const ImportFile& file, ImportReport& report, StoreDeletions& deletions,
                            std::optional<WorkThreads>& planThreads)
{
    if (file.kind != ImportFile::Kind::documents) {
        filePassedOver(file.name);
        return false;
    }
    // In slices, so that only a slice's records are held read whole at a time.
    constexpr std::size_t kSliceRecords = 5000;
    MergeResult total;
    // The threads are created at the first file that has documents, so an import that finds every
    // file unchanged starts none.
    WorkThreads& threads = planThreads ? *planThreads : planThreads.emplace();
    for (const json::ScannedDocument& document : file.documents) {
        for (const SnapshotMerger::Slice& slice : SnapshotMerger::slices(document, kSliceRecords)) {
            // Planning (reading the records it takes in) passes the file over when anything fails; a
            // failure to write the store reaches the caller.
            MergePlan plan;
            try {
                plan = SnapshotMerger(now(), &threads)
                           .plan(document, StoreRecords(m_store), &deletions.current(m_store), &slice);
            } catch (const std::exception&) {
                m_store.settleWrites(); // what earlier slices stored stays
                filePassedOver(file.name);
                return false;
            }
            applyMergeTakingTexts(m_store, plan, &threads);
            SnapshotMerger::giveBack(document, slice);
            // The next slice's plan reads the deletions through current(), so those just stored
            // have to be entered here first.
            deletions.applied(m_store, plan.deletions);
            total.merged += plan.result.merged;
            total.removed += plan.result.removed;
            total.rejected += plan.result.rejected;
            total.future += plan.result.future;
        }
    }
    m_store.settleWrites(); // flushed before the file is remembered as merged
    report.merged += total.merged;
    report.removed += total.removed;
    report.rejectedRecords += total.rejected;
    report.futureRecords += total.future;
    fileMerged(file, total);
    return true;
}

// Decides whether the next import may skip the file. An entry in m_merged is handed to
// prepareImportFile for comparison; without one the file is prepared as if seen for the first
// time.
void SyncService::fileMerged(const ImportFile& file, const MergeResult& result)
{
    // A version dated too far ahead may be taken in by a later merge, once this device's clock has moved
    // on: such a file is read again.
    if (result.future > 0)
        m_merged.erase(file.name);
    else
        m_merged[file.name] = file.merged;
}

// Merges one document in a single piece. It takes no import guard, makes no report and stamps no
// time; that is left to the caller.
MergeResult SyncService::mergeData(const RecordMap& document)
{
    const MergePlan plan = SnapshotMerger(now()).plan(document, StoreRecords(m_store));
    applyMerge(m_store, plan);
    return plan.result;
}

// Export first: when it throws, the import does not run.
int SyncService::syncNow()
{
    exportData();
    return importData();
}

// ---------------------------------------------------------------------------------------------------------
// Manifest

std::optional<RecordMap> SyncService::readManifest() const
{
    // A missing and an unreadable manifest look the same to callers of this method. Code that must
    // tell them apart, such as ensureManifest, calls ManifestFile::read itself.
    ManifestFile file = ManifestFile::read(configuredFolder());
    if (file.state != ManifestFile::State::Read)
        return std::nullopt;
    // The move is needed: a member of a local object is not moved implicitly on return and would
    // be copied.
    return std::move(file.manifest);
}

void SyncService::writeManifest(const RecordMap& manifest)
{
    if (const auto folder = configuredFolder())
        ManifestFile::write(*folder, manifest);
}

RecordMap SyncService::ensureManifest()
{
    // Has to run before the read. When only a conflict copy is left, folding makes it the
    // manifest; otherwise a new group would be founded beside it.
    foldManifestConflicts();
    ManifestFile file = ManifestFile::read(configuredFolder());
    // Unreadable is not the same as missing: founding a group here would overwrite the members and
    // approvals in the existing file.
    if (file.state == ManifestFile::State::Unreadable)
        throw ManifestUnreadableError("The sync manifest exists but cannot be read; it was left unchanged");
    const std::string id = toStd(deviceId());
    const std::string name = toStd(selfName());
    const std::string stamp = toStd(now().toUtcText());

    const crypto::SigningKey* key = signingKey();
    const std::string publicKey = key ? key->publicKeyText() : std::string();
    if (file.state == ManifestFile::State::Missing) {
        // A new group signs its membership from the start: its founder's key is its root.
        RecordMap founded = manifest::found(id, name, stamp, publicKey);
        if (key) {
            syncsign::addStatement(founded, statement("found", id, publicKey));
            m_store.setSetting(kGroupKey, QString::fromStdString(publicKey));
        }
        writeManifest(founded);
        return founded;
    }
    pinGroupKey(file.manifest);
    // Written only when the entry really changed, so a routine export does not touch the shared
    // file and gives the file-sync engine no cause for a conflict.
    if (manifest::registerDevice(file.manifest, id, name, stamp, publicKey))
        writeManifest(file.manifest);
    return std::move(file.manifest);
}

// With no manifest yet there is nobody to approve anyone, so the answer is true. exportHeader asks
// this before finishExport creates the manifest; with false, the first device could never found
// the group.
bool SyncService::isApproved()
{
    const ManifestFile file = ManifestFile::read(configuredFolder());
    if (file.state != ManifestFile::State::Read)
        return true;
    return manifest::isApproved(file.manifest, toStd(deviceId()));
}

// Answers true without a readable manifest, like isApproved, but editManifestAsAdmin still changes
// nothing then, because readManifest gives it nothing to edit.
bool SyncService::isAdmin()
{
    const ManifestFile file = ManifestFile::read(configuredFolder());
    if (file.state != ManifestFile::State::Read)
        return true;
    return manifest::isAdmin(file.manifest, toStd(deviceId()));
}

void SyncService::foldManifestConflicts()
{
    // A file-sync engine that saw two changes of the manifest at once keeps one and renames the other
    // into a conflict copy. What only the copy holds is carried into the manifest, then the copy goes.
    const auto folder = configuredFolder();
    if (!folder)
        return;
    for (const QString& name : syncfolder::listFiles(*folder)) {
        if (!manifest::isConflictCopyName(name))
            continue;
        const QString path = *folder + "/" + name;
        const auto copy = syncfolder::readJsonFile(path);
        if (!copy || !copy->is_object())
            continue; // left for a later look: the engine may still be writing it
        // Read again for each copy, since the copy before it may just have changed the manifest.
        ManifestFile file = ManifestFile::read(folder);
        if (file.state == ManifestFile::State::Unreadable)
            return;
        try {
            if (file.state == ManifestFile::State::Missing)
                writeManifest(*copy);
            else if (manifest::mergeConflictCopy(file.manifest, *copy))
                writeManifest(file.manifest);
        } catch (const ManifestFormatError&) {
            continue; // a copy of the wrong shape stays where it is
        }
        // Reached only when the merge and any write went through. An exception skips this line, so
        // the copy remains for a later attempt.
        QFile::remove(path);
    }
}

// `edit` works on a copy in memory, which is written only when it returns true. It may therefore
// change the copy and still return false; those changes are dropped. It runs last, after the
// administrator checks.
bool SyncService::editManifestAsAdmin(const std::function<bool(RecordMap& manifest)>& edit)
{
    foldManifestConflicts();
    if (!isAdmin())
        return false;
    auto manifest = readManifest();
    // In a group that signs its membership, only an administrator it confirms may change it.
    if (!manifest || (syncsign::isSecured(*manifest) && !isVerifiedAdmin(*manifest)) || !edit(*manifest))
        return false;
    writeManifest(*manifest);
    return true;
}

// Precondition: this device has a signing key, which is dereferenced untested. Callers either test
// the key themselves or run inside editManifestAsAdmin on a secured group, where isVerifiedAdmin
// has already refused a device without one.
syncsign::Statement SyncService::statement(std::string kind, const std::string& device, std::string key,
                                           std::vector<std::string> keeps)
{
    return syncsign::makeStatement(std::move(kind), device, std::move(key), toStd(now().toUtcText()), toStd(deviceId()),
                                   *signingKey(), std::move(keeps));
}

bool SyncService::approveDevice(const QString& id)
{
    return editManifestAsAdmin([&](RecordMap& manifest) {
        const std::string device = toStd(id);
        // Taken from the pending list before approve changes the manifest.
        const auto key = manifest::publicKeyOf(manifest, "pendingDevices", device);
        if (!manifest::approve(manifest, device, toStd(now().toUtcText())))
            return false;
        // A device that published its key is signed in; one that did not stays listed, unverified.
        if (syncsign::isSecured(manifest) && key)
            syncsign::addStatement(manifest, statement("approve", device, *key));
        return true;
    });
}

bool SyncService::rejectDevice(const QString& id)
{
    return editManifestAsAdmin([&](RecordMap& manifest) { return manifest::reject(manifest, toStd(id)); });
}

bool SyncService::promoteToAdmin(const QString& id)
{
    return editManifestAsAdmin([&](RecordMap& manifest) {
        const std::string device = toStd(id);
        // The key comes from the confirmed membership, not from the device's manifest entry, so
        // only a key already signed in is signed as an administrator's.
        if (syncsign::isSecured(manifest))
            if (const auto key = groupTrust(manifest).membership.keyOf(device))
                syncsign::addStatement(manifest, statement("promote", device, *key));
        return manifest::promote(manifest, device);
    });
}

bool SyncService::removeDevice(const QString& id)
{
    const std::string stamp = toStd(now().toUtcText());
    return editManifestAsAdmin([&](RecordMap& manifest) {
        const std::string device = toStd(id);
        // The removed key's statements known now stay valid; any it dates back later do not.
        if (syncsign::isSecured(manifest))
            if (const auto key = groupTrust(manifest).membership.keyOf(device))
                syncsign::addStatement(manifest, statement("remove", device, *key, syncsign::signedBy(manifest, *key)));
        // When this returns false, the statement added above is dropped together with the edited
        // copy.
        return manifest::remove(manifest, device, stamp);
    });
}

// ---------------------------------------------------------------------------------------------------------
// Signatures

void SyncService::setSecretStores(std::vector<std::shared_ptr<SecretStore>> stores)
{
    // Forgets the loaded key too, so the next signingKey call asks the new stores. A device id is
    // never empty, so the cleared m_keyDevice matches none. Pointers from earlier signingKey calls
    // must not be used after this.
    m_secretStores = std::move(stores);
    m_key.reset();
    m_keyDevice.clear();
}

// Loads the key once per device id and returns a pointer into m_key, or null when there is none.
// The pointer holds until the id changes or setSecretStores is called.
const crypto::SigningKey* SyncService::signingKey()
{
    const QString id = deviceId();
    if (m_keyDevice != id) {
        if (m_secretStores.empty())
            m_secretStores.push_back(std::make_shared<FileSecretStore>(m_store.directory()));
        std::vector<SecretStore*> stores;
        for (const auto& store : m_secretStores)
            stores.push_back(store.get());
        DeviceKey loaded = loadDeviceKey(id, stores);
        m_key = std::move(loaded.key);
        m_keyProblem = loaded.problem;
        // Set even when no key was found, so a failed load is not repeated at every call; the
        // reason stays in m_keyProblem.
        m_keyDevice = id;
    }
    return m_key ? &*m_key : nullptr;
}

std::optional<std::string> SyncService::pinnedGroupKey() const
{
    const auto pinned = m_store.getSetting(kGroupKey);
    if (!pinned || pinned->isEmpty())
        return std::nullopt;
    return toStd(*pinned);
}

std::optional<std::string> SyncService::importPinnedKey()
{
    // On the first import after joining a folder, the key is pinned before any file is checked
    // against it.
    if (!pinnedGroupKey())
        if (const auto manifest = readManifest())
            pinGroupKey(*manifest);
    return pinnedGroupKey();
}

// The first founding key seen is kept: a later manifest that names another one does not replace
// it. Only choosing another folder clears the pin, in setSyncDirectory.
void SyncService::pinGroupKey(const RecordMap& manifest)
{
    if (pinnedGroupKey())
        return;
    if (const auto key = syncsign::foundingKey(manifest))
        m_store.setSetting(kGroupKey, QString::fromStdString(*key));
}

// Worked out anew at each call, so it takes in statements a caller has just added to the manifest
// in memory.
GroupTrust SyncService::groupTrust(const RecordMap& manifest) const
{
    GroupTrust trust;
    trust.secured = syncsign::isSecured(manifest);
    trust.pinnedKey = pinnedGroupKey();
    trust.foundingKey = syncsign::foundingKey(manifest);
    trust.membership = syncsign::trustedMembership(manifest, trust.pinnedKey);
    return trust;
}

// The id alone is not enough: the membership must list this device as administrator with the key
// it holds now.
bool SyncService::isVerifiedAdmin(const RecordMap& manifest)
{
    const crypto::SigningKey* key = signingKey();
    return key && groupTrust(manifest).membership.isAdmin(toStd(deviceId()), key->publicKeyText());
}

bool SyncService::secureGroup()
{
    foldManifestConflicts();
    const crypto::SigningKey* key = signingKey();
    auto manifest = readManifest();
    const std::string id = toStd(deviceId());
    // Refuses a group that is already secured, as a second founding would set up another root key.
    if (!key || !manifest || syncsign::isSecured(*manifest) || !manifest::isAdmin(*manifest, id) ||
        !manifest::isApproved(*manifest, id))
        return false;
    const std::string publicKey = key->publicKeyText();
    manifest::registerDevice(*manifest, id, toStd(selfName()), toStd(now().toUtcText()), publicKey);
    syncsign::addStatement(*manifest, statement("found", id, publicKey));
    const RecordMap devices = (*manifest)["devices"]; // a copy: statements are added to the manifest below
    for (const auto& [device, entry] : devices.items()) {
        const auto memberKey = manifest::publicKeyOf(*manifest, "devices", device);
        if (device == id || !memberKey)
            continue;
        // Approve comes before promote, and a device without a published key gets neither. Say
        // this device is A, B is an administrator with a key, C a member with a key and D has no
        // key: the statements are found A, approve B, promote B, approve C.
        syncsign::addStatement(*manifest, statement("approve", device, *memberKey));
        if (manifest::isAdmin(*manifest, device))
            syncsign::addStatement(*manifest, statement("promote", device, *memberKey));
    }
    m_store.setSetting(kGroupKey, QString::fromStdString(publicKey));
    writeManifest(*manifest);
    m_publisher->publishWhole(); // this device's next snapshot is signed under the new membership
    return true;
}

bool SyncService::verifyDevice(const QString& id)
{
    return editManifestAsAdmin([&](RecordMap& manifest) {
        const std::string device = toStd(id);
        const auto key = manifest::publicKeyOf(manifest, "devices", device);
        // Refusing a device that is already a member with this same key keeps repeated calls from
        // piling up statements.
        if (!syncsign::isSecured(manifest) || !key || groupTrust(manifest).membership.isMember(device, *key))
            return false;
        syncsign::addStatement(manifest, statement("approve", device, *key));
        return true;
    });
}

// ---------------------------------------------------------------------------------------------------------
// Watching and the change log

void SyncService::startWatching()
{
    // Everything is stopped first, so this may be called at any time, also while a watch is
    // running. A quiet period under way is dropped with it.
    m_quietTimer->stop();
    m_watcher->stop();
    const auto folder = configuredFolder();
    if (!folder || !syncEnabled()) {
        m_folderRetry->stop();
        setFolderMissing(false);
        return;
    }
    if (QFileInfo(*folder).isDir() && m_watcher->start(*folder)) {
        m_folderRetry->stop();
        setFolderMissing(false);
        return;
    }
    // Tries again at each interval through lookForFolder until the watch starts, sync is turned
    // off or the folder setting is cleared.
    m_folderRetry->start();
    setFolderMissing(true);
}

void SyncService::stopWatching()
{
    m_folderRetry->stop();
    m_quietTimer->stop();
    m_watcher->stop();
    setFolderMissing(false);
}

void SyncService::lookForFolder()
{
    startWatching();
    // What the other devices wrote while the folder could not be watched comes in after the quiet period,
    // and this device's changes made meanwhile go out.
    if (isWatching()) {
        // Has to follow startWatching, which stops the quiet timer.
        restartDebounce();
        m_publisher->syncSettingsChanged();
    }
}

void SyncService::setFolderMissing(bool missing)
{
    // Each failed retry calls this with true again; the test makes that one signal per outage
    // instead of one per interval.
    if (m_folderMissing == missing)
        return;
    m_folderMissing = missing;
    Q_EMIT folderMissingChanged(missing);
}

void SyncService::setFolderRetryInterval(int milliseconds)
{
    m_folderRetry->setInterval(milliseconds);
}

int SyncService::folderRetryInterval() const
{
    return m_folderRetry->interval();
}

bool SyncService::isWatching() const
{
    return m_watcher->isWatching();
}

void SyncService::onFileChanged(const QString& name)
{
    // Only snapshots and journals lead to an import; a change to the manifest or the change log
    // passes by here.
    if (!name.startsWith(syncfolder::kSnapshotPrefix))
        return;
    if (!name.endsWith(syncfolder::kJsonSuffix) && !name.endsWith(syncjournal::kSuffix))
        return;
    // Without this test, each publication of this device would set off an import of its own.
    const QString id = deviceId();
    if (name == snapshotFileName(id) || name == journalFileName(id))
        return; // this device's own publication
    restartDebounce();
}

void SyncService::restartDebounce()
{
    m_quietTimer->start();
}

std::vector<RecordMap> SyncService::readChangelog() const
{
    const auto folder = configuredFolder();
    if (!folder)
        return {};
    const QString path = *folder + "/" + changelogFileName();
    if (!QFileInfo::exists(path))
        return {};
    std::optional<RecordMap> log = syncfolder::readJsonFile(path);
    // A single entry that is not an object makes the whole log read as empty, so callers can rely
    // on every entry being one.
    if (!log || !log->is_array() ||
        !std::all_of(log->begin(), log->end(), [](const RecordMap& e) { return e.is_object(); }))
        return {};
    std::vector<RecordMap> entries;
    entries.reserve(log->size());
    // Backwards, so the entry at the end of the file comes first: a, b, c in the file is returned
    // as c, b, a.
    for (auto it = log->rbegin(); it != log->rend(); ++it)
        entries.push_back(std::move(*it));
    return entries;
}

// ---------------------------------------------------------------------------------------------------------
// Settings

std::optional<QString> SyncService::syncDirectory() const
{
    return m_store.getSetting(kDirectoryKey);
}

void SyncService::setSyncDirectory(const QString& path)
{
    // Compared before the new path is stored. Setting the same folder again keeps the pinned key,
    // though m_merged is still cleared and every file is read anew.
    if (m_store.getSetting(kDirectoryKey) != path)
        m_store.removeSetting(kGroupKey); // another folder, another group: trusted anew when joined
    m_store.setSetting(kDirectoryKey, path);
    m_merged.clear(); // remembered files were another folder's
    // With sync on, the watch moves to the new folder at once.
    if (syncEnabled())
        startWatching();
    m_publisher->syncSettingsChanged();
}

bool SyncService::syncEnabled() const
{
    return readFlag(m_store, kEnabledKey);
}

void SyncService::setSyncEnabled(bool enabled)
{
    // The flag is stored before startWatching runs, because that method reads it and would not
    // watch while it still says false.
    writeFlag(m_store, kEnabledKey, enabled);
    if (enabled)
        startWatching();
    else
        stopWatching();
    m_publisher->syncSettingsChanged();
}

std::optional<QString> SyncService::lastSynced() const
{
    return m_store.getSetting(kLastSyncedKey);
}

std::optional<QString> SyncService::calendarId() const
{
    return m_store.getSetting(kCalendarIdKey);
}

void SyncService::setCalendarId(const QString& id)
{
    m_store.setSetting(kCalendarIdKey, id);
}

bool SyncService::calendarSyncEnabled() const
{
    return readFlag(m_store, kCalendarSyncKey);
}

void SyncService::setCalendarSyncEnabled(bool enabled)
{
    writeFlag(m_store, kCalendarSyncKey, enabled);
}

} // namespace brightwick
