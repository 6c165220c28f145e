#pragma once
// Scanning a large sync document on several threads, with the very result of the one-thread scan
// (scanDocument calls it for large texts). The text is cut into parts just after raw newlines: a raw
// newline never lies inside a valid JSON string, so each part begins outside strings, and the threads
// find the brackets of their parts at once. From the brackets at most 3 deep (the root object, its
// members' values, the elements of its lists) one pass over the root object finds each record's text,
// and the threads then read the records, each as its own JSON text. Whatever is not plainly a
// well-formed document of that shape (a control character inside a string, a list element that is not an
// object, nesting deeper than the limit, a part ending inside a string, a text without newlines) makes it
// give up, and the one-thread scan gives the result or the error. Both passes run on one WorkThreads (a
// thread that does not start leaves the others its share).

#include <optional>

#include "core/json/fast_json.h"

namespace brightwick::json {

// Nothing when it gives up (and where simdjson does not serve). `splitAfter` says where the parts begin,
// each just after the first newline at or after the offset given (tests); empty: evenly for `threads`.
std::optional<ScannedDocument> scanInParallel(const std::shared_ptr<const PaddedBytes>& bytes,
                                              const std::vector<std::string>& listNames, int maxDepth,
                                              std::string_view text, unsigned threads,
                                              const std::vector<std::size_t>& splitAfter = {});

} // namespace brightwick::json
