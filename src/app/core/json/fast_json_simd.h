#pragma once
// The simdjson half of the fast reader (fast_json.h), which calls it only where the processor runs it
// (hasSimdParser). Same contracts as the functions of fast_json.h.

#include "core/json/fast_json.h"

namespace brightwick::json::simd {

ScannedDocument scan(std::shared_ptr<const PaddedBytes> bytes, const std::vector<std::string>& listNames, int maxDepth,
                     std::string_view part);
nlohmann::ordered_json parsePadded(std::string_view text, int maxDepth);
bool minify(std::string_view text, std::string& out);

} // namespace brightwick::json::simd
