#pragma once
// Sharing records between installations ("devices") through an ordinary shared folder. Each device writes
// one snapshot of all its records ("brightwick_" + device id + ".json") into the folder and merges the
// snapshots of the other approved devices into its store, record by record: the version with the later
// time stamp wins, and deletions travel with the snapshots (services/deletions.h). The group's membership lives in
// "sync-manifest.json" in the same folder. While sync is enabled the folder is watched, and a burst of changes to other
// devices' snapshots leads to one import after a quiet period.
//
// SyncService is the facade the rest of the program uses; the pieces are apart: the folder's files and
// the snapshot text (sync_folder.h), the merge (snapshot_merger.h), the manifest (sync_manifest.h) and
// the watch (platform/folder_watcher.h).
//
// Everything runs on the event loop. Files in the folder are written whole through the atomic-file
// helper, so a peer never reads half a file written by this program.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/storage_service.h"
#include "core/time/date_time.h"
#include "platform/folder_watcher.h"
#include "services/snapshot_merger.h"
#include "services/sync_folder.h"
#include "services/sync_import.h"
#include "services/sync_journal.h"
#include "services/sync_manifest.h"
#include "services/sync_signing.h"

class QTimer;

namespace brightwick {

// What the last import that ran did, for the sync log and for tests.
struct ImportReport {
    int merged = 0;  // records inserted, replaced or deleted
    int removed = 0; // of those, records deleted by other devices' deletions
    int rejectedRecords = 0;
    int futureRecords = 0;       // versions dated more than a day after this device's clock, passed over
    int snapshotsMerged = 0;     // snapshot and journal files that were merged
    int snapshotsPassedOver = 0; // files of others that were not (unreadable, unapproved)
    int snapshotsUnchanged = 0;  // files passed over because they did not change since they were merged
    // The files passed over, by name, and why ("not signed by an approved device", "not valid JSON", ...).
    std::vector<std::pair<QString, QString>> passedOver;

    void notePassedOver(const QString& name, const std::string& problem)
    {
        ++snapshotsPassedOver;
        passedOver.emplace_back(name,
                                QString::fromStdString(problem.empty() ? "its records could not be read" : problem));
    }
};

// What this device knows of the group's signed membership (services/sync_signing.h).
struct GroupTrust {
    bool secured = false;                   // the manifest signs its membership
    std::optional<std::string> pinnedKey;   // the founding key this device trusts
    std::optional<std::string> foundingKey; // the manifest's
    syncsign::Membership membership;        // the members a chain from the pinned key reaches
    // The manifest is founded by another key than the pinned one, or lost its signed membership.
    bool foundingKeyChanged() const { return pinnedKey && foundingKey != pinnedKey; }
};

class SecretStore;
class SyncPublisher;
class SyncRunner;

class SyncService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncService)

public:
    static constexpr int kDefaultDebounceMs = 2000;

    // The collections a snapshot carries, in snapshot order.
    static const QStringList& snapshotCollections() { return SnapshotMerger::collections(); }
    static QString version() { return QStringLiteral(BRIGHTWICK_VERSION); }
    static QString snapshotFileName(const QString& deviceId) { return syncfolder::snapshotFileName(deviceId); }
    static QString journalFileName(const QString& deviceId) { return syncjournal::fileName(deviceId); }
    static QString manifestFileName() { return syncfolder::kManifestName; }
    static QString changelogFileName() { return syncfolder::kChangelogName; }
    // A device id that may name a file: letters, digits and "-" only, 1 to 128 characters.
    static bool isPlainDeviceId(const QString& id);

    // Without a watcher the system's folder watcher is used.
    explicit SyncService(StorageService& store, std::unique_ptr<FolderWatcher> watcher = nullptr,
                         int debounceMs = kDefaultDebounceMs, QObject* parent = nullptr);
    // With the quiet period's timer given (tests fire it themselves); without one, a QTimer.
    SyncService(StorageService& store, std::unique_ptr<FolderWatcher> watcher, std::unique_ptr<QuietTimer> timer,
                QObject* parent = nullptr);
    ~SyncService() override;

    // ---- Identity
    // The stored "sync_device_id"; a new UUID is made and stored when it is missing, empty or not a plain
    // identifier. Never changes afterwards.
    QString deviceId();
    std::optional<QString> deviceName() const;
    bool hasDeviceName() const;
    void setDeviceName(const QString& name);

    // ---- Snapshots
    // Writes this device's snapshot when a folder is configured and the device is approved (and starts
    // its journal anew), then registers the device in the manifest and stamps "sync_last_synced". Throws
    // on file system failures. In one piece on the event loop; publisher() does the same in steps.
    void exportData();
    // The parts of an export around writing the files, for the publisher: the snapshot's header fields
    // ("deviceId", "deviceName", "exportedAt", "version"), or none when nothing would be written (no
    // folder, not approved; the folder is created); then, once written, what exportData does after it.
    std::optional<RecordMap> exportHeader();
    void finishExport();
    // Merges the snapshots and journals of the other approved devices, in one piece on the event loop;
    // the number of records inserted or replaced. Returns 0 at once while another import of this service
    // runs. A file that cannot be read or merged, whatever the reason, is passed over and counted; a file
    // that did not change since it was merged is passed over unread; a failure to write the store reaches
    // the caller. The folder watch imports through runner() instead, off the event loop.
    int importData();
    // Merges one snapshot document into the store.
    MergeResult mergeData(const RecordMap& document);
    // "updatedAt", else "createdAt", read as a date-time; none when absent or unreadable.
    static std::optional<DateTime> parseTime(const RecordMap& record) { return SnapshotMerger::parseTime(record); }
    // exportData, then importData; the import's count.
    int syncNow();
    const ImportReport& lastImport() const { return m_lastImport; }

    // An import run in steps elsewhere (services/sync_runner.h) holds the same guard as importData:
    // while it is held importData answers 0, and a second holder is refused. Ending it with a report
    // does what the end of importData does: keeps the report, stamps "sync_last_synced" and runs
    // onDataChanged when records changed, and announces importFinished. Without a report (the run
    // failed or was abandoned) it only lets go of the guard.
    bool tryBeginImport()
    {
        if (m_isImporting)
            return false;
        m_isImporting = true;
        return true;
    }
    void endImport(const std::optional<ImportReport>& report)
    {
        m_isImporting = false;
        if (!report)
            return;
        m_lastImport = *report;
        if (report->merged > 0) {
            stampLastSynced();
            if (m_onDataChanged)
                m_onDataChanged();
        }
        Q_EMIT importFinished(report->merged);
    }

    // What the imports remember of the files they merged (sync_import.h), for the runner's imports.
    const MergedFiles& mergedFiles() const { return m_merged; }
    // After a file's documents were merged (remembered unless some of its versions were dated too far
    // ahead: a later import may take them in) or passed over (forgotten).
    void fileMerged(const ImportFile& file, const MergeResult& result);
    void filePassedOver(const QString& name) { m_merged.erase(name); }

    // The import that runs off the event loop (the folder watch, "Sync Now"), and the publishing of this
    // device's changes; both children of this service.
    SyncRunner& runner() const { return *m_runner; }
    SyncPublisher& publisher() const { return *m_publisher; }

    // This device's clock: the time stamps of snapshots, the manifest and "sync_last_synced", and the
    // latest time an incoming record may carry. The system clock unless a test sets another.
    void setClock(std::function<DateTime()> clock) { m_clock = std::move(clock); }
    DateTime now() const { return m_clock ? m_clock() : DateTime::now(); }

    // Runs after an import that changed at least one record.
    void setOnDataChanged(std::function<void()> callback) { m_onDataChanged = std::move(callback); }
    const std::function<void()>& onDataChanged() const { return m_onDataChanged; }

    // ---- Manifest
    // The manifest, or none when no folder is configured, there is no manifest, or it cannot be read.
    std::optional<RecordMap> readManifest() const;
    // Writes the manifest whole (creating the folder); nothing without a configured folder.
    void writeManifest(const RecordMap& manifest);
    // Founds the group (this device as administrator) when there is no manifest, refreshes this device's
    // entry when it is approved, or files a request. Throws ManifestUnreadableError, writing nothing,
    // when the manifest exists but cannot be read.
    RecordMap ensureManifest();
    bool isApproved();
    bool isAdmin();
    // Group management. Each checks that this device is an administrator and otherwise changes nothing.
    // True when the manifest was written.
    bool approveDevice(const QString& id);
    // Carries what the manifest's conflict copies alone hold into the manifest and removes them.
    void foldManifestConflicts();
    bool rejectDevice(const QString& id);
    bool promoteToAdmin(const QString& id);
    bool removeDevice(const QString& id);

    // ---- Signatures
    // Where this device keeps its signing key, in the order asked: by default a private file in the
    // store's folder (the application puts the desktop's secret store first).
    void setSecretStores(std::vector<std::shared_ptr<SecretStore>> stores);
    // This device's signing key, read (or made and kept) at the first call; null when none can be kept,
    // keyProblem() then says why. Its snapshots, journal lines and membership statements are signed.
    const crypto::SigningKey* signingKey();
    QString keyProblem() const { return m_keyProblem; }
    // The founding key this device trusts ("sync_group_key"): pinned when it founds, joins or secures a
    // group that signs its membership; forgotten when the folder changes.
    std::optional<std::string> pinnedGroupKey() const;
    // Pins the manifest's founding key when none is pinned yet (trust on first use).
    void pinGroupKey(const RecordMap& manifest);
    // The pinned key an import checks signatures against, pinning the folder's founding key first when
    // none is pinned yet.
    std::optional<std::string> importPinnedKey();
    GroupTrust groupTrust(const RecordMap& manifest) const;
    // Whether this device is an administrator that the signed membership confirms, with the key it holds.
    bool isVerifiedAdmin(const RecordMap& manifest);
    // "Secure this group": an administrator of a group without signatures founds its signed membership and
    // signs in every approved device that published its key. True when the manifest was written.
    bool secureGroup();
    // Signs in an approved device that the signed membership does not hold yet (its key came later).
    bool verifyDevice(const QString& id);

    // ---- Watching
    // (Re)starts the folder watch when sync is enabled and a folder is configured. A folder that does not
    // exist (yet: a mount not ready, the file-sharing tool still making it) or cannot be watched is looked
    // for again every folderRetryInterval() until it can be; once watched, what arrived meanwhile is
    // imported after the quiet period. A watch that ends by itself (the folder went away) does the same.
    void startWatching();
    // Ends the watch, the looking for a missing folder, and drops a pending import.
    void stopWatching();
    bool isWatching() const;
    // Sync is on and a folder is configured, but it cannot be watched: it is looked for again meanwhile.
    bool isFolderMissing() const { return m_folderMissing; }
    static constexpr int kDefaultFolderRetryMs = 5000;
    void setFolderRetryInterval(int milliseconds);
    int folderRetryInterval() const;
    bool hasPendingImport() const { return m_quietTimer->isActive(); }
    int debounceInterval() const { return m_quietTimer->interval(); }

    // The change log entries, newest first; empty when missing or malformed.
    std::vector<RecordMap> readChangelog() const;

    // ---- Settings
    std::optional<QString> syncDirectory() const;
    void setSyncDirectory(const QString& path);
    bool syncEnabled() const;
    void setSyncEnabled(bool enabled);
    std::optional<QString> lastSynced() const;
    std::optional<QString> calendarId() const;
    void setCalendarId(const QString& id);
    bool calendarSyncEnabled() const;
    void setCalendarSyncEnabled(bool enabled);

    // Writes bytes to a file whole through the atomic-file helper. Throws SyncError on failure.
    static void writeFileAtomically(const QString& path, const std::string& bytes);
    // The snapshot text for the given header fields and the store's collections, indented by two spaces.
    static std::string buildSnapshotText(const StorageService& store, const RecordMap& header)
    {
        return syncfolder::buildSnapshotText(store, header);
    }

Q_SIGNALS:
    // An import ran to its end (not one refused by the guard or without a folder).
    void importFinished(int count);
    // isFolderMissing() changed.
    void folderMissingChanged(bool missing);

private:
    // Runs an administrator's change of the manifest: nothing happens unless this device is an
    // administrator and the manifest reads; the edit returns false to write nothing. Writes the result.
    bool editManifestAsAdmin(const std::function<bool(RecordMap& manifest)>& edit);
    QString selfName() const;
    std::optional<QString> configuredFolder() const;
    // Merges one file made ready by prepareImportFile into the report; false when it was passed over. The
    // plans' threads are started at the first file that needs them and kept for the import's others.
    bool mergeFile(const ImportFile& file, ImportReport& report, StoreDeletions& deletions,
                   std::optional<WorkThreads>& planThreads);
    void stampLastSynced();
    void onFileChanged(const QString& name);
    void restartDebounce();
    void quietPeriodEnded();
    void setFolderMissing(bool missing);
    void lookForFolder();

    // The signed statement an administrator's change adds, made with this device's key.
    syncsign::Statement statement(std::string kind, const std::string& device, std::string key,
                                  std::vector<std::string> keeps = {});

    StorageService& m_store;
    std::vector<std::shared_ptr<SecretStore>> m_secretStores;
    std::optional<crypto::SigningKey> m_key;
    QString m_keyDevice; // the device id the key was read for
    QString m_keyProblem;
    std::unique_ptr<FolderWatcher> m_watcher;
    std::unique_ptr<QuietTimer> m_quietTimer;
    bool m_isImporting = false;
    std::function<void()> m_onDataChanged;
    std::function<DateTime()> m_clock;
    ImportReport m_lastImport;
    MergedFiles m_merged;
    SyncRunner* m_runner = nullptr;
    SyncPublisher* m_publisher = nullptr;
    bool m_importAgain = false; // a quiet period ended while the runner was busy
    QTimer* m_folderRetry = nullptr;
    bool m_folderMissing = false;
};

} // namespace brightwick
