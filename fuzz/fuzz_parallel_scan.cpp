// A sync document scanned on several threads and on one: whatever the bytes, the parallel scan either
// gives up or gives exactly the one-thread scan's result (the same records at the same places, ids,
// times, other members and unescaped ids), and never takes in what the one-thread scan refuses. The
// first byte chooses where the parts begin; the depth limit is small, so that deep texts are common.
#include <cstdint>
#include <limits>

#include "core/json/fast_json.h"
#include "core/json/parallel_scan.h"
#include "fuzz_support.h"

using namespace brightwick;

namespace {

constexpr int kDepth = 10;
const std::vector<std::string> kNames{"clients", "jobs", "invoices"};

bool sameRecord(const json::ScannedDocument& a, const json::ScannedRecord& x, const json::ScannedDocument& b,
                const json::ScannedRecord& y)
{
    const auto owned = [](const json::ScannedDocument& doc, std::string_view id) {
        for (std::size_t i = 0; i < doc.ownedTexts.size(); ++i)
            if (doc.ownedTexts[i].data() == id.data())
                return static_cast<long>(i);
        return -1L;
    };
    return x.text.data() == y.text.data() && x.text.size() == y.text.size() && x.idKind == y.idKind && x.id == y.id &&
           owned(a, x.id) == owned(b, y.id) && (owned(a, x.id) >= 0 || x.id.data() == y.id.data()) && x.time == y.time;
}

bool sameScan(const json::ScannedDocument& a, const json::ScannedDocument& b)
{
    if (a.others.dump() != b.others.dump() || a.ownedTexts != b.ownedTexts || a.lists.size() != b.lists.size())
        return false;
    for (std::size_t l = 0; l < a.lists.size(); ++l) {
        if (a.lists[l].name != b.lists[l].name || a.lists[l].records.size() != b.lists[l].records.size())
            return false;
        for (std::size_t r = 0; r < a.lists[l].records.size(); ++r)
            if (!sameRecord(a, a.lists[l].records[r], b, b.lists[l].records[r]))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || !json::hasSimdParser())
        return 0;
    // The first byte: 0 to 3 cuts at every newline on that many threads (plus 2), else an even cut.
    const unsigned choice = data[0];
    const auto bytes = json::PaddedBytes::copyOf(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const std::string_view text = bytes->view();
    std::vector<std::size_t> cuts;
    if (choice < 4)
        for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
            cuts.push_back(at);
    const unsigned threads = choice < 4 ? 2 + choice : 2 + choice % 7;

    std::optional<json::ScannedDocument> one;
    try {
        one = json::scanDocument(bytes, kNames, kDepth, std::nullopt,
                                 {.parallelFrom = std::numeric_limits<std::size_t>::max(), .threads = 1});
    } catch (const json::JsonTextError&) {
    }
    const std::optional<json::ScannedDocument> many = json::scanInParallel(bytes, kNames, kDepth, text, threads, cuts);
    if (many) {
        fuzz::expect(one.has_value(), "the parallel scan took in a text the one-thread scan refuses");
        fuzz::expect(sameScan(*one, *many), "the parallel scan differs from the one-thread scan");
    }
    return 0;
}
