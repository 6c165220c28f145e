#include "services/sync_manifest.h"

#include <QFileInfo>

#include <algorithm>

#include "core/json/indented_writer.h"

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
    if (!it->is_array() || !std::all_of(it->begin(), it->end(), [](const RecordMap& v) { return v.is_string(); }))
        throw ManifestFormatError(std::string("The sync manifest's \"") + key + "\" is not a list of text");
    return *it;
}

} // namespace

ManifestFile ManifestFile::read(const std::optional<QString>& folder)
{
    if (!folder)
        return {};
    const QString path = *folder + "/" + syncfolder::kManifestName;
    if (!QFileInfo::exists(path))
        return {};
    ManifestFile file;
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

RecordMap found(const std::string& id, const std::string& name, const std::string& now)
{
    RecordMap manifest = RecordMap::object();
    manifest["createdBy"] = id;
    manifest["adminDevices"] = RecordMap::array({id});
    RecordMap entry = RecordMap::object();
    entry["name"] = name;
    entry["role"] = "admin";
    entry["lastSeen"] = now;
    manifest["devices"] = RecordMap::object();
    manifest["devices"][id] = std::move(entry);
    manifest["pendingDevices"] = RecordMap::object();
    return manifest;
}

bool registerDevice(RecordMap& manifest, const std::string& id, const std::string& name, const std::string& now)
{
    RecordMap devices = objectAt(manifest, "devices");
    RecordMap pending = objectAt(manifest, "pendingDevices");
    if (devices.contains(id)) {
        RecordMap& entry = devices[id];
        if (!entry.is_object())
            throw ManifestFormatError("The sync manifest's entry of this device is not an object");
        entry["lastSeen"] = now;
        entry["name"] = name;
        manifest["devices"] = std::move(devices);
        return true;
    }
    if (pending.contains(id))
        return false; // the request stands, with its first "requestedAt"
    RecordMap request = RecordMap::object();
    request["name"] = name;
    request["requestedAt"] = now;
    pending[id] = std::move(request);
    manifest["pendingDevices"] = std::move(pending);
    return true;
}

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
    return std::find(admins->begin(), admins->end(), RecordMap(id)) != admins->end();
}

bool approve(RecordMap& manifest, const std::string& id, const std::string& now)
{
    RecordMap pending = objectAt(manifest, "pendingDevices");
    RecordMap devices = objectAt(manifest, "devices");
    if (!pending.contains(id))
        return false;
    const RecordMap request = pending[id];
    pending.erase(id);
    const auto textOf = [&](const char* field) -> std::optional<std::string> {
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

bool reject(RecordMap& manifest, const std::string& id)
{
    RecordMap pending = objectAt(manifest, "pendingDevices");
    pending.erase(id);
    manifest["pendingDevices"] = std::move(pending);
    return true;
}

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

bool remove(RecordMap& manifest, const std::string& id)
{
    RecordMap devices = objectAt(manifest, "devices");
    RecordMap admins = textListAt(manifest, "adminDevices");
    devices.erase(id);
    if (const auto at = std::find(admins.begin(), admins.end(), RecordMap(id)); at != admins.end())
        admins.erase(at);
    manifest["devices"] = std::move(devices);
    manifest["adminDevices"] = std::move(admins);
    return true;
}

} // namespace manifest
} // namespace brightwick
