#pragma once
// Automatic backups: a copy of every record and setting, in the backup format of an export, written into
// the "Brightwick Backups" folder of the data folder at the first start of each day and before every bulk
// change (import, clearing, demo data), and kept by a rotation.
//
//   BackupService backups(store, clock);
//   BackupSnapshot snapshot = backups.snapshot();            // on the event loop: cheap, one moment
//   BackupInfo made = BackupService::write(snapshot, backups.folder(), BackupKind::daily); // any thread
//   std::vector<BackupInfo> all = BackupService::list(backups.folder());                  // newest first
//
// A snapshot holds the stored texts as they are at one moment (StorageService::textsView), so a worker
// thread writes them while the store goes on changing. Each backup is written whole through the atomic-file
// helper, then read back: its bytes hashed and compared with what was written, and parsed with its records
// counted. Only a backup that reads back gets its check file ("<name>.check": SHA-256, size and counts);
// one that does not is removed and reported. The list checks every backup against its check file again,
// so a file damaged later is shown as damaged and is not offered for restoring.
//
// The rotation keeps, of the daily backups, the newest of each of the 14 newest calendar days that have
// one and the newest of each of the 8 newest ISO weeks that have one; of the backups made before a bulk
// change, apart from those, the newest 10. Files of other names in the folder are never touched.

#include <QMap>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/storage/storage_service.h"
#include "core/time/date_time.h"

class QThread;

namespace brightwick {

enum class BackupKind { daily, beforeChange };

// The number of collections a backup carries (ExportService::collections()).
inline constexpr std::size_t kBackupCollections = 7;
using BackupRecordCounts = std::array<qint64, kBackupCollections>;

// The records and settings of the store at one moment.
// Move-only: the texts are views into what the snapshot holds, which a copy would not keep.
struct BackupSnapshot {
    BackupSnapshot() = default;
    BackupSnapshot(BackupSnapshot&&) = default;
    BackupSnapshot& operator=(BackupSnapshot&&) = default;
    BackupSnapshot(const BackupSnapshot&) = delete;
    BackupSnapshot& operator=(const BackupSnapshot&) = delete;

    DateTime at;                                        // local time: the backup's name and "exportedAt"
    std::vector<StorageService::TextsView> collections; // in ExportService::collections() order
    QMap<QString, QString> settings;
};

// One backup in the folder.
struct BackupInfo {
    QString path;
    QString fileName;
    BackupKind kind = BackupKind::daily;
    DateTime time; // local, from the name
    qint64 size = 0;
    BackupRecordCounts counts{};
    bool damaged = false;
    QString problem; // why it is damaged

    qint64 records() const;
};

// What a backup's name says: "Brightwick-daily-2025-01-05T14-03-07.json",
// "Brightwick-before-change-2025-01-05T14-03-07-2.json" (the second one of that second).
struct BackupName {
    BackupKind kind = BackupKind::daily;
    DateTime time;
    int sequence = 1;
};

class BackupService final {
public:
    static constexpr int kDailyKept = 14;
    static constexpr int kWeeklyKept = 8;
    static constexpr int kBeforeChangeKept = 10;
    // A backup (or its check file) larger than this is not read back for the list.
    static constexpr qint64 kMaxBackupBytes = qint64(4) << 30;
    static QString folderName() { return QStringLiteral("Brightwick Backups"); }

    using Clock = std::function<DateTime()>;
    // Called between writing a backup and reading it back (tests damage it there).
    using AfterWrite = std::function<void(const QString& path)>;

    // Backups go into "Brightwick Backups" in the folder the store was opened in (the data folder).
    explicit BackupService(StorageService& store, Clock clock = {});
    BackupService(const BackupService&) = delete;
    BackupService& operator=(const BackupService&) = delete;

    QString folder() const;
    DateTime now() const;
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // On the event loop: the stored texts and settings as they are now.
    BackupSnapshot snapshot() const;
    // Whether today (by the clock, local calendar day) has no daily backup yet.
    bool dailyDue() const;
    // On the event loop, for a bulk change that waits for it: snapshot, write, check, rotate. Answers the
    // path; throws BackupWriteError.
    QString backupNow(BackupKind kind, const AfterWrite& afterWrite = {}) const;

    // Writes the snapshot as a backup into `folder`, reads it back, writes its check file and applies the
    // rotation. Touches no store: any thread. Throws BackupWriteError (the file is then removed).
    static BackupInfo write(const BackupSnapshot& snapshot, const QString& folder, BackupKind kind,
                            const AfterWrite& afterWrite = {});
    // The backups in `folder`, newest first, each checked (reads every file: not on the event loop for
    // large ones). A folder that does not exist has none.
    static std::vector<BackupInfo> list(const QString& folder);
    // Removes what the rotation does not keep (and their check files), never `keep` (the backup just
    // written, even when a clock set back dates it among the oldest); answers the removed names.
    static std::vector<QString> rotate(const QString& folder, const QString& keep = {});
    // Of these names, the positions the rotation keeps.
    static std::vector<bool> keptByRotation(const std::vector<BackupName>& names);

    static QString fileName(const BackupName& name);
    static std::optional<BackupName> parseName(const QString& fileName);
    static QString checkFileName(const QString& backupFileName) { return backupFileName + QStringLiteral(".check"); }

private:
    StorageService& m_store;
    Clock m_clock;
};

// Runs the daily backup on a worker thread: the snapshot is taken on the event loop when asked, the file
// written, checked and rotated on the worker, and the result comes back as a signal.
class AutoBackup final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutoBackup)

public:
    explicit AutoBackup(BackupService& service, QObject* parent = nullptr);
    ~AutoBackup() override; // waits for a running backup

    // Starts the day's backup when today has none and none is running; answers whether it started.
    bool runDailyIfDue();
    bool isRunning() const { return m_worker != nullptr; }
    void setAfterWrite(BackupService::AfterWrite afterWrite) { m_afterWrite = std::move(afterWrite); }
    // Blocks until a running backup has ended, then delivers its signal (tests and benchmarks).
    void waitForIdle();

Q_SIGNALS:
    void finished(const QString& path);
    void failed(const QString& reason);

private:
    struct Result;
    // Once the worker has ended: its result as a signal.
    void collect();

    BackupService& m_service;
    BackupService::AfterWrite m_afterWrite;
    QThread* m_worker = nullptr;
    std::shared_ptr<Result> m_result;
    quint64 m_runs = 0; // a run's queued end is passed over once a later run started
};

} // namespace brightwick
