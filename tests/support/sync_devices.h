#pragma once
// Devices that share one sync folder: each has its own store in a temporary folder and its own
// SyncService, as separate installations would.

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "core/storage/storage_service.h"
#include "services/sync_service.h"
#include "support/temp_store.h"

namespace brightwick::test {

// A temporary folder that the devices of a test share.
class SharedFolder {
public:
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.path() + "/" + name; }

private:
    QTemporaryDir m_dir;
};

class SyncDevice {
public:
    // Configures the folder and, when a name is given, the device name. debounceMs is the quiet period
    // of the folder watch.
    explicit SyncDevice(const QString& folder, const QString& name = {}, int debounceMs = 100);
    // With the watch's watcher and quiet-period timer given (a null watcher: the system's).
    SyncDevice(const QString& folder, const QString& name, std::unique_ptr<FolderWatcher> watcher,
               std::unique_ptr<QuietTimer> timer);

    StorageService& store() { return m_temp.store(); }
    SyncService& sync() { return *m_sync; }
    QString id() { return m_sync->deviceId(); }

    void put(const QString& collection, const RecordMap& record);
    // The stored record's text, or empty when there is none.
    std::string text(const QString& collection, const QString& id);

private:
    TempStore m_temp;
    std::unique_ptr<SyncService> m_sync;
};

// Founds the folder's group as builds before signed membership did: a manifest without signatures, this
// device its administrator. Snapshots written by hand are then merged when their writer is listed.
void foundUnsignedGroup(SyncDevice& device);

// A client record that reads as a Client; the times are record-time texts.
RecordMap clientRecord(const std::string& id, const std::string& updatedAt, const std::string& firstName = "Ada",
                       const std::string& createdAt = "2025-01-01T08:00:00.000");
// An entry of the unchecked "notes" collection.
RecordMap noteRecord(const std::string& id, const std::string& updatedAt, const std::string& body = "note");

} // namespace brightwick::test
