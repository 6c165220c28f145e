// Publishing by itself: a change made here goes out after the quiet period, as a journal line once the
// whole snapshot is in the folder, and not at all while this device awaits approval. The quiet period's
// timer is one the tests fire; the writer thread's end is waited for as a signal.
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "services/collection_services.h"
#include "services/sync_journal.h"
#include "services/sync_publisher.h"
#include "services/sync_service.h"
#include "support/manual_watch.h"
#include "support/sync_devices.h"

namespace brightwick::test {
namespace {

constexpr int kWriterWaitMs = 10'000; // an upper bound for the writer thread, not a wait for a timer

// A device with sync switched on whose publications wait for the test to end the quiet period.
class Publishing : public ::testing::Test {
protected:
    Publishing()
    {
        m_timer = new ManualQuietTimer(SyncPublisher::kDefaultQuietMs);
        publisher().setQuietTimer(std::unique_ptr<QuietTimer>(m_timer));
        m_device.sync().setSyncEnabled(true);
    }

    SyncPublisher& publisher() { return m_device.sync().publisher(); }
    QString snapshotPath() { return m_folder.file(SyncService::snapshotFileName(m_device.id())); }
    QString journalPath() { return m_folder.file(SyncService::journalFileName(m_device.id())); }

    // Ends the quiet period and waits for the publication it starts.
    bool publishes()
    {
        QSignalSpy published(&publisher(), &SyncPublisher::published);
        if (!m_timer->fire())
            return false;
        return published.wait(kWriterWaitMs);
    }

    SharedFolder m_folder;
    SyncDevice m_device{m_folder.path(), "Desk"};
    ManualQuietTimer* m_timer = nullptr; // owned by the publisher
};

TEST_F(Publishing, AChangeIsPublishedAfterTheQuietPeriodWholeFirstThenAsAJournalLine)
{
    ClientService clients(m_device.store());
    // Enough records that a change or two stay well within the journal's share of the snapshot.
    std::vector<std::pair<QString, RecordMap>> others;
    for (int i = 0; i < 50; ++i)
        others.emplace_back(QString("c-%1").arg(i), clientRecord("c-" + std::to_string(i), "2025-03-14T10:00:00.000"));
    m_device.store().putMany("clients", others);
    const Client first = clients.create("Ada", "Lovelace", "", "", ClientType::residential);
    EXPECT_TRUE(m_timer->isActive());
    EXPECT_EQ(m_device.store().getSetting(SyncPublisher::kPendingKey), QStringLiteral("true"));

    // No snapshot of this device in the folder yet: the whole snapshot, its journal started, the manifest.
    ASSERT_TRUE(publishes());
    EXPECT_TRUE(publisher().lastReport().whole);
    const RecordMap snapshot = RecordMap::parse(readFileBytes(snapshotPath().toStdString()));
    EXPECT_EQ(snapshot["clients"].size(), 51u);
    EXPECT_TRUE(m_device.sync().readManifest().has_value());
    EXPECT_FALSE(m_device.store().getSetting(SyncPublisher::kPendingKey).has_value());

    // The next change: one journal line with that record only, a few hundred bytes.
    const std::string snapshotBefore = readFileBytes(snapshotPath().toStdString());
    const Client second = clients.create("Grace", "Hopper", "", "", ClientType::commercial);
    clients.remove(first.id);
    ASSERT_TRUE(publishes());
    EXPECT_FALSE(publisher().lastReport().whole);
    EXPECT_EQ(publisher().lastReport().records, 2);
    EXPECT_LT(publisher().lastReport().bytesWritten, 1000u);
    EXPECT_EQ(readFileBytes(snapshotPath().toStdString()), snapshotBefore);

    const auto journal =
        syncjournal::scanJournal(json::PaddedBytes::copyOf(readFileBytes(journalPath().toStdString())));
    EXPECT_EQ(journal.header.deviceId, m_device.id().toStdString());
    EXPECT_EQ(journal.header.base, snapshot["exportedAt"].get<std::string>());
    ASSERT_EQ(journal.entries.size(), 1u);
    const json::ScannedList* listed = journal.entries[0].list("clients");
    ASSERT_NE(listed, nullptr);
    ASSERT_EQ(listed->records.size(), 1u);
    EXPECT_EQ(listed->records[0].id, second.id.toStdString());
    EXPECT_EQ(journal.entries[0].others["deletions"][0]["id"], first.id.toStdString());

    // Nothing changed: nothing to publish, and the quiet period does not start.
    EXPECT_FALSE(m_timer->isActive());
    EXPECT_FALSE(publisher().publishPending());
}

TEST_F(Publishing, NothingGoesOutForADeviceAwaitingApprovalUntilItIsApproved)
{
    SyncDevice admin(m_folder.path(), "Office");
    admin.sync().ensureManifest();
    m_device.sync().ensureManifest(); // a request, pending
    ASSERT_FALSE(m_device.sync().isApproved());

    ClientService(m_device.store()).create("Ada", "Lovelace", "", "", ClientType::residential);
    ASSERT_TRUE(m_timer->fire());
    EXPECT_FALSE(publisher().isBusy());
    EXPECT_FALSE(QFile::exists(snapshotPath()));
    EXPECT_FALSE(QFile::exists(journalPath()));
    EXPECT_TRUE(publisher().hasPendingChanges());
    EXPECT_EQ(m_device.store().getSetting(SyncPublisher::kPendingKey), QStringLiteral("true"));

    ASSERT_TRUE(admin.sync().approveDevice(m_device.id()));
    QSignalSpy published(&publisher(), &SyncPublisher::published);
    publisher().retryPending(); // as an import does after it ends
    ASSERT_TRUE(m_timer->fire());
    ASSERT_TRUE(published.wait(kWriterWaitMs));
    EXPECT_TRUE(QFile::exists(snapshotPath()));
    EXPECT_FALSE(publisher().hasPendingChanges());
}

TEST_F(Publishing, NothingGoesOutWithSyncOffAndChangesMadeMeanwhileFollowLater)
{
    m_device.sync().setSyncEnabled(false);
    ClientService(m_device.store()).create("Ada", "Lovelace", "", "", ClientType::residential);
    EXPECT_FALSE(m_timer->isActive());
    EXPECT_FALSE(QFile::exists(snapshotPath()));

    m_device.sync().setSyncEnabled(true);
    ASSERT_TRUE(publishes());
    EXPECT_EQ(RecordMap::parse(readFileBytes(snapshotPath().toStdString()))["clients"].size(), 1u);
}

TEST(PublishingAfterACrash, ChangesLeftUnpublishedGoOutWholeAtTheNextStart)
{
    SharedFolder folder;
    TempStore temp;
    {
        SyncService sync(temp.store(), std::make_unique<ManualFolderWatcher>(), std::make_unique<ManualQuietTimer>());
        sync.setSyncDirectory(folder.path());
        sync.setSyncEnabled(true);
        sync.publisher().setQuietTimer(std::make_unique<ManualQuietTimer>());
        sync.exportData();
        ClientService(temp.store()).create("Ada", "Lovelace", "", "", ClientType::residential);
        // The process ends here before the quiet period did: simulated by switching sync off first, so
        // that going away cannot publish either.
        temp.store().setSetting("sync_enabled", "false");
    }
    EXPECT_EQ(temp.store().getSetting(SyncPublisher::kPendingKey), QStringLiteral("true"));
    temp.store().setSetting("sync_enabled", "true");

    SyncService sync(temp.store(), std::make_unique<ManualFolderWatcher>(), std::make_unique<ManualQuietTimer>());
    EXPECT_TRUE(sync.publisher().hasPendingChanges());
    EXPECT_TRUE(sync.publisher().hasPendingPublish());
    QSignalSpy published(&sync.publisher(), &SyncPublisher::published);
    ASSERT_TRUE(sync.publisher().publishPending());
    ASSERT_TRUE(published.wait(kWriterWaitMs));
    EXPECT_TRUE(sync.publisher().lastReport().whole);
    const RecordMap snapshot =
        RecordMap::parse(readFileBytes(folder.file(SyncService::snapshotFileName(sync.deviceId())).toStdString()));
    EXPECT_EQ(snapshot["clients"].size(), 1u);
}

} // namespace
} // namespace brightwick::test
