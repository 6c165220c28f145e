/*
 * Builds test devices that each pair a temporary store with a SyncService pointed at a shared
 * folder, and makes the records to feed them. Both constructors end in the one that takes a
 * watcher and a timer, so a test can supply its own triggers. Records go straight into the
 * device's store; exchanging them through the folder is left to the service behind sync().
 */
#include "support/sync_devices.h"

namespace brightwick::test {

SyncDevice::SyncDevice(const QString& folder, const QString& name, int debounceMs)
    : SyncDevice(folder, name, nullptr, makeSystemQuietTimer(debounceMs))
{
}

// The service works on m_temp's store, so m_temp has to stay declared before m_sync: it is then
// built first and destroyed last.
SyncDevice::SyncDevice(const QString& folder, const QString& name, std::unique_ptr<FolderWatcher> watcher,
                       std::unique_ptr<QuietTimer> timer)
    : m_sync(std::make_unique<SyncService>(m_temp.store(), std::move(watcher), std::move(timer)))
{
    m_sync->setSyncDirectory(folder);
    // An empty name leaves the service's device name as it is instead of blanking it.
    if (!name.isEmpty())
        m_sync->setDeviceName(name);
}

void foundUnsignedGroup(SyncDevice& device)
{
    device.sync().writeManifest(manifest::found(device.id().toStdString(), "Founder", "2025-03-14T09:00:00.000Z"));
}

void SyncDevice::put(const QString& collection, const RecordMap& record)
{
    // The key is taken from the record itself, so the record must carry a string "id".
    store().put(collection, QString::fromStdString(record.at("id").get<std::string>()), record);
}

std::string SyncDevice::text(const QString& collection, const QString& id)
{
    return store().getText(collection, id).value_or(std::string());
}

RecordMap clientRecord(const std::string& id, const std::string& updatedAt, const std::string& firstName,
                       const std::string& createdAt)
{
    RecordMap r = RecordMap::object();
    r["id"] = id;
    r["userId"] = nullptr;
    r["email"] = firstName + "@example.com";
    r["firstName"] = firstName;
    r["lastName"] = "Lovelace";
    r["phone"] = "207-555-0100";
    r["businessName"] = nullptr;
    r["clientType"] = "residential";
    r["status"] = "active";
    r["leadSource"] = nullptr;
    r["tags"] = RecordMap::array();
    r["createdAt"] = createdAt;
    r["updatedAt"] = updatedAt;
    return r;
}

RecordMap noteRecord(const std::string& id, const std::string& updatedAt, const std::string& body)
{
    RecordMap r = RecordMap::object();
    r["id"] = id;
    r["body"] = body;
    r["updatedAt"] = updatedAt;
    return r;
}

} // namespace brightwick::test
