#pragma once
// The sync group's manifest, "sync-manifest.json" in the shared folder: reading and writing the file,
// and the changes made to it, as functions over the manifest's JSON object (testable without files).
// Keys keep the order they were read in and unknown keys stay.
//
//   ManifestFile file = ManifestFile::read(folder);
//   if (file.state == ManifestFile::State::Read && manifest::approve(file.manifest, id, now))
//       ManifestFile::write(*folder, file.manifest);
//
// A key of a readable manifest that has the wrong kind ("devices" a list, an entry that is not an
// object) makes the operation that uses it throw ManifestFormatError.

#include <QString>

#include <optional>
#include <string>

#include "core/storage/storage_service.h"
#include "services/sync_folder.h"

namespace brightwick {

// The manifest file exists but cannot be read as a JSON object; it is left in place, never replaced.
class ManifestUnreadableError : public SyncError {
public:
    using SyncError::SyncError;
};

// A readable manifest whose keys have the wrong kind for the operation.
class ManifestFormatError : public SyncError {
public:
    using SyncError::SyncError;
};

struct ManifestFile {
    enum class State { Missing, Unreadable, Read };
    State state = State::Missing;
    RecordMap manifest; // when Read: a JSON object

    // The manifest of the folder; Missing without a folder. A file that cannot be read, is larger
    // than the folder's file limit, is not JSON within the bounds or not an object is Unreadable.
    static ManifestFile read(const std::optional<QString>& folder);
    // Writes the manifest whole (creating the folder). Throws SyncError.
    static void write(const QString& folder, const RecordMap& manifest);
};

namespace manifest {

// A new group with this device as its only administrator and only approved device; its entry carries
// the device's public key when one is given.
RecordMap found(const std::string& id, const std::string& name, const std::string& now,
                const std::string& publicKey = {});
// Registers this device in a readable manifest: an approved device gets its "lastSeen" and "name"
// refreshed, a new device files a request in "pendingDevices". Either carries the device's public key
// ("publicKey") when one is given. True when the manifest changed (a pending request stands as it is,
// with its first "requestedAt").
bool registerDevice(RecordMap& manifest, const std::string& id, const std::string& name, const std::string& now,
                    const std::string& publicKey = {});
// The public key an entry of "devices" or "pendingDevices" publishes, when it is one.
std::optional<std::string> publicKeyOf(const RecordMap& manifest, const char* section, const std::string& id);
// Whether "devices" holds the id (an absent "devices" holds nothing).
bool isApproved(const RecordMap& manifest, const std::string& id);
// Whether "adminDevices" lists the id.
bool isAdmin(const RecordMap& manifest, const std::string& id);

// The administrator's changes; each answers whether the manifest is to be written.
// A pending request becomes a member ("Unknown Device" without a name, "lastSeen" its request time or now).
bool approve(RecordMap& manifest, const std::string& id, const std::string& now);
// Drops a request; always written, also when the id was not pending.
bool reject(RecordMap& manifest, const std::string& id);
// Lists the id in "adminDevices" once, and gives an approved device the role "admin".
bool promote(RecordMap& manifest, const std::string& id);
// Takes the id out of "devices" and "adminDevices"; a pending request of the same id stays. The removal
// is noted with its time under "removedDevices", so that a conflict copy of an older manifest cannot
// bring the device back; approving the id again clears the note.
bool remove(RecordMap& manifest, const std::string& id, const std::string& now);

// Whether a file name of the folder is a conflict copy of the manifest that a file-sync engine made
// ("sync-manifest.sync-conflict-20261215-134501-ABCDEFG.json").
bool isConflictCopyName(const QString& name);
// Carries into the manifest what only a conflict copy of it holds: approved devices, promotions, pending
// requests and removals. A device the manifest notes as removed after the copy's entry of it stays
// removed; a request of a device the manifest already approved is not filed again. True when the
// manifest changed. The result is the same whichever device folds the copy.
bool mergeConflictCopy(RecordMap& manifest, const RecordMap& copy);

} // namespace manifest
} // namespace brightwick
