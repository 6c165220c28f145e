/*
 * Builds repeatable JSON client records and wraps them in a device's snapshot, with the device
 * number in each id so that two devices never hold the same record id.
 */
#include "support/sync_snapshots.h"

#include "services/sync_service.h"

namespace brightwick::bench {

RecordMap syncClient(const std::string& prefix, int n)
{
    RecordMap r = RecordMap::object();
    r["id"] = prefix + "-client-" + std::to_string(n);
    r["userId"] = nullptr;
    r["email"] = "client" + std::to_string(n) + "@example.com";
    r["firstName"] = "Client";
    r["lastName"] = "Number " + std::to_string(n);
    r["phone"] = "207-555-" + std::to_string(1000 + n % 9000);
    // Every third client, counting from 0, has a business name; the others hold an explicit null,
    // so the key is present either way.
    r["businessName"] = n % 3 ? RecordMap(nullptr) : RecordMap("Harbor Views LLC");
    r["clientType"] = n % 2 ? "residential" : "commercial";
    r["status"] = "active";
    r["leadSource"] = "referral";
    r["tags"] = {"weekly", "pets"};
    r["createdAt"] = "2025-01-02T08:00:00.000";
    r["updatedAt"] = "2025-03-14T09:05:07.250";
    return r;
}

RecordMap deviceClient(int device, int n)
{
    std::string prefix = "d"; // appended, not "d" + ...: GCC 12 warns wrongly about that at -O3
    prefix += std::to_string(device);
    return syncClient(prefix, n);
}

RecordMap snapshotOf(int device, int clients)
{
    RecordMap doc = RecordMap::object();
    doc["deviceId"] = "device-" + std::to_string(device);
    doc["deviceName"] = "Device";
    doc["exportedAt"] = "2025-03-14T13:05:07.250Z";
    doc["version"] = "1.0.8";
    // The arrays are made first, so that a snapshot of zero clients still has its keys and
    // push_back below appends to an existing array.
    for (const QString& name : SyncService::snapshotCollections())
        doc[name.toStdString()] = RecordMap::array();
    for (int n = 0; n < clients; ++n)
        doc["clients"].push_back(deviceClient(device, n));
    return doc;
}

} // namespace brightwick::bench
