// Two devices whose shared folders are kept in step by a real file-sync engine (two Syncthing instances on
// 127.0.0.1), as users run Brightwick: each device has its own store and its own SyncService with the real
// folder watch, and nothing crosses between them but what the engine delivers.
#include <QElapsedTimer>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "core/crypto/signing.h"
#include "providers/list_notifiers.h"
#include "services/collection_services.h"
#include "services/series_service.h"
#include "services/sync_manifest.h"
#include "services/sync_publisher.h"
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

// The system's quiet-period timer, noting when the watch last (re)started it and when it fired: the parts
// of a delivery's latency.
class StampedQuietTimer final : public QuietTimer {
public:
    explicit StampedQuietTimer(int milliseconds) : m_inner(makeSystemQuietTimer(milliseconds))
    {
        m_clock.start();
        connect(m_inner.get(), &QuietTimer::timeout, this, [this] {
            firedAt = m_clock.nsecsElapsed();
            Q_EMIT timeout();
        });
    }
    void start() override
    {
        if (startedAt < 0)
            startedAt = m_clock.nsecsElapsed();
        m_inner->start();
    }
    void stop() override { m_inner->stop(); }
    bool isActive() const override { return m_inner->isActive(); }
    int interval() const override { return m_inner->interval(); }
    void setInterval(int milliseconds) override { m_inner->setInterval(milliseconds); }

    qint64 now() const { return m_clock.nsecsElapsed(); }
    void reset() { startedAt = firedAt = -1; }
    qint64 startedAt = -1; // the first file event after reset(), ns
    qint64 firedAt = -1;   // the end of the quiet period, ns

private:
    std::unique_ptr<QuietTimer> m_inner;
    QElapsedTimer m_clock;
};

// Two engines, and two devices over their folders: A founds the group, B asks to join through the engine,
// A approves it, and both watch their folders.
class SyncEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SyncthingPair::available()) << "syncthing is not installed (scripts/setup installs it)";
        ASSERT_TRUE(m_pair.ready()) << m_pair.error().toStdString();
        m_a = std::make_unique<SyncDevice>(m_pair.a().folder(), "Device A", kDebounceMs);
        auto timer = std::make_unique<StampedQuietTimer>(kDebounceMs);
        m_bTimer = timer.get();
        m_b = std::make_unique<SyncDevice>(m_pair.b().folder(), "Device B", nullptr, std::move(timer));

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
    StampedQuietTimer* m_bTimer = nullptr;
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

// Nobody presses "Sync Now": A publishes the client by itself after its quiet period (a journal line once
// its snapshot is in the folder), the engine delivers it, and B's watch imports it after its own.
TEST_F(SyncEngine, AClientSavedOnAIsInBsListWithoutSyncNow)
{
    auto publishTimer = std::make_unique<StampedQuietTimer>(kDebounceMs);
    StampedQuietTimer* aTimer = publishTimer.get();
    a().sync().publisher().setQuietTimer(std::move(publishTimer));
    qint64 publishedAt = -1;
    QObject::connect(&a().sync().publisher(), &SyncPublisher::published, [&](bool) { publishedAt = m_bTimer->now(); });
    ClientService clientsOnA(a().store());
    ClientService clientsOnB(b().store());
    ClientListNotifier listOnB(clientsOnB);
    listOnB.refresh();
    b().sync().setOnDataChanged([&] { listOnB.refresh(); });
    qint64 importEnd = -1;
    QObject::connect(&b().sync(), &SyncService::importFinished, [&](int) { importEnd = m_bTimer->now(); });

    struct Parts {
        double total, publish, engine, quiet, import;
    };
    std::vector<Parts> rounds;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(m_pair.waitInSync(kDelivery));
        QTest::qWait(3 * kDebounceMs); // nothing of the last round left in either quiet period
        m_bTimer->reset();
        aTimer->reset();
        importEnd = publishedAt = -1;
        const qint64 saved = m_bTimer->now();
        const Client client = clientsOnA.create("Round", QString::number(i), "", "", ClientType::residential);
        ASSERT_TRUE(waitFor([&] { return listOnB.indexById(client.id) >= 0; })) << "round " << i;
        const qint64 readable = m_bTimer->now();
        ASSERT_GE(publishedAt, saved);
        ASSERT_GE(m_bTimer->startedAt, publishedAt);
        ASSERT_GE(m_bTimer->firedAt, m_bTimer->startedAt);
        ASSERT_GE(importEnd, m_bTimer->firedAt);
        const auto ms = [](qint64 ns) { return static_cast<double>(ns) / 1e6; };
        rounds.push_back({ms(readable - saved), ms(publishedAt - saved), ms(m_bTimer->startedAt - publishedAt),
                          ms(m_bTimer->firedAt - m_bTimer->startedAt), ms(readable - m_bTimer->firedAt)});
    }
    const auto median = [&](double Parts::*part) {
        std::vector<double> values;
        for (const Parts& p : rounds)
            values.push_back(p.*part);
        std::sort(values.begin(), values.end());
        return (values[4] + values[5]) / 2;
    };
    std::cout << "[ latency  ] client saved on A to readable in B's list, no Sync Now, median of 10: "
              << median(&Parts::total) << " ms = A's quiet period and publication " << median(&Parts::publish)
              << " ms + engine delivery and watch notice " << median(&Parts::engine) << " ms + B's quiet period "
              << median(&Parts::quiet) << " ms + import and list reload " << median(&Parts::import)
              << " ms (medians of each part)\n";
    RecordProperty("median_total_ms", static_cast<int>(median(&Parts::total)));
    RecordProperty("median_publish_ms", static_cast<int>(median(&Parts::publish)));
    RecordProperty("median_engine_ms", static_cast<int>(median(&Parts::engine)));
    RecordProperty("median_quiet_ms", static_cast<int>(median(&Parts::quiet)));
    RecordProperty("median_import_ms", static_cast<int>(median(&Parts::import)));
}

TEST_F(SyncEngine, ARecordDeletedOnAIsDeletedOnBAndDoesNotComeBack)
{
    ClientService clientsOnA(a().store());
    const Client client = clientsOnA.create("Gone", "Soon", "", "", ClientType::residential);
    a().sync().exportData();
    ASSERT_TRUE(waitFor([&] { return !b().text("clients", client.id).empty(); }));
    b().sync().exportData(); // B's snapshot now holds the client too
    ASSERT_TRUE(m_pair.waitInSync(kDelivery));

    clientsOnA.remove(client.id);
    a().sync().exportData();
    ASSERT_TRUE(waitFor([&] { return b().text("clients", client.id).empty(); })) << "the deletion never reached B";
    b().sync().syncNow();
    ASSERT_TRUE(m_pair.waitInSync(kDelivery));
    a().sync().syncNow();
    EXPECT_TRUE(a().text("clients", client.id).empty());
    EXPECT_TRUE(b().text("clients", client.id).empty());
}

// Two administrators approve one request each while the engines cannot reach each other; when they meet,
// the engine keeps one manifest and a conflict copy of the other, and folding the copy keeps both approvals,
// signed statements and all: both devices end up approved in the signed membership on both sides.
TEST_F(SyncEngine, AManifestConflictCopyOfTheEngineLosesNoApproval)
{
    ASSERT_TRUE(a().sync().promoteToAdmin(b().id()));
    ASSERT_TRUE(waitFor([this] { return b().sync().isAdmin(); }));
    ASSERT_TRUE(waitFor([this] { return b().sync().isVerifiedAdmin(*b().sync().readManifest()); }));
    auto manifest = *a().sync().readManifest();
    const std::string keyX = crypto::SigningKey::generate().publicKeyText();
    const std::string keyY = crypto::SigningKey::generate().publicKeyText();
    manifest["pendingDevices"]["device-x"] =
        RecordMap{{"name", "X"}, {"requestedAt", "2026-12-01T10:00:00.000Z"}, {"publicKey", keyX}};
    manifest["pendingDevices"]["device-y"] =
        RecordMap{{"name", "Y"}, {"requestedAt", "2026-12-01T10:00:00.000Z"}, {"publicKey", keyY}};
    a().sync().writeManifest(manifest);
    ASSERT_TRUE(waitFor([this] {
        const auto m = b().sync().readManifest();
        return m && (*m)["pendingDevices"].contains("device-y");
    }));
    ASSERT_TRUE(m_pair.waitInSync(kDelivery));

    ASSERT_TRUE(m_pair.pause());
    ASSERT_TRUE(a().sync().approveDevice("device-x"));
    QTest::qWait(1100); // the two versions get different modification times
    ASSERT_TRUE(b().sync().approveDevice("device-y"));
    m_pair.resume();
    ASSERT_TRUE(m_pair.waitConnected(kDelivery));
    ASSERT_TRUE(m_pair.waitInSync(kDelivery));
    const auto copies = [](const QString& folder) {
        int n = 0;
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            n += manifest::isConflictCopyName(name) ? 1 : 0;
        return n;
    };
    ASSERT_EQ(copies(m_pair.a().folder()), 1) << "the engine made no conflict copy of the manifest";

    a().sync().ensureManifest(); // folds the copy and removes it
    ASSERT_TRUE(m_pair.waitInSync(kDelivery));
    for (SyncDevice* device : {&a(), &b()}) {
        const auto folded = device->sync().readManifest();
        ASSERT_TRUE(folded);
        EXPECT_TRUE(manifest::isApproved(*folded, "device-x"));
        EXPECT_TRUE(manifest::isApproved(*folded, "device-y"));
        EXPECT_TRUE(manifest::isApproved(*folded, a().id().toStdString()));
        EXPECT_TRUE(manifest::isApproved(*folded, b().id().toStdString()));
        const syncsign::Membership members = device->sync().groupTrust(*folded).membership;
        EXPECT_EQ(members.keyOf("device-x"), keyX);
        EXPECT_EQ(members.keyOf("device-y"), keyY);
        EXPECT_TRUE(members.isAdmin(b().id().toStdString(), b().sync().signingKey()->publicKeyText()));
    }
    EXPECT_EQ(copies(m_pair.a().folder()), 0);
    EXPECT_EQ(copies(m_pair.b().folder()), 0);
}

} // namespace
} // namespace brightwick::test

namespace brightwick::test {
namespace {

// One recurring series on both devices, each rolling it forward before it has seen the other's visits:
// after the engine has carried both snapshots, each visit is one record on both.
TEST_F(SyncEngine, ASeriesRolledForwardOnBothDevicesKeepsOneRecordPerVisit)
{
    JobService jobsA(a().store()), jobsB(b().store());
    InvoiceService invoicesA(a().store()), invoicesB(b().store());
    SeriesService seriesA(a().store(), jobsA, invoicesA), seriesB(b().store(), jobsB, invoicesB);
    const QDate start(2027, 1, 4);
    RecurringSeries shape;
    shape.clientId = "c1";
    shape.propertyId = "p1";
    shape.scheduledTime = "09:00-11:00";
    shape.rule.weekdays = {1, 4};
    shape.startDate = start;
    const RecurringSeries series = seriesA.create(shape, start); // with its visits up to the horizon
    b().put("recurring_jobs", series.toJson());                  // the series alone reached B
    EXPECT_EQ(seriesB.rollForward(start), 17);
    EXPECT_EQ(seriesA.rollForward(start.addDays(7)), 2);

    a().sync().exportData();
    b().sync().exportData();
    const auto visitIds = [](SeriesService& side, const QString& id) {
        QStringList ids;
        for (const Job& job : side.visitsOf(id))
            ids << job.id;
        return ids;
    };
    ASSERT_TRUE(waitFor([&] {
        return visitIds(seriesA, series.id).size() == 19 && visitIds(seriesB, series.id).size() == 19;
    })) << "A holds "
        << visitIds(seriesA, series.id).size() << " visits, B " << visitIds(seriesB, series.id).size();
    ASSERT_TRUE(m_pair.waitInSync(kDelivery));
    a().sync().importData();
    b().sync().importData();
    const QStringList ids = visitIds(seriesA, series.id);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 19);
    EXPECT_EQ(ids, visitIds(seriesB, series.id));
    EXPECT_EQ(a().store().count("jobs"), 19u);
    EXPECT_EQ(b().store().count("jobs"), 19u);
    for (const QString& id : ids)
        EXPECT_EQ(a().text("jobs", id), b().text("jobs", id)) << id.toStdString();
}

} // namespace
} // namespace brightwick::test
