// Sync import and export against their floors: importing three snapshots of 20,000 records each, into an
// empty store and into a store that already holds them, against parsing the same snapshot texts alone;
// exporting 60,000 records against writing the same bytes (the same whole-file write, and a plain write).
// Signatures: the same import with every snapshot signed and checked against a signed membership, and the
// export signed, each against the same without signatures (the argument "signed").
// The import and export benchmarks with the argument 1 run with 10,000 deletions recorded (carried by every
// snapshot and known to the store where it holds the records), against the same with 0.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/storage/storage_service.h"
#include "core/time/date_time.h"
#include "platform/documents_folder.h"
#include "platform/secret_store.h"
#include "services/sync_folder.h"
#include "services/sync_service.h"
#include "services/sync_signing.h"
#include "support/sync_snapshots.h"

namespace {

using brightwick::RecordMap;
using brightwick::StorageService;
using brightwick::SyncService;

constexpr int kRecordsPerSnapshot = 20'000;
constexpr int kSnapshots = 3;
constexpr int kDeletions = 10'000;

// Deletions of records no device holds any more, dated yesterday (within the period deletions are kept).
std::vector<brightwick::DeletionRecord> recentDeletions()
{
    const std::string yesterday = brightwick::DateTime::now().addDays(-1).toIsoString();
    std::vector<brightwick::DeletionRecord> out;
    for (int n = 0; n < kDeletions; ++n)
        out.push_back({"clients", QString("gone-%1").arg(n), yesterday});
    return out;
}

std::string snapshotText(int device, bool withDeletions)
{
    RecordMap doc = brightwick::bench::snapshotOf(device, kRecordsPerSnapshot);
    if (withDeletions) {
        doc["deletions"] = RecordMap::array();
        for (const auto& d : recentDeletions())
            doc["deletions"].push_back(
                RecordMap{{"collection", "clients"}, {"id", d.id.toStdString()}, {"deletedAt", d.deletedAt}});
    }
    return doc.dump(2);
}

// A secret store that never answers: a device without a signing key, which signs nothing.
class NoSecretStore final : public brightwick::SecretStore {
public:
    Read read(const QString&) override { return {Outcome::unavailable, {}, "none"}; }
    bool write(const QString&, const std::string&, std::string* problem) override
    {
        *problem = "none";
        return false;
    }
    QString where(const QString&) const override { return QStringLiteral("nowhere"); }
};

// A store of its own and a SyncService over it, sharing a sync folder; it signs its snapshots unless
// told not to.
struct Device {
    explicit Device(const QString& folder, bool withKey = true)
        : documents(dir.path()), store(documents, [](const std::string&) {})
    {
        store.init();
        sync = std::make_unique<SyncService>(store, nullptr, 2000);
        sync->setSyncDirectory(folder);
        if (!withKey)
            sync->setSecretStores({std::make_shared<NoSecretStore>()});
    }
    QTemporaryDir dir;
    brightwick::FixedDocumentsFolder documents;
    StorageService store;
    std::unique_ptr<SyncService> sync;
};

struct ImportFixture {
    explicit ImportFixture(bool withDeletions)
    {
        for (int d = 0; d < kSnapshots; ++d) {
            texts.push_back(snapshotText(d, withDeletions));
            QFile file(folder.path() + "/brightwick_device-" + QString::number(d) + ".json");
            file.open(QIODevice::WriteOnly);
            file.write(texts.back().data(), static_cast<qint64>(texts.back().size()));
        }
    }
    QTemporaryDir folder;
    std::vector<std::string> texts;
};

ImportFixture& importFixture(bool withDeletions = false)
{
    static ImportFixture plain(false);
    if (!withDeletions)
        return plain;
    static ImportFixture deleting(true);
    return deleting;
}

void BM_ParseSnapshotsAlone(benchmark::State& state)
{
    auto& fixture = importFixture(state.range(0) != 0);
    for (auto _ : state) {
        for (const std::string& text : fixture.texts)
            benchmark::DoNotOptimize(RecordMap::parse(text));
    }
    state.SetItemsProcessed(state.iterations() * kSnapshots * kRecordsPerSnapshot);
}
BENCHMARK(BM_ParseSnapshotsAlone)->ArgName("deletions")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Imports the folder's snapshots into a new empty store per iteration (made and dropped untimed); with a
// pinned group key, as a device that joined a signed group.
void importIntoEmptyStores(benchmark::State& state, const QString& folder, const QString& pinnedKey = {})
{
    for (auto _ : state) {
        state.PauseTiming();
        auto device = std::make_unique<Device>(folder);
        if (!pinnedKey.isEmpty())
            device->store.setSetting("sync_group_key", pinnedKey);
        state.ResumeTiming();
        const int merged = device->sync->importData();
        if (merged != kSnapshots * kRecordsPerSnapshot)
            state.SkipWithError("not every record was merged");
        state.PauseTiming();
        device.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSnapshots * kRecordsPerSnapshot);
}

void BM_ImportIntoEmptyStore(benchmark::State& state)
{
    importIntoEmptyStores(state, importFixture(state.range(0) != 0).folder.path());
}
BENCHMARK(BM_ImportIntoEmptyStore)->ArgName("deletions")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ImportIntoStoreHoldingThem(benchmark::State& state)
{
    auto& fixture = importFixture(state.range(0) != 0);
    Device device(fixture.folder.path());
    device.sync->importData();
    if (state.range(0) != 0 && device.store.deletionCount() != kDeletions)
        state.SkipWithError("the deletions were not recorded");
    for (auto _ : state) {
        if (device.sync->importData() != 0)
            state.SkipWithError("records were merged twice");
    }
    state.SetItemsProcessed(state.iterations() * kSnapshots * kRecordsPerSnapshot);
}
BENCHMARK(BM_ImportIntoStoreHoldingThem)->ArgName("deletions")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct ExportFixture {
    explicit ExportFixture(bool withDeletions = false, bool withKey = true) : device(folder.path(), withKey)
    {
        if (withDeletions)
            device.store.recordDeletions(recentDeletions());
        std::vector<std::pair<QString, RecordMap>> records;
        for (int d = 0; d < kSnapshots; ++d)
            for (int n = 0; n < kRecordsPerSnapshot; ++n) {
                RecordMap r = brightwick::bench::deviceClient(d, n);
                records.emplace_back(QString::fromStdString(r["id"].get<std::string>()), std::move(r));
            }
        device.store.putMany("clients", records);
        device.sync->exportData();
        snapshotPath = folder.path() + "/" + SyncService::snapshotFileName(device.sync->deviceId());
        QFile file(snapshotPath);
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll().toStdString();
    }
    QTemporaryDir folder;
    Device device;
    QString snapshotPath;
    std::string bytes;
};

ExportFixture& exportFixture()
{
    static ExportFixture fixture;
    return fixture;
}

void BM_Export60k(benchmark::State& state)
{
    static ExportFixture deleting(true);
    auto& fixture = state.range(0) != 0 ? deleting : exportFixture();
    for (auto _ : state)
        fixture.device.sync->exportData();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fixture.bytes.size()));
}
BENCHMARK(BM_Export60k)->ArgName("deletions")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WriteSameBytesWhole(benchmark::State& state)
{
    auto& fixture = exportFixture();
    const QString path = fixture.folder.path() + "/copy.json";
    for (auto _ : state)
        SyncService::writeFileAtomically(path, fixture.bytes);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fixture.bytes.size()));
}
BENCHMARK(BM_WriteSameBytesWhole)->Unit(benchmark::kMillisecond);

void BM_WriteSameBytesPlain(benchmark::State& state)
{
    auto& fixture = exportFixture();
    const QString path = fixture.folder.path() + "/plain.json";
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(fixture.bytes.data(), static_cast<qint64>(fixture.bytes.size()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fixture.bytes.size()));
}
BENCHMARK(BM_WriteSameBytesPlain)->Unit(benchmark::kMillisecond);

// The fixed part of every export, whatever the number of records: registering in the manifest (read,
// written whole and flushed) and storing the time of the export (a flushed store write).
void BM_ExportFixedCosts(benchmark::State& state)
{
    auto& fixture = exportFixture();
    for (auto _ : state) {
        fixture.device.sync->ensureManifest();
        fixture.device.store.setSetting("sync_last_synced", "2025-03-14T09:05:07.250");
    }
}
BENCHMARK(BM_ExportFixedCosts)->Unit(benchmark::kMillisecond);

// The snapshot text alone, without the file write: what the re-indenting costs.
void BM_BuildSnapshotText60k(benchmark::State& state)
{
    auto& fixture = exportFixture();
    RecordMap header = RecordMap::object();
    header["deviceId"] = "x";
    for (auto _ : state)
        benchmark::DoNotOptimize(SyncService::buildSnapshotText(fixture.device.store, header));
}
BENCHMARK(BM_BuildSnapshotText60k)->Unit(benchmark::kMillisecond);

// The same text as the export builds it: in pieces on worker threads, every piece waited for.
void BM_BuildSnapshotPieces60k(benchmark::State& state)
{
    auto& fixture = exportFixture();
    RecordMap header = RecordMap::object();
    header["deviceId"] = "x";
    for (auto _ : state) {
        brightwick::syncfolder::SnapshotPieces pieces(fixture.device.store, header);
        benchmark::DoNotOptimize(pieces.size());
    }
}
BENCHMARK(BM_BuildSnapshotPieces60k)->Unit(benchmark::kMillisecond);

// The three snapshots signed by their devices, in a folder whose manifest approves the three keys through
// statements signed by a founding key that the importing device pins; or the same snapshots unsigned, in a
// folder without a manifest (a group that checks nothing).
struct SignedImportFixture {
    explicit SignedImportFixture(bool signedGroup)
    {
        const brightwick::crypto::SigningKey founder = brightwick::crypto::SigningKey::generate();
        RecordMap manifest = brightwick::manifest::found("founder", "Founder", "2026-12-01T10:00:00.000Z");
        brightwick::syncsign::addStatement(
            manifest, brightwick::syncsign::makeStatement("found", "founder", founder.publicKeyText(),
                                                          "2026-12-01T10:00:00.000Z", "founder", founder));
        pinned = founder.publicKeyText();
        for (int d = 0; d < kSnapshots; ++d) {
            const std::string id = "device-" + std::to_string(d);
            const brightwick::crypto::SigningKey key = brightwick::crypto::SigningKey::generate();
            std::string text = snapshotText(d, false);
            if (signedGroup) {
                text = brightwick::syncsign::signSnapshot(text, key);
                manifest["devices"][id] =
                    RecordMap{{"name", id}, {"role", "member"}, {"lastSeen", "2026-12-01T10:00:00.000Z"}};
                brightwick::syncsign::addStatement(
                    manifest, brightwick::syncsign::makeStatement("approve", id, key.publicKeyText(),
                                                                  "2026-12-01T10:00:01.000Z", "founder", founder));
            }
            QFile file(folder.path() + "/brightwick_" + QString::fromStdString(id) + ".json");
            file.open(QIODevice::WriteOnly);
            file.write(text.data(), static_cast<qint64>(text.size()));
        }
        if (signedGroup)
            brightwick::ManifestFile::write(folder.path(), manifest);
    }
    QTemporaryDir folder;
    std::string pinned;
};

void BM_ImportIntoEmptyStoreSigned(benchmark::State& state)
{
    const bool signedGroup = state.range(0) != 0;
    static SignedImportFixture plain(false);
    static SignedImportFixture checked(true);
    SignedImportFixture& fixture = signedGroup ? checked : plain;
    importIntoEmptyStores(state, fixture.folder.path(),
                          signedGroup ? QString::fromStdString(fixture.pinned) : QString());
}
BENCHMARK(BM_ImportIntoEmptyStoreSigned)->ArgName("signed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Export60kSigned(benchmark::State& state)
{
    static ExportFixture withKey(false, true);
    static ExportFixture withoutKey(false, false);
    ExportFixture& fixture = state.range(0) != 0 ? withKey : withoutKey;
    for (auto _ : state)
        fixture.device.sync->exportData();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fixture.bytes.size()));
}
BENCHMARK(BM_Export60kSigned)->ArgName("signed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
