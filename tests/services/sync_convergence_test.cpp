// Three devices edit and sync in random orders, some snapshots are caught half written; after one full
// round every device holds, for every record, the version with the latest update time.
#include <QFile>

#include <map>
#include <random>

#include <gtest/gtest.h>

#include "services/sync_service.h"
#include "support/sync_devices.h"

namespace brightwick::test {
namespace {

// The newest version of one record written by any device, kept as encoded text to compare with
// what the stores hold.
struct Version {
    DateTime updatedAt;
    std::string text;
};

TEST(SyncConvergence, AllDevicesHoldTheLatestVersionAfterAFullRound)
{
    // Fixed seeds make the generator give the same draws on every run, and the trace names the
    // seed of a failing one.
    for (const unsigned seed : {7u, 2026u, 90210u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // Gives an index from 0 to n - 1. n must not be 0, so a caller with a list that may be
        // empty checks it first.
        const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };

        SharedFolder folder;
        SyncDevice a(folder.path(), "A"), b(folder.path(), "B"), c(folder.path(), "C");
        std::vector<SyncDevice*> devices{&a, &b, &c};
        a.sync().ensureManifest();
        for (SyncDevice* d : {&b, &c}) {
            d->sync().ensureManifest();
            ASSERT_TRUE(a.sync().approveDevice(d->id()));
        }

        const DateTime base = DateTime::fromLocal(2025, 6, 1, 9);
        std::int64_t clock = 0; // every version gets its own update time
        std::map<std::pair<QString, std::string>, Version> latest;
        int created = 0;

        // Stores a new version on one device and notes it as the expected outcome. The counter
        // adds a full millisecond and the random part at most 998 microseconds, so the first
        // version lies 1000 to 1998 microseconds after the base and the second 2000 to 2998. No
        // two times are equal, and there is always exactly one latest version.
        const auto write = [&](SyncDevice& d, const QString& collection, const std::string& id) {
            const DateTime at = base.addMicroseconds(++clock * 1000 + static_cast<std::int64_t>(pick(999)));
            const std::string stamp = at.toIsoString();
            const RecordMap record = collection == "clients" ? clientRecord(id, stamp, "v" + std::to_string(clock))
                                                             : noteRecord(id, stamp, "v" + std::to_string(clock));
            d.put(collection, record);
            Version& best = latest[{collection, id}];
            if (best.text.empty() || best.updatedAt < at)
                best = {at, StorageService::encode(record)};
        };

        for (int step = 0; step < 150; ++step) {
            SyncDevice& d = *devices[pick(devices.size())];
            switch (pick(6)) {
            case 0: { // create
                const QString collection = pick(2) ? "clients" : "notes";
                write(d, collection, "r" + std::to_string(++created));
                break;
            }
            // The device may hold an outdated copy of the record. Its new version still has the
            // later time and so must win everywhere.
            case 1: { // update a record this device holds
                const QString collection = pick(2) ? "clients" : "notes";
                std::vector<std::string> ids;
                // The ids are copied out of the views first, so the write happens after the walk
                // over the store has ended.
                d.store().forEachText(collection, [&](std::string_view id, std::string_view) { ids.emplace_back(id); });
                if (!ids.empty())
                    write(d, collection, ids[pick(ids.size())]);
                break;
            }
            case 2:
                d.sync().exportData();
                break;
            case 3:
                d.sync().importData();
                break;
            case 4:
                d.sync().syncNow();
                break;
            case 5: { // a peer that writes in place, caught half way
                const QString path = folder.file(SyncService::snapshotFileName(d.id()));
                const std::string bytes = readFileBytes(path.toStdString());
                // A snapshot that does not exist yet or is very short is left alone. Otherwise 1
                // to size - 2 bytes remain, so the file is never empty and always loses at least
                // two bytes.
                if (bytes.size() > 2)
                    writeFileBytes(path.toStdString(), bytes.substr(0, 1 + pick(bytes.size() - 2)));
                break;
            }
            }
        }

        std::shuffle(devices.begin(), devices.end(), rng);
        // All devices export before any imports. The latest version of a record is still held by
        // the device that wrote it, so it is in one of the three snapshots, and a single import
        // each is enough. The exports also have to replace snapshots left cut short.
        for (SyncDevice* d : devices)
            d->sync().exportData();
        std::shuffle(devices.begin(), devices.end(), rng);
        for (SyncDevice* d : devices)
            d->sync().importData();

        // A run without a single write would pass the loops below without checking anything.
        ASSERT_FALSE(latest.empty());
        for (SyncDevice* d : devices) {
            for (const auto& [key, version] : latest)
                EXPECT_EQ(d->text(key.first, QString::fromStdString(key.second)), version.text)
                    << d->id().toStdString() << " " << key.first.toStdString() << "/" << key.second;
            // The loop above finds missing or outdated records, and the count finds extra ones.
            EXPECT_EQ(d->store().count("clients") + d->store().count("notes"), latest.size());
        }
    }
}

} // namespace
} // namespace brightwick::test
