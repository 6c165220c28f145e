#pragma once
// The files of the shared sync folder: their names, reading them with the bounds that anything from
// outside gets (size, nesting), writing them whole, and the snapshot document's text. Nothing here
// touches the store's records except building a snapshot's text, so reading and parsing a snapshot
// could move to another thread without change.
//
//   std::string problem;
//   if (auto snapshot = readSnapshotFile(path, &problem)) merge(snapshot->document);
//   else passOver(problem);     // "larger than 1073741824 bytes", "not valid JSON", ...

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/storage/storage_service.h"

namespace brightwick {

// A failure that reaches the caller of a sync operation (shown after "Sync failed: ").
class SyncError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace syncfolder {

inline const QString kSnapshotPrefix = QStringLiteral("brightwick_");
inline const QString kJsonSuffix = QStringLiteral(".json");
inline const QString kManifestName = QStringLiteral("sync-manifest.json");
inline const QString kChangelogName = QStringLiteral("sync-changelog.json");

// Files of the folder larger than this are passed over unread: far beyond any real snapshot, manifest
// or change log, and small enough that reading one cannot exhaust memory.
inline constexpr std::int64_t kMaxFileBytes = std::int64_t(1) << 30; // 1 GiB

inline QString snapshotFileName(const QString& deviceId)
{
    return QString(kSnapshotPrefix + deviceId + kJsonSuffix);
}

// Whether a name in the folder is another device's snapshot for the import: "brightwick_*.json", not
// this device's own, and not the prefixed names of the manifest and change log.
bool isOtherSnapshotName(const QString& name, const QString& ownName);

// A file read whole and parsed as JSON within the bounds. Nothing when it is missing, cannot be read,
// is larger than kMaxFileBytes, is not JSON or nests too deep; `problem` then says which.
std::optional<RecordMap> readJsonFile(const QString& path, std::string* problem = nullptr);

// Writes bytes whole into the folder (creating it) through the atomic-file helper. Throws SyncError.
void writeFile(const QString& folder, const QString& name, const std::string& bytes);

// One snapshot as read from the folder, before anything of it is merged.
struct ParsedSnapshot {
    std::optional<std::string> deviceId; // "deviceId", absent when the document has none
    RecordMap document;                  // a JSON object
};

// Reads a snapshot file: readJsonFile, then the document must be an object whose "deviceId", when
// present, is text. Nothing (with the problem) otherwise.
std::optional<ParsedSnapshot> readSnapshotFile(const QString& path, std::string* problem = nullptr);

// The snapshot text: the header's fields, then the store's seven collections as stored, indented by
// two spaces exactly as nlohmann's dump(2) would write the parsed document.
std::string buildSnapshotText(const StorageService& store, const RecordMap& header);

} // namespace syncfolder
} // namespace brightwick
