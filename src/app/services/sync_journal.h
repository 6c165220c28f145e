#pragma once
// A device's journal: the changes it made since it last wrote its whole snapshot, beside the snapshot in
// the sync folder, so that publishing one change writes a few hundred bytes instead of the whole store.
//
//   brightwick_<device id>.journal    (not ".json": builds that read only snapshots never take it for one)
//
// One JSON object per line, UTF-8, each line ended by "\n":
//
//   {"journal":"brightwick","version":1,"deviceId":"<id>","base":"<the snapshot's exportedAt>"}
//   {"publishedAt":"2026-01-04T12:00:03.120Z","jobs":[{...},{...}],"deletions":[{...}]}
//   {"publishedAt":"2026-01-04T12:07:41.006Z","clients":[{...}]}
//
// The first line names the device and the snapshot the journal follows ("base" is that snapshot's
// "exportedAt"). Every later line is one publication: the records changed since the one before, each as
// stored (compact), under their collections' names, and the deletions made, as a snapshot carries them.
// A line is appended whole and flushed; a reader takes only lines that end in "\n", so a line still being
// written (or cut short by a crash) is not read, and the writer cuts such a tail off before it appends.
// A peer merges each line as a small snapshot: record by record, the later version wins, so a snapshot
// and its journal give the same store in either order. When the journal has grown past a share of the
// snapshot, the device writes its whole snapshot again and starts a new journal, whose base is the new
// snapshot: builds that read only snapshots then see every change too.

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json/fast_json.h"
#include "core/storage/storage_service.h"

namespace brightwick::syncjournal {

inline const QString kSuffix = QStringLiteral(".journal");
inline constexpr const char* kFormat = "brightwick";
inline constexpr int kVersion = 1;
// The whole snapshot is written again when the journal would grow past this share of it.
inline constexpr std::size_t kRewriteShare = 8; // an eighth

QString fileName(const QString& deviceId);
// Whether a name in the folder is another device's journal: "brightwick_*.journal", not this device's.
bool isOtherJournalName(const QString& name, const QString& ownName);

struct Header {
    std::string deviceId;
    std::string base;
};

// The first line, "\n" included.
std::string headerLine(const Header& header);

// The changes of one publication: records as stored, and deletions.
struct Entry {
    std::string publishedAt;
    std::vector<std::pair<QString, std::vector<std::string>>> records; // collection, stored texts
    std::vector<DeletionRecord> deletions;
    bool empty() const { return records.empty() && deletions.empty(); }
};
// The line of an entry, "\n" included.
std::string entryLine(const Entry& entry);

// A journal as read from the folder.
struct Journal {
    Header header;
    std::vector<json::ScannedDocument> entries; // the complete lines from the offset read from, in order
    std::size_t complete = 0;                   // where the last complete line ends
    int unreadable = 0;                         // lines that are not JSON objects
};
// A line that the journal's reader requires to be signed is not.
class UnsignedLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The header of a journal's bytes; none when the first line is not one.
std::optional<Header> headerOf(std::string_view bytes);
// Reads the header and the complete lines from `from` on (a place where a line begins: 0 for all, or a
// `complete` of an earlier read). Throws json::JsonTextError when the first line is not a journal
// header. With `isSigned`, the header and every line read must pass it (a signature check), or
// UnsignedLineError is thrown.
Journal scanJournal(std::shared_ptr<const json::PaddedBytes> bytes, std::size_t from = 0,
                    const std::function<bool(std::string_view line)>& isSigned = {});

// Appends an entry line to this device's journal in the folder, flushed. The journal must exist and its
// header must be `expected` (the journal of the snapshot in the folder); a torn last line is cut off
// first. False, with nothing written, when the journal is missing or follows another snapshot. Gives the
// journal's size after the append. Throws io::FileIoError when writing fails.
std::optional<std::size_t> append(const QString& path, const Header& expected, const std::string& line);

// The "exportedAt" of a snapshot file this program wrote (read from its first lines), or none.
std::optional<std::string> snapshotExportedAt(const QString& path);

} // namespace brightwick::syncjournal
