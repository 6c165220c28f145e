/*
 * Loads and saves the folder's manifest and edits its lists of approved, pending, admin and
 * removed devices. The edits work on a manifest in memory, and nothing reaches the folder until
 * ManifestFile::write is called. They mostly copy the sections they need, change the copies and
 * store them back at the end, so that a malformed section throws before anything is changed. A
 * device enters through registerDevice as a request, approve moves it among the devices, and
 * remove takes it out and notes the time. mergeConflictCopy weighs those notes against the times
 * in the entries to join two manifests that went apart.
 */
#include "services/sync_manifest.h"

#include <QFileInfo>

#include <algorithm>

#include "core/crypto/signing.h"
#include "core/json/indented_writer.h"
#include "services/sync_signing.h"

namespace brightwick {

namespace {

// The object under a key of a manifest: a copy, empty when the key is missing or null. Another kind is an
// error that reaches the caller.
RecordMap objectAt(const RecordMap& manifest, const char* key)
{
    const auto it = manifest.find(key);
    if (it == manifest.end() || it->is_null())
        return RecordMap::object();
    if (!it->is_object())
        throw ManifestFormatError(std::string("The sync manifest's \"") + key + "\" is not an object");
    return *it;
}

// "adminDevices" as a list of text: empty when missing or null.
RecordMap textListAt(const RecordMap& manifest, const char* key)
{
    const auto it = manifest.find(key);
    if (it == manifest.end() || it->is_null())
        return RecordMap::array();
    // Every element is checked here, so that mergeConflictCopy can take each id by get_ref without
    // a type check of its own.
    if (!it->is_array() || !std::all_of(it->begin(), it->end(), [](const RecordMap& v) { return v.is_string(); }))
        throw ManifestFormatError(std::string("The sync manifest's \"") + key + "\" is not a list of text");
    return *it;
}

// Where a removal is noted, so that an older copy of the manifest cannot undo it.
constexpr char kRemovedKey[] = "removedDevices";

} // namespace

ManifestFile ManifestFile::read(const std::optional<QString>& folder)
{
    if (!folder)
        return {};
    const QString path = *folder + "/" + syncfolder::kManifestName;
    if (!QFileInfo::exists(path))
        return {};
    ManifestFile file;
    // Unreadable stands until a JSON object has been read, so a damaged file can be told from a
    // missing one, for which a default ManifestFile is returned above.
    file.state = State::Unreadable;
    if (auto manifest = syncfolder::readJsonFile(path); manifest && manifest->is_object()) {
        file.state = State::Read;
        file.manifest = std::move(*manifest);
    }
    return file;
}

void ManifestFile::write(const QString& folder, const RecordMap& manifest)
{
    syncfolder::writeFile(folder, syncfolder::kManifestName, json::dumpIndented(manifest));
}

namespace manifest {

// The founding device goes straight into "devices" and "adminDevices", since nobody is there yet
// to approve it. An empty publicKey leaves the field out.
RecordMap found(const std::string& id, const std::string& name, const std::string& now, const std::string& publicKey)
{
    RecordMap manifest = RecordMap::object();
    manifest["createdBy"] = id;
    manifest["adminDevices"] = RecordMap::array({id});
    RecordMap entry = RecordMap::object();
    entry["name"] = name;
    entry["role"] = "admin";
    entry["lastSeen"] = now;
    if (!publicKey.empty())
        entry["publicKey"] = publicKey;
    manifest["devices"] = RecordMap::object();
    manifest["devices"][id] = std::move(entry);
    manifest["pendingDevices"] = RecordMap::object();
    return manifest;
}

// True means that the manifest was changed: an approved device has its "lastSeen" refreshed, and
// an unknown one files a request. False means that its request already stands with nothing to add.
// A removed device files a new request like an unknown one, and its removal note stays until
// approve erases it.
bool registerDevice(RecordMap& manifest, const std::string& id, const std::string& name, const std::string& now,
                    const std::string& publicKey)
{
    RecordMap devices = objectAt(manifest, "devices");
    RecordMap pending = objectAt(manifest, "pendingDevices");
    if (devices.contains(id)) {
        RecordMap& entry = devices[id];
        if (!entry.is_object())
            throw ManifestFormatError("The sync manifest's entry of this device is not an object");
        entry["lastSeen"] = now;
        entry["name"] = name;
        if (!publicKey.empty())
            entry["publicKey"] = publicKey;
        manifest["devices"] = std::move(devices);
        return true;
    }
    if (pending.contains(id)) {
        // The request stands, with its first "requestedAt"; one filed before keys only gains the key.
        RecordMap& request = pending[id];
        // A request without a key yields null here, which differs from any text, so the key is
        // added; a stored key that differs is replaced.
        if (publicKey.empty() || !request.is_object() || request.value("publicKey", RecordMap()) == publicKey)
            return false;
        request["publicKey"] = publicKey;
        manifest["pendingDevices"] = std::move(pending);
        return true;
    }
    RecordMap request = RecordMap::object();
    request["name"] = name;
    request["requestedAt"] = now;
    if (!publicKey.empty())
        request["publicKey"] = publicKey;
    pending[id] = std::move(request);
    manifest["pendingDevices"] = std::move(pending);
    return true;
}

// A missing or malformed entry or key gives none, but a section that is not an object still
// throws, from objectAt.
std::optional<std::string> publicKeyOf(const RecordMap& manifest, const char* section, const std::string& id)
{
    const RecordMap entries = objectAt(manifest, section);
    const auto entry = entries.find(id);
    if (entry == entries.end() || !entry->is_object())
        return std::nullopt;
    const auto key = entry->find("publicKey");
    if (key == entry->end() || !key->is_string() || !crypto::isPublicKeyText(key->get_ref<const std::string&>()))
        return std::nullopt;
    return key->get<std::string>();
}

// The id's presence is enough; what its entry holds is not looked at. When "devices" is not an
// object this throws, and prepareImportFile then passes the file over.
bool isApproved(const RecordMap& manifest, const std::string& id)
{
    return objectAt(manifest, "devices").contains(id);
}

bool isAdmin(const RecordMap& manifest, const std::string& id)
{
    const auto admins = manifest.find("adminDevices");
    if (admins == manifest.end() || admins->is_null())
        return false;
    if (!admins->is_array())
        throw ManifestFormatError("The sync manifest's \"adminDevices\" is not a list");
    // The list alone decides, not the "role" in the device's entry. Comparing whole JSON values
    // lets elements that are not text simply fail to match.
    return std::find(admins->begin(), admins->end(), RecordMap(id)) != admins->end();
}

bool approve(RecordMap& manifest, const std::string& id, const std::string& now)
{
    RecordMap pending = objectAt(manifest, "pendingDevices");
    RecordMap devices = objectAt(manifest, "devices");
    if (!pending.contains(id))
        return false;
    if (const auto removed = manifest.find(kRemovedKey); removed != manifest.end() && removed->is_object())
        removed->erase(id); // approved again after a removal
    // A copy, because the erase on the next line destroys the original, and the name and time are
    // still read from it.
    const RecordMap request = pending[id];
    pending.erase(id);
    const auto textOf = [&](const char* field) -> std::optional<std::string> {
        // The order matters: on a const object, operator[] requires that the key exists, so
        // contains() is asked first.
        if (!request.is_object() || !request.contains(field) || !request[field].is_string())
            return std::nullopt;
        return request[field].get<std::string>();
    };
    RecordMap entry = RecordMap::object();
    entry["name"] = textOf("name").value_or("Unknown Device");
    entry["role"] = "member";
    entry["lastSeen"] = textOf("requestedAt").value_or(now);
    devices[id] = std::move(entry);
    manifest["pendingDevices"] = std::move(pending);
    manifest["devices"] = std::move(devices);
    return true;
}

// Leaves no note, unlike remove, so the device can file a new request. The result is true even
// when there was no request.
bool reject(RecordMap& manifest, const std::string& id)
{
    RecordMap pending = objectAt(manifest, "pendingDevices");
    pending.erase(id);
    manifest["pendingDevices"] = std::move(pending);
    return true;
}

// Adminship is kept in two places, the list that isAdmin reads and the entry's "role", and both
// are set here. Promoting twice does not list the id twice.
bool promote(RecordMap& manifest, const std::string& id)
{
    RecordMap admins = textListAt(manifest, "adminDevices");
    RecordMap devices = objectAt(manifest, "devices");
    if (std::find(admins.begin(), admins.end(), RecordMap(id)) == admins.end())
        admins.push_back(id);
    if (devices.contains(id)) {
        if (!devices[id].is_object())
            throw ManifestFormatError("The sync manifest's entry of " + id + " is not an object");
        devices[id]["role"] = "admin";
    }
    manifest["adminDevices"] = std::move(admins);
    manifest["devices"] = std::move(devices);
    return true;
}

bool remove(RecordMap& manifest, const std::string& id, const std::string& now)
{
    RecordMap devices = objectAt(manifest, "devices");
    RecordMap admins = textListAt(manifest, "adminDevices");
    RecordMap removed = objectAt(manifest, kRemovedKey);
    devices.erase(id);
    if (const auto at = std::find(admins.begin(), admins.end(), RecordMap(id)); at != admins.end())
        admins.erase(at);
    // The time is what mergeConflictCopy compares with "lastSeen"; it is noted even when the id
    // had no entry.
    removed[id] = now;
    manifest["devices"] = std::move(devices);
    manifest["adminDevices"] = std::move(admins);
    manifest[kRemovedKey] = std::move(removed);
    return true;
}

bool isConflictCopyName(const QString& name)
{
    static const QString base = QString(syncfolder::kManifestName).chopped(syncfolder::kJsonSuffix.size());
    return name.startsWith(base + QStringLiteral(".sync-conflict-")) && name.endsWith(syncfolder::kJsonSuffix);
}

// Brings what only the copy holds into the manifest; where both have an entry for a device, the
// manifest's stays. The order of the steps matters: removals come first so that their notes can
// hold back approvals and requests, and admins come after the approvals because only approved
// devices are taken. Times are compared as text, which follows time only when they share one
// format and zone. False means that the copy brought nothing new.
bool mergeConflictCopy(RecordMap& manifest, const RecordMap& copy)
{
    RecordMap devices = objectAt(manifest, "devices");
    RecordMap pending = objectAt(manifest, "pendingDevices");
    RecordMap admins = textListAt(manifest, "adminDevices");
    RecordMap removed = objectAt(manifest, kRemovedKey);
    const RecordMap copyDevices = objectAt(copy, "devices");
    const RecordMap copyPending = objectAt(copy, "pendingDevices");
    const RecordMap copyAdmins = textListAt(copy, "adminDevices");
    const RecordMap copyRemoved = objectAt(copy, kRemovedKey);
    // Signed statements travel whole: a removal signed on one side is never lost to an approval on the other.
    bool changed = syncsign::mergeStatements(manifest, copy);

    // When a device was last approved or seen, by an entry's "lastSeen" (empty when it has none).
    const auto seenAt = [](const RecordMap& entry) {
        // An empty text sorts before any time, so an entry without a "lastSeen" gives way to a
        // removal.
        return entry.is_object() && entry.contains("lastSeen") && entry["lastSeen"].is_string()
                   ? entry["lastSeen"].get<std::string>()
                   : std::string();
    };
    const auto removedAt = [](const RecordMap& notes, const std::string& id) {
        return notes.contains(id) && notes[id].is_string() ? std::optional<std::string>(notes[id].get<std::string>())
                                                           : std::nullopt;
    };

    // Removals only the copy made: unless the manifest's entry was approved or seen after the removal.
    for (const auto& [id, when] : copyRemoved.items()) {
        if (!when.is_string() || removedAt(removed, id))
            continue;
        removed[id] = when;
        changed = true;
        // A tie goes to the removal. With a removal at 12:00, an entry last seen at 11:50 or 12:00
        // is erased, along with its admin listing, while one seen at 12:05 stays; the note is kept
        // either way.
        if (devices.contains(id) && seenAt(devices[id]) <= when.get<std::string>()) {
            devices.erase(id);
            if (const auto at = std::find(admins.begin(), admins.end(), RecordMap(id)); at != admins.end())
                admins.erase(at);
        }
    }
    // Approvals only the copy holds, unless the manifest removed the device after the copy's entry.
    for (const auto& [id, entry] : copyDevices.items()) {
        if (devices.contains(id))
            continue;
        // The same rule from the other side: a removal at 12:00 keeps out a copy's entry seen at
        // 11:50 but lets in one seen at 12:10.
        if (const auto when = removedAt(removed, id); when && *when >= seenAt(entry))
            continue;
        devices[id] = entry;
        // An approval on one side settles a request still waiting on the other, so the id is not
        // left in both sections.
        pending.erase(id);
        changed = true;
    }
    for (const RecordMap& id : copyAdmins) {
        const std::string& text = id.get_ref<const std::string&>();
        // Tested against the merged devices, so an admin whose removal was just taken over does
        // not return through the copy's list.
        if (devices.contains(text) && std::find(admins.begin(), admins.end(), id) == admins.end()) {
            admins.push_back(id);
            if (devices[text].is_object())
                devices[text]["role"] = "admin";
            changed = true;
        }
    }
    // Requests only the copy holds.
    for (const auto& [id, request] : copyPending.items()) {
        if (devices.contains(id) || pending.contains(id))
            continue;
        // A request filed after the removal is a new one and is taken, as is one without a
        // "requestedAt" text to compare.
        if (const auto when = removedAt(removed, id); when && request.is_object() && request.contains("requestedAt") &&
                                                      request["requestedAt"].is_string() &&
                                                      *when >= request["requestedAt"].get<std::string>())
            continue;
        pending[id] = request;
        changed = true;
    }
    if (!changed)
        return false;
    manifest["devices"] = std::move(devices);
    manifest["pendingDevices"] = std::move(pending);
    manifest["adminDevices"] = std::move(admins);
    manifest[kRemovedKey] = std::move(removed);
    return true;
}

} // namespace manifest
} // namespace brightwick
