#pragma once
// Reading JSON that comes from outside (snapshots, the sync manifest and change log, backups, stored
// record texts) with bounds that hold before anything recurses over the result: nesting deeper than
// kMaxDepth is refused while parsing, so a document of a few hundred thousand nested lists can never
// overflow the stack later when it is copied, compared or written. Numbers that no double holds
// ("1e400") are refused as invalid, as nlohmann does.
//
//   RecordMap doc = json::parseBounded(text);                 // throws JsonTextError
//   std::optional<RecordMap> m = json::tryParseBounded(text); // nothing when refused
//
// For what is written, hasNonFiniteNumber finds a NaN or an infinity, which JSON cannot hold (nlohmann
// would write it as null).

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brightwick::json {

// Lists and objects nest at most this deep (the outermost one is level 1).
inline constexpr int kMaxDepth = 512;

// Text that is not JSON, or JSON nested deeper than the limit; the message says which and where.
class JsonTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

nlohmann::ordered_json parseBounded(std::string_view text, int maxDepth = kMaxDepth);
std::optional<nlohmann::ordered_json> tryParseBounded(std::string_view text, int maxDepth = kMaxDepth);

// Whether a number anywhere inside the value is NaN or infinite.
bool hasNonFiniteNumber(const nlohmann::ordered_json& value);

} // namespace brightwick::json
