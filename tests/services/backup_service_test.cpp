// Automatic backups: the rotation across two simulated months with an injected clock, the read-back check
// and the list noticing damaged backups, a snapshot that stays one moment while the store changes, the
// format an import reads, and the daily backup made once per day.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>

#include "core/time/date_time.h"
#include "services/backup_service.h"
#include "services/collection_services.h"
#include "services/export_service.h"
#include "services/seed_service.h"
#include "support/temp_store.h"

using namespace brightwick;
using test::TempStore;

namespace {

struct BackupFixture : ::testing::Test {
    TempStore temp;
    DateTime now = DateTime::fromLocal(2027, 1, 4, 9, 0); // a Monday, the first day of ISO week 1 of 2027
    BackupService backups{temp.store(), [this] { return now; }};

    QStringList files(const QString& pattern) const
    {
        return QDir(backups.folder()).entryList({pattern}, QDir::Files, QDir::Name);
    }
    void addClient(const QString& first)
    {
        ClientService(temp.store())
            .create(first, "Lovelace", first + "@example.com", "555-0100", ClientType::residential);
    }
    // Changes one byte of a file without changing its size.
    static void flipByte(const QString& path, qint64 at)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(at);
        char c = 0;
        file.getChar(&c);
        file.seek(at);
        file.putChar(c == 'a' ? 'b' : 'a');
    }
};

QString dayName(const DateTime& time)
{
    return BackupService::fileName({BackupKind::daily, time, 1});
}

} // namespace

TEST_F(BackupFixture, TheRotationKeepsFourteenDaysAndEightWeeksAcrossTwoMonths)
{
    addClient("Ada");
    // Foreign files in the folder are never touched: a manual export put there and a note.
    QDir().mkpath(backups.folder());
    for (const char* name : {"Brightwick-backup-2026-12-01T10-00-00.json", "notes.json"}) {
        QFile file(backups.folder() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    const DateTime first = now;
    // After a day (0 is Mon Jan 4): how many daily backups remain and the oldest one.
    struct Checkpoint {
        int day;
        int kept;
        DateTime oldest;
    };
    const Checkpoint checkpoints[] = {
        {0, 1, first},
        {13, 14, first},                                  // two weeks: all of them
        {14, 14, first.addDays(1)},                       // day 0 goes: day 6 is its week's newest
        {20, 15, DateTime::fromLocal(2027, 1, 10, 9, 0)}, // week 1 keeps its Sunday, days 7..20
        {69, 20, DateTime::fromLocal(2027, 1, 24, 9, 0)}, // weeks 3..8 their Sundays, days 56..69
    };
    std::size_t next = 0;
    for (int day = 0; day <= 69; ++day) {
        now = first.addDays(day);
        ASSERT_TRUE(backups.dailyDue()) << day;
        BackupService::write(backups.snapshot(), backups.folder(), BackupKind::daily);
        EXPECT_FALSE(backups.dailyDue()) << day;
        if (next < std::size(checkpoints) && checkpoints[next].day == day) {
            const Checkpoint& c = checkpoints[next++];
            SCOPED_TRACE(day);
            const QStringList daily = files("Brightwick-daily-*.json");
            EXPECT_EQ(daily.front(), dayName(c.oldest));
            EXPECT_EQ(daily.size(), c.kept);
            EXPECT_EQ(daily.back(), dayName(now));
            // Each backup kept has its check file, and no check file is left without its backup.
            EXPECT_EQ(files("Brightwick-daily-*.json.check").size(), c.kept);
        }
    }
    EXPECT_EQ(next, std::size(checkpoints));
    // The weekly ones: the Sundays of weeks 3..8 (Jan 24 .. Feb 28).
    const QStringList daily = files("Brightwick-daily-*.json");
    for (int week = 0; week < 6; ++week)
        EXPECT_TRUE(daily.contains(dayName(DateTime::fromLocal(2027, 1, 24, 9, 0).addDays(7 * week)))) << week;
    EXPECT_TRUE(QFile::exists(backups.folder() + "/Brightwick-backup-2026-12-01T10-00-00.json"));
    EXPECT_TRUE(QFile::exists(backups.folder() + "/notes.json"));
}

TEST_F(BackupFixture, BackupsBeforeABulkChangeAreKeptApartTheNewestTen)
{
    for (int day = 0; day < 3; ++day) {
        now = DateTime::fromLocal(2027, 1, 4 + day, 9, 0);
        BackupService::write(backups.snapshot(), backups.folder(), BackupKind::daily);
    }
    for (int n = 0; n < 12; ++n)
        backups.backupNow(BackupKind::beforeChange); // all in one second: "-2", "-3", ...
    EXPECT_EQ(files("Brightwick-daily-*.json").size(), 3);
    const QStringList before = files("Brightwick-before-change-*.json");
    ASSERT_EQ(before.size(), 10);
    EXPECT_FALSE(before.contains("Brightwick-before-change-2027-01-06T09-00-00.json")); // the first two went
    EXPECT_FALSE(before.contains("Brightwick-before-change-2027-01-06T09-00-00-2.json"));
    EXPECT_TRUE(before.contains("Brightwick-before-change-2027-01-06T09-00-00-12.json"));
    // The list: newest first, the before-change backups of one second by their number.
    const std::vector<BackupInfo> list = BackupService::list(backups.folder());
    ASSERT_EQ(list.size(), 13u);
    EXPECT_EQ(list.front().fileName, "Brightwick-before-change-2027-01-06T09-00-00-12.json");
    EXPECT_EQ(list.back().fileName, "Brightwick-daily-2027-01-04T09-00-00.json");
}

TEST_F(BackupFixture, ABackupThatDoesNotReadBackIsRemovedAndReported)
{
    addClient("Ada");
    const auto damage = [](const QString& path) { flipByte(path, 40); };
    EXPECT_THROW(
        {
            try {
                backups.backupNow(BackupKind::daily, damage);
            } catch (const BackupWriteError& e) {
                EXPECT_NE(std::string(e.what()).find("did not read back"), std::string::npos) << e.what();
                throw;
            }
        },
        BackupWriteError);
    EXPECT_TRUE(files("*").isEmpty()); // neither the backup nor a check file, and no temporary
    EXPECT_TRUE(QDir(backups.folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(backups.dailyDue());
}

TEST_F(BackupFixture, TheListShowsDamagedBackupsAndWhy)
{
    addClient("Ada");
    addClient("Grace");
    struct Case {
        const char* what;
        std::function<void(const QString& path)> damage;
        const char* problem; // empty: not damaged
    };
    const Case cases[] = {
        {"untouched", [](const QString&) {}, ""},
        {"a byte changed", [](const QString& path) { flipByte(path, 60); }, "changed after it was written"},
        {"cut short", [](const QString& path) { QFile(path).resize(QFile(path).size() / 2); },
         "changed after it was written"},
        {"no check file, still a backup", [](const QString& path) { QFile::remove(path + ".check"); }, ""},
        {"no check file, cut short",
         [](const QString& path) {
             QFile::remove(path + ".check");
             QFile(path).resize(QFile(path).size() / 2);
         },
         "not valid JSON"},
        {"no check file, a list",
         [](const QString& path) {
             QFile::remove(path + ".check");
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("[1, 2]");
         },
         "not a JSON object"},
        {"a check file that is not one",
         [](const QString& path) {
             QFile file(path + ".check");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("{\"sha256\": 3}");
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = backups.backupNow(BackupKind::daily);
        c.damage(path);
        const std::vector<BackupInfo> list = BackupService::list(backups.folder());
        ASSERT_EQ(list.size(), 1u);
        const BackupInfo& info = list.front();
        if (*c.problem) {
            EXPECT_TRUE(info.damaged);
            EXPECT_TRUE(info.problem.contains(c.problem)) << info.problem.toStdString();
        } else {
            EXPECT_FALSE(info.damaged) << info.problem.toStdString();
            EXPECT_EQ(info.counts[0], 2); // clients
            EXPECT_EQ(info.records(), 2);
        }
        QDir(backups.folder()).removeRecursively();
    }
}

TEST_F(BackupFixture, TheSnapshotIsOneMomentWhileTheStoreChanges)
{
    SeedService(temp.store()).seed();
    temp.store().setSetting("businessName", "Sparkle & Co");
    const std::string expected = ExportService(temp.store()).exportToJson();
    const BackupSnapshot snapshot = backups.snapshot();
    // Writes after the snapshot: a new client, a removed job, a changed setting, a cleared collection.
    addClient("Later");
    const auto jobs = temp.store().getAll("jobs");
    ASSERT_FALSE(jobs.empty());
    temp.store().remove("jobs", QString::fromStdString(jobs.front()["id"].get<std::string>()));
    temp.store().setSetting("businessName", "Changed");
    temp.store().clear("invoices");

    const BackupInfo info = BackupService::write(snapshot, backups.folder(), BackupKind::daily);
    QFile file(info.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    RecordMap written = RecordMap::parse(text);
    RecordMap exported = RecordMap::parse(expected);
    // The same document as an export at the moment of the snapshot, in the same key order.
    EXPECT_EQ(written["exportedAt"], now.toIsoString());
    written.erase("exportedAt");
    exported.erase("exportedAt");
    EXPECT_EQ(written.dump(), exported.dump());
    EXPECT_EQ(info.counts[2], static_cast<qint64>(jobs.size()));

    // And it restores as an import does.
    ExportService(temp.store()).importFromJson(text);
    EXPECT_EQ(temp.store().count("jobs"), jobs.size());
    EXPECT_EQ(temp.store().getSetting("businessName"), "Sparkle & Co");
}

TEST_F(BackupFixture, TheDailyBackupRunsOnAWorkerOncePerDay)
{
    addClient("Ada");
    AutoBackup automatic(backups);
    QSignalSpy finished(&automatic, &AutoBackup::finished);
    QSignalSpy failed(&automatic, &AutoBackup::failed);
    ASSERT_TRUE(automatic.runDailyIfDue());
    EXPECT_FALSE(automatic.runDailyIfDue()); // one runs already
    automatic.waitForIdle();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(QFileInfo(finished.front().front().toString()).fileName(), "Brightwick-daily-2027-01-04T09-00-00.json");

    now = DateTime::fromLocal(2027, 1, 4, 23, 59);
    EXPECT_FALSE(automatic.runDailyIfDue()); // the same calendar day
    now = DateTime::fromLocal(2027, 1, 5, 0, 1);
    ASSERT_TRUE(automatic.runDailyIfDue());
    automatic.waitForIdle();
    EXPECT_EQ(finished.size(), 2);

    // A backup that does not read back is a failure, and the day is still due.
    now = DateTime::fromLocal(2027, 1, 6, 8, 0);
    automatic.setAfterWrite([](const QString& path) { QFile(path).resize(10); });
    ASSERT_TRUE(automatic.runDailyIfDue());
    automatic.waitForIdle();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.front().front().toString().contains("did not read back"));
    EXPECT_TRUE(backups.dailyDue());
    EXPECT_EQ(files("Brightwick-daily-*.json").size(), 2);
}

TEST(BackupNames, ReadBackWhatIsWrittenAndRefuseOthers)
{
    const DateTime time = DateTime::fromLocal(2027, 3, 28, 2, 30, 5);
    for (const BackupName& name :
         {BackupName{BackupKind::daily, time, 1}, BackupName{BackupKind::beforeChange, time, 3}}) {
        const auto back = BackupService::parseName(BackupService::fileName(name));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->kind, name.kind);
        EXPECT_EQ(back->time, name.time);
        EXPECT_EQ(back->sequence, name.sequence);
    }
    EXPECT_EQ(BackupService::fileName({BackupKind::beforeChange, time, 2}),
              "Brightwick-before-change-2027-03-28T02-30-05-2.json");
    for (const char* other :
         {"Brightwick-backup-2027-03-28T02-30-05.json", "Brightwick-daily-2027-02-30T02-30-05.json",
          "Brightwick-daily-2027-03-28T02-30-05-1.json", "Brightwick-daily-2027-03-28T02-30-05.json.check",
          "Brightwick-weekly-2027-03-28T02-30-05.json"})
        EXPECT_FALSE(BackupService::parseName(other)) << other;
}
