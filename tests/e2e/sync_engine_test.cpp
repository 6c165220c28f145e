// Two devices whose shared folders are kept in step by a real file-sync engine (two Syncthing instances on
// 127.0.0.1), as users run Brightwick: each device has its own store and its own SyncService with the real
// folder watch, and nothing crosses between them but what the engine delivers.
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "services/sync_service.h"
#include "support/sync_devices.h"
#include "support/syncthing_pair.h"

namespace brightwick::test {
namespace {

using namespace std::chrono_literals;

constexpr int kDebounceMs = 500;
constexpr auto kDelivery = 60s; // the engine delivers in about a second; a loaded machine can take longer

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kDelivery)
{
    return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

bool holdsPending(SyncDevice& admin, const QString& id)
{
    const auto manifest = admin.sync().readManifest();
    return manifest && manifest->contains("pendingDevices") && (*manifest)["pendingDevices"].is_object() &&
           (*manifest)["pendingDevices"].contains(id.toStdString());
}

std::string firstNameOf(SyncDevice& device, const std::string& id)
{
    const auto record = device.store().get("clients", QString::fromStdString(id));
    return record ? record->value("firstName", std::string()) : std::string();
}

// Two engines, and two devices over their folders: A founds the group, B asks to join through the engine,
// A approves it, and both watch their folders.
class SyncEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SyncthingPair::available()) << "syncthing is not installed (scripts/setup installs it)";
        ASSERT_TRUE(m_pair.ready()) << m_pair.error().toStdString();
        m_a = std::make_unique<SyncDevice>(m_pair.a().folder(), "Device A", kDebounceMs);
        m_b = std::make_unique<SyncDevice>(m_pair.b().folder(), "Device B", kDebounceMs);

        a().sync().ensureManifest();
        ASSERT_TRUE(a().sync().isAdmin());
        ASSERT_TRUE(waitFor([this] { return b().sync().readManifest().has_value(); }))
            << "the manifest did not reach B";
        EXPECT_FALSE(b().sync().isApproved());
        b().sync().ensureManifest(); // B's request, written into B's copy of the folder
        ASSERT_TRUE(waitFor([this] { return holdsPending(a(), b().id()); })) << "B's request did not reach A";
        ASSERT_TRUE(a().sync().approveDevice(b().id()));
        ASSERT_TRUE(waitFor([this] { return b().sync().isApproved(); })) << "the approval did not reach B";
        ASSERT_TRUE(m_pair.waitInSync(kDelivery));

        a().sync().setSyncEnabled(true);
        b().sync().setSyncEnabled(true);
        ASSERT_TRUE(a().sync().isWatching());
        ASSERT_TRUE(b().sync().isWatching());
    }

    SyncDevice& a() { return *m_a; }
    SyncDevice& b() { return *m_b; }

    SyncthingPair m_pair;
    std::unique_ptr<SyncDevice> m_a;
    std::unique_ptr<SyncDevice> m_b;
};

TEST_F(SyncEngine, RecordsFlowBothWaysThroughTheWatchAlone)
{
    a().put("clients", clientRecord("from-a", "2025-03-14T10:00:00.000", "Ada"));
    QElapsedTimer clock;
    clock.start();
    a().sync().exportData();
    ASSERT_TRUE(waitFor([this] { return !b().text("clients", "from-a").empty(); })) << "A's record never reached B";
    const qint64 aToB = clock.elapsed();
    EXPECT_EQ(b().text("clients", "from-a"), a().text("clients", "from-a"));

    ASSERT_TRUE(m_pair.waitInSync(kDelivery));
    b().put("clients", clientRecord("from-b", "2025-03-14T11:00:00.000", "Grace"));
    clock.restart();
    b().sync().exportData();
    ASSERT_TRUE(waitFor([this] { return !a().text("clients", "from-b").empty(); })) << "B's record never reached A";
    const qint64 bToA = clock.elapsed();

    std::cout << "[ latency  ] export on one device to the record stored on the other (engine, watch with a "
              << kDebounceMs << " ms quiet period, import): A->B " << aToB << " ms, B->A " << bToA << " ms\n";
    RecordProperty("a_to_b_ms", static_cast<int>(aToB));
    RecordProperty("b_to_a_ms", static_cast<int>(bToA));
}

TEST_F(SyncEngine, ConcurrentEditsOfOneRecordConvergeOnTheLaterVersion)
{
    a().put("clients", clientRecord("shared", "2025-03-14T10:00:00.000", "Original"));
    a().sync().exportData();
    ASSERT_TRUE(waitFor([this] { return firstNameOf(b(), "shared") == "Original"; }));
    ASSERT_TRUE(m_pair.waitInSync(kDelivery));

    // Both change the record before either hears of the other's change; B's change is the later one.
    a().put("clients", clientRecord("shared", "2025-03-14T10:05:00.000", "EditedOnA"));
    b().put("clients", clientRecord("shared", "2025-03-14T10:06:00.000", "EditedOnB"));
    a().sync().exportData();
    b().sync().exportData();

    ASSERT_TRUE(waitFor([this] { return firstNameOf(a(), "shared") == "EditedOnB"; }))
        << "A kept " << firstNameOf(a(), "shared");
    ASSERT_TRUE(m_pair.waitInSync(kDelivery));
    b().sync().importData();
    EXPECT_EQ(firstNameOf(b(), "shared"), "EditedOnB");
    EXPECT_EQ(a().text("clients", "shared"), b().text("clients", "shared"));
    // Both stay members of the group whatever the engine did with the two manifests written at once.
    EXPECT_TRUE(a().sync().isApproved());
    EXPECT_TRUE(b().sync().isApproved());
}

TEST_F(SyncEngine, ASnapshotReplacedWhileTheOtherSideReadsItLosesNothing)
{
    // A rewrites its snapshot again and again, one record more each time, while B imports as often as it can,
    // so that B's reads meet the engine replacing the file.
    constexpr int kRounds = 15;
    int passedOver = 0;
    int imports = 0;
    for (int i = 0; i < kRounds; ++i) {
        a().put("clients", clientRecord("round-" + std::to_string(i), "2025-03-14T10:00:00.000", "Round"));
        a().sync().exportData();
        for (int k = 0; k < 6; ++k) {
            QTest::qWait(40);
            b().sync().importData();
            passedOver += b().sync().lastImport().snapshotsPassedOver;
            ++imports;
        }
    }
    ASSERT_TRUE(m_pair.waitInSync(kDelivery));
    b().sync().importData();
    for (int i = 0; i < kRounds; ++i)
        EXPECT_FALSE(b().text("clients", QString::fromStdString("round-" + std::to_string(i))).empty()) << i;
    EXPECT_EQ(passedOver, 0) << "of " << imports << " imports, some took a snapshot being replaced for unreadable";
}

} // namespace
} // namespace brightwick::test
