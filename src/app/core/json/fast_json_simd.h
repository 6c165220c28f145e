#pragma once
// The simdjson half of the fast reader (fast_json.h), which calls it only where the processor runs it
// (hasSimdParser). Same contracts as the functions of fast_json.h.

#include <cstdint>
#include <deque>
#include <span>

#include "core/json/fast_json.h"

namespace brightwick::json {

// How a scan files the members of the document's root object, in document order (both scans of
// scanDocument use these, so that they agree): a list of a listed name takes the place of an earlier list
// of that name; any other member goes to `others`, and a listed name with another kind of value drops
// the lists of that name.
void addScannedList(ScannedDocument& doc, ScannedList list);
void addScannedOther(ScannedDocument& doc, const std::string& name, nlohmann::ordered_json value, bool listed);

} // namespace brightwick::json

namespace brightwick::json::simd {

ScannedDocument scan(std::shared_ptr<const PaddedBytes> bytes, const std::vector<std::string>& listNames, int maxDepth,
                     std::string_view part);
nlohmann::ordered_json parsePadded(std::string_view text, int maxDepth);
bool minify(std::string_view text, std::string& out);

// A bracket outside strings in a part of a document: where it lies (from the document's start), and the
// depth of its list or object counted from the part's start (an opening bracket: the depth it opens to;
// a closing one: the depth it closes).
struct Bracket {
    std::uint32_t at;
    std::int32_t depth;
};

// The brackets of document[from, to), a part that begins outside any string.
struct PartBrackets {
    // Every bracket that may lie at most 3 deep in the document (some deeper ones too: what is kept is
    // known only from the part's own depths), in order.
    std::vector<Bracket> kept;
    std::int32_t end = 0;     // the depth after the part
    std::int32_t lowest = 0;  // the lowest depth within it (0 or below)
    std::int32_t highest = 0; // the highest
    // False when the part is not plainly JSON text outside strings at its end: a control character inside
    // a string, the part ending inside a string, or far more brackets kept than a sync document has.
    bool plain = true;
};
PartBrackets findBrackets(std::string_view document, std::size_t from, std::size_t to);

// Scans records whose `text` each holds the whole text of one JSON object lying in a PaddedBytes, as
// scan does a record of a list; unescaped ids go to `owned`, in order. False when a record is not read as
// well as scan would read it in its list.
bool scanRecords(std::span<ScannedRecord> records, std::deque<std::string>& owned);

} // namespace brightwick::json::simd
