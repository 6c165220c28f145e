#pragma once
// Making the folder's files ready for a merge, on any thread (it reads files, never the store): which
// files an import reads, and for each, whether it changed since it was last merged, its documents
// scanned, and whether its writer is approved.
//
// An unchanged file costs a look: the import remembers of every file it merged its stamp (size,
// modification time, hash of its bytes, syncfolder::FileStamp), and passes over a file whose stamp is
// the same while nothing local went back in time since (StorageService::rewinds): merging it again could
// bring nothing in. A journal that only grew is read from where the last merge stopped.
//
//   for (const QString& name : importNames(folder, ownSnapshot, ownJournal)) {
//       ImportFile file = prepareImportFile(folder, name, remembered(name), store.rewinds());
//       // kind: unchanged, passedOver, or documents to plan and apply, then remember file.merged
//   }

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json/fast_json.h"
#include "services/sync_folder.h"

namespace brightwick {

// What an import remembers of a file it merged.
struct MergedFile {
    syncfolder::FileStamp stamp;
    std::uint64_t rewinds = 0;     // the store's rewinds() when it was merged
    std::size_t journalBytes = 0;  // a journal: how far its complete lines were merged
    std::uint64_t journalHash = 0; // and the hash of those bytes
};
using MergedFiles = std::map<QString, MergedFile>; // by file name

struct ImportFile {
    enum class Kind { unchanged, documents, passedOver };
    Kind kind = Kind::passedOver;
    QString name;
    bool journal = false;
    std::vector<json::ScannedDocument> documents; // a snapshot: one; a journal: its lines not merged yet
    MergedFile merged;                            // what to remember once all documents are merged
    std::string problem;                          // why it was passed over
};

// The names of the files directly in the folder that an import reads, in listing order: other devices'
// snapshots ("brightwick_*.json") and journals ("brightwick_*.journal"). Throws SyncError when the
// folder cannot be listed.
std::vector<QString> importNames(const QString& folder, const QString& ownSnapshot, const QString& ownJournal);

// Reads one of those files. Passed over when it cannot be read or scanned; in a group that signs its
// membership (or whose founding key this device pinned), when it is not signed by the key of an approved
// device (syncsign::kNotSigned); otherwise when the folder has a readable manifest that does not list its
// writer ("deviceId") among the approved devices.
ImportFile prepareImportFile(const QString& folder, const QString& name, const MergedFile* before,
                             std::uint64_t rewinds, const std::optional<std::string>& pinnedKey = std::nullopt);

} // namespace brightwick
