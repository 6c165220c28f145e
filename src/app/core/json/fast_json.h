#pragma once
// Reading large JSON texts from outside quickly: simdjson's on-demand parser, with the bounds of
// bounded_parser.h (nesting at most kMaxDepth levels). Two uses:
//
//   - scanning a sync document (a snapshot, or one entry of a journal): the lists of the seven
//     collections are walked without building them. Of each record only "id" and the time stamp
//     ("updatedAt", else "createdAt") are read, and where its text lies in the document is noted, so a
//     merge can compare it with the stored record and read the rest only of records it takes in. Every
//     other member (the header, the deletions) is read whole.
//   - reading one record's text into a RecordMap: the same value that parseBounded gives, several times
//     faster.
//
//   auto bytes = PaddedBytes::copyOf(text);            // or filled by a file read
//   ScannedDocument doc = scanDocument(bytes);          // throws JsonTextError
//   for (const ScannedRecord& r : doc.list("jobs")->records) ... r.id, r.time, r.text
//   RecordMap record = parseRecordText(r.text);        // throws JsonTextError
//
// The simdjson headers stay inside fast_json.cpp.

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/bounded_parser.h"
#include "core/time/date_time.h"

namespace brightwick::json {

// Bytes with the zeroed room after them that the fast parser reads past the end of its input.
class PaddedBytes final {
public:
    static constexpr std::size_t kPadding = 64;

    // Room for `size` bytes, for the caller to fill through data().
    static std::shared_ptr<PaddedBytes> withSize(std::size_t size);
    static std::shared_ptr<PaddedBytes> copyOf(std::string_view text);

    char* data() { return m_data.get(); }
    const char* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    std::string_view view() const { return {m_data.get(), m_size}; }
    // Keeps only the first `size` bytes (a file that turned out shorter than its size said).
    void shrink(std::size_t size);
    // The bytes of `part` (a view into these bytes) will not be read again: the whole memory pages within
    // it go back to the system, and read as zeros after. A merge gives back each slice's records once it
    // has stored them, so that an import does not hold the whole snapshot and the store's growing copy of
    // it at once. Does nothing for a part that does not lie in these bytes, or for small buffers.
    void giveBack(std::string_view part) const;

private:
    explicit PaddedBytes(std::size_t size);
    std::shared_ptr<char[]> m_data;
    std::size_t m_size;
};

// One element of a collection's list in a scanned document.
struct ScannedRecord {
    enum class Id : unsigned char {
        text,       // "id" is text: `id` holds it
        missing,    // absent or null
        other,      // another kind of value
        notAnObject // the element is not a JSON object
    };
    std::string_view text; // the element's JSON text, as it lies in the document
    std::string_view id;   // into the document, or into the document's store of unescaped ids
    Id idKind = Id::missing;
    // "updatedAt", else (absent or null) "createdAt", when it is text that reads as a date-time; as
    // SnapshotMerger::parseTime reads a record.
    std::optional<DateTime> time;
};

struct ScannedList {
    std::string name;
    std::vector<ScannedRecord> records;
};

// A JSON object whose collection lists were scanned, not built.
struct ScannedDocument {
    std::shared_ptr<const PaddedBytes> bytes; // what the texts and ids point into
    // Every member that is not the list of one of `listNames`, in document order, read whole (a
    // repeated name: the last value, in the place of the first). A listed name whose value is not a list
    // is kept here too.
    nlohmann::ordered_json others = nlohmann::ordered_json::object();
    std::vector<ScannedList> lists;     // in document order; a repeated name keeps its last list
    std::deque<std::string> ownedTexts; // texts and ids that do not lie in `bytes` as they are

    const ScannedList* list(std::string_view name) const;
};

// When a scan runs on several threads: texts of at least `parallelFrom` bytes (with simdjson), on
// `threads` threads (0: one a processor, at most 12; fewer than 2: one thread). The result is the same.
struct ScanOptions {
    std::size_t parallelFrom = std::size_t{8} << 20;
    unsigned threads = 0;
};

// Scans a JSON object whose members named in `listNames` are lists of records: the whole of `bytes`, or
// the part of it given. Throws JsonTextError when the text is not JSON, nests deeper than maxDepth, or
// is not an object ("not a JSON object").
ScannedDocument scanDocument(std::shared_ptr<const PaddedBytes> bytes, const std::vector<std::string>& listNames,
                             int maxDepth = kMaxDepth, std::optional<std::string_view> part = std::nullopt,
                             const ScanOptions& options = {});

// The same for a document already parsed (its records' texts are written compactly).
ScannedDocument scanParsed(const nlohmann::ordered_json& document, const std::vector<std::string>& listNames);

// Whether this processor runs the simdjson build (AVX2 on x86-64); elsewhere the bounded parser serves.
bool hasSimdParser();

// Reads one JSON text into the value parseBounded would give (same numbers, same handling of repeated
// keys). The text must lie in a PaddedBytes, or have PaddedBytes::kPadding readable bytes after it.
nlohmann::ordered_json parsePaddedText(std::string_view text, int maxDepth = kMaxDepth);
// The same for any text (copied into a padded buffer first).
nlohmann::ordered_json parseText(std::string_view text, int maxDepth = kMaxDepth);

// The text without whitespace outside strings (simdjson's minify); `out` is replaced. False when the
// text is not well-formed enough to be minified.
bool minifyInto(std::string_view text, std::string& out);

} // namespace brightwick::json
