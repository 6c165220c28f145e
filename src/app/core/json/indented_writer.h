#pragma once
// Writing JSON the way it is shared: indented by two spaces per level, as nlohmann's dump(2) writes it,
// with invalid UTF-8 replaced rather than thrown on. Snapshots, the sync manifest and backups use it.
//
//   std::string text = json::dumpIndented(manifest);
//   json::appendIndentedObject(out, storedCompactText, 2); // a record inside a list inside an object

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brightwick::json {

std::string dumpIndented(const nlohmann::ordered_json& value);

// Appends the JSON text of one object, re-indented as dump(2) writes it when the object starts at the
// given depth, copying strings and numbers as they are (no decoding). Checks the JSON grammar on the
// way and answers false on any fault or on nesting deeper than kMaxDepth, leaving a part appended; the
// caller cuts `out` back and falls back to decoding the text.
bool appendIndentedObject(std::string& out, std::string_view text, int depth);

} // namespace brightwick::json
