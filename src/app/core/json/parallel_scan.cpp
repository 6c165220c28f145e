// The scan of a large sync document on several threads (parallel_scan.h), and how both scans file the
// root object's members.
#include "core/json/parallel_scan.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <span>

#include "core/json/fast_json_simd.h"
#include "core/threads/work_threads.h"

namespace brightwick::json {

using Json = nlohmann::ordered_json;

void addScannedList(ScannedDocument& doc, ScannedList list)
{
    doc.others.erase(list.name);
    const auto earlier =
        std::find_if(doc.lists.begin(), doc.lists.end(), [&](const ScannedList& l) { return l.name == list.name; });
    if (earlier != doc.lists.end())
        *earlier = std::move(list);
    else
        doc.lists.push_back(std::move(list));
}

void addScannedOther(ScannedDocument& doc, const std::string& name, Json value, bool listed)
{
    if (listed) // a list name with another kind of value: no list
        doc.lists.erase(
            std::remove_if(doc.lists.begin(), doc.lists.end(), [&](const ScannedList& l) { return l.name == name; }),
            doc.lists.end());
    doc.others[name] = std::move(value);
}

namespace {

constexpr std::int32_t kRecordDepth = 3; // the root object is 1 deep, its lists 2, their records 3
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// The largest text simdjson reads at once (so that the one-thread scan reads it too), whose places a
// bracket's 32 bits hold.
constexpr std::size_t kLargest = 0xFFFFFFFEu;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool endsToken(char c)
{
    return isSpace(c) || c == ',' || c == '}' || c == ']' || c == '{' || c == '[' || c == '"' || c == '\0';
}

// A member of the root object, as the pass over it finds it.
struct Member {
    std::string name;
    bool listed = false;
    std::size_t list = kNone; // its list's index, for a list
    std::string_view raw;     // else its value's text
};

// A list of records: its brackets' places, and where the brackets of its records begin among the
// brackets found (an opening and a closing one for each record, in turn).
struct PendingList {
    ScannedList list;
    std::size_t open = 0;
    std::size_t close = 0;
    std::size_t firstBracket = 0;
};

// Whether text[from, to) is JSON whitespace, with one comma in it when `comma`.
bool separates(std::string_view text, std::size_t from, std::size_t to, bool comma)
{
    while (from < to && isSpace(text[from]))
        ++from;
    if (comma) {
        if (from == to || text[from] != ',')
            return false;
        ++from;
        while (from < to && isSpace(text[from]))
            ++from;
    }
    return from == to;
}

// The pass over the root object: JSON whitespace, the members' names and separators, the other members'
// texts and the lists' places, found between the brackets at most 3 deep (which must be exactly those it
// meets, in order). What lies between a list's records is looked at when the records are read.
struct RootPass {
    RootPass(std::string_view text, const std::vector<simd::Bracket>& brackets,
             const std::vector<std::string>& listNames)
        : text(text), brackets(brackets), listNames(listNames)
    {
    }

    std::string_view text;
    const std::vector<simd::Bracket>& brackets;
    const std::vector<std::string>& listNames;
    std::size_t pos = 0;
    std::size_t next = 0; // the next bracket
    std::vector<Member> members;
    std::vector<PendingList> lists;

    bool at(char c) const { return pos < text.size() && text[pos] == c; }
    void skipSpace()
    {
        while (pos < text.size() && isSpace(text[pos]))
            ++pos;
    }
    // Whether the bracket at `pos`, `depth` deep, is the next one found.
    bool bracketHere(std::int32_t depth)
    {
        if (next == brackets.size() || brackets[next].at != pos || brackets[next].depth != depth)
            return false;
        ++next;
        return true;
    }
    // The end of the string beginning at `pos` (just after its closing quote), or 0.
    std::size_t stringEnd() const
    {
        for (std::size_t i = pos + 1; i < text.size(); ++i) {
            if (text[i] == '\\')
                ++i;
            else if (text[i] == '"')
                return i + 1;
        }
        return 0;
    }
    // Where the list or object opened at `pos`, `depth` deep, closes (the next bracket that deep), or 0.
    std::size_t closing(std::int32_t depth)
    {
        if (!bracketHere(depth))
            return 0;
        while (next < brackets.size() && brackets[next].depth != depth)
            ++next;
        if (next == brackets.size())
            return 0;
        const std::size_t at = brackets[next++].at;
        return text[at] == (text[pos] == '{' ? '}' : ']') ? at : 0;
    }

    bool list(const std::string& name)
    {
        PendingList pending{ScannedList{name, {}}, pos, 0, next + 1};
        pending.close = closing(2);
        // Between the list's brackets, only its records' (a pair for each).
        const std::size_t pairs = next - 1 - pending.firstBracket;
        if (pending.close == 0 || pairs % 2 != 0)
            return false;
        if (pairs == 0 && !separates(text, pending.open + 1, pending.close, false))
            return false;
        pending.list.records.resize(pairs / 2);
        pos = pending.close + 1;
        members.push_back(Member{name, true, lists.size(), {}});
        lists.push_back(std::move(pending));
        return true;
    }

    bool value(const std::string& name, bool listed)
    {
        if (listed && at('['))
            return list(name);
        const std::size_t start = pos;
        if (at('{') || at('[')) {
            const std::size_t close = closing(2);
            if (close == 0)
                return false;
            pos = close + 1;
        } else if (at('"')) {
            pos = stringEnd();
            if (pos == 0)
                return false;
        } else {
            while (pos < text.size() && !endsToken(text[pos]))
                ++pos;
            if (pos == start)
                return false;
        }
        members.push_back(Member{name, listed, kNone, text.substr(start, pos - start)});
        return true;
    }

    bool read()
    {
        skipSpace();
        if (!at('{') || !bracketHere(1))
            return false;
        ++pos;
        skipSpace();
        if (!at('}')) {
            for (;;) {
                if (!at('"'))
                    return false;
                const std::size_t keyEnd = stringEnd();
                if (keyEnd == 0)
                    return false;
                // The name as a JSON text of its own: checked and unescaped as simdjson does valid text.
                const Json key = parseBounded(text.substr(pos, keyEnd - pos));
                if (!key.is_string())
                    return false;
                const std::string& name = key.get_ref<const std::string&>();
                pos = keyEnd;
                skipSpace();
                if (!at(':'))
                    return false;
                ++pos;
                skipSpace();
                const bool listed = std::find(listNames.begin(), listNames.end(), name) != listNames.end();
                if (!value(name, listed))
                    return false;
                skipSpace();
                if (!at(','))
                    break;
                ++pos;
                skipSpace();
            }
        }
        if (!at('}') || !bracketHere(1))
            return false;
        ++pos;
        skipSpace();
        return pos == text.size() && next == brackets.size();
    }
};

// A run of one list's records that one thread reads, with the ids it unescaped.
struct Block {
    std::size_t list = 0;
    std::size_t from = 0;
    std::size_t to = 0;
    std::deque<std::string> owned;
    std::vector<std::size_t> ownedAt; // for each of `owned`, its record's index in the run, or kNone
};

// Which record's id each of a run's unescaped texts is (those are in the records' order). A record may
// have unescaped more than one (a repeated "id"): it keeps the last id it read, which may also lie in
// its text or be no text. False where an unescaped id is not among them.
bool noteOwnedIds(std::span<const ScannedRecord> records, Block& block)
{
    block.ownedAt.assign(block.owned.size(), kNone);
    const std::less_equal<const char*> notAfter;
    std::size_t o = 0;
    for (std::size_t r = 0; r < records.size(); ++r) {
        const ScannedRecord& record = records[r];
        const char* id = record.id.data();
        if (record.idKind != ScannedRecord::Id::text ||
            (notAfter(record.text.data(), id) && notAfter(id, record.text.data() + record.text.size())))
            continue;
        while (o < block.owned.size() && block.owned[o].data() != id)
            ++o;
        if (o == block.owned.size())
            return false;
        block.ownedAt[o++] = r;
    }
    return true;
}

// Notes the texts of a run's records, each an object from its brackets, with JSON whitespace and a comma
// between them and whitespace only after the list's opening bracket and before its closing one.
bool findTexts(std::string_view text, const std::vector<simd::Bracket>& brackets, PendingList& pending,
               std::size_t from, std::size_t to)
{
    std::vector<ScannedRecord>& records = pending.list.records;
    for (std::size_t r = from; r < to; ++r) {
        const simd::Bracket& open = brackets[pending.firstBracket + 2 * r];
        const simd::Bracket& close = brackets[pending.firstBracket + 2 * r + 1];
        if (open.depth != kRecordDepth || close.depth != kRecordDepth || text[open.at] != '{' ||
            text[close.at] != '}') // a list element that is not an object: the one-thread scan notes it
            return false;
        const std::size_t after = r == 0 ? pending.open + 1 : brackets[pending.firstBracket + 2 * r - 1].at + 1;
        if (!separates(text, after, open.at, r != 0))
            return false;
        if (r + 1 == records.size() && !separates(text, close.at + 1, pending.close, false))
            return false;
        records[r].text = text.substr(open.at, close.at + 1 - open.at);
    }
    return true;
}

std::optional<ScannedDocument> scanParts(const std::shared_ptr<const PaddedBytes>& bytes,
                                         const std::vector<std::string>& listNames, int maxDepth, std::string_view text,
                                         unsigned threads, const std::vector<std::size_t>& splitAfter)
{
    // The parts, each beginning just after a newline.
    std::vector<std::size_t> targets = splitAfter;
    if (targets.empty())
        for (unsigned i = 1; i < threads; ++i)
            targets.push_back(text.size() / threads * i);
    std::sort(targets.begin(), targets.end());
    std::vector<std::size_t> starts{0};
    for (const std::size_t target : targets) {
        const std::size_t from = std::max(target, starts.back());
        if (from >= text.size())
            break;
        const void* newline = std::memchr(text.data() + from, '\n', text.size() - from);
        if (newline == nullptr)
            break;
        const std::size_t start = static_cast<std::size_t>(static_cast<const char*>(newline) - text.data()) + 1;
        if (start > starts.back() && start < text.size())
            starts.push_back(start);
    }
    if (starts.size() < 2) // no newline to cut at (a minified text)
        return std::nullopt;
    starts.push_back(text.size());
    const std::size_t parts = starts.size() - 1;

    // Both passes on the same threads; a batch that fails (or throws) ends the scan, and the batches
    // after it do nothing.
    WorkThreads workers(static_cast<unsigned>(std::min<std::size_t>(threads, parts)));
    std::atomic<bool> failed{false};
    std::vector<simd::PartBrackets> found(parts);
    workers.run(parts, [&](std::size_t i) {
        if (failed)
            return;
        found[i] = simd::findBrackets(text, starts[i], starts[i + 1]);
        if (!found[i].plain)
            failed = true;
    });
    if (failed)
        return std::nullopt;

    // The depth at each part's start, and the brackets at most 3 deep in the document.
    std::vector<simd::Bracket> brackets;
    std::size_t kept = 0;
    for (const simd::PartBrackets& part : found)
        kept += part.kept.size();
    brackets.reserve(kept);
    std::int64_t base = 0;
    for (simd::PartBrackets& part : found) {
        if (base + part.lowest < 0 || base + part.highest > maxDepth)
            return std::nullopt;
        for (const simd::Bracket& bracket : part.kept)
            if (base + bracket.depth <= kRecordDepth)
                brackets.push_back({bracket.at, static_cast<std::int32_t>(base + bracket.depth)});
        base += part.end;
        std::vector<simd::Bracket>().swap(part.kept);
    }
    if (base != 0)
        return std::nullopt;

    RootPass pass(text, brackets, listNames);
    if (!pass.read())
        return std::nullopt;

    // The records in runs, which the threads take in turn; this thread reads the other members first.
    std::size_t records = 0;
    for (const PendingList& pending : pass.lists)
        records += pending.list.records.size();
    const std::size_t run = std::clamp<std::size_t>(records / (std::size_t{threads} * 16), 1, 4096);
    std::size_t runs = 0;
    for (const PendingList& pending : pass.lists)
        runs += (pending.list.records.size() + run - 1) / run;
    std::vector<Block> blocks;
    blocks.reserve(runs);
    for (std::size_t l = 0; l < pass.lists.size(); ++l) {
        const std::size_t size = pass.lists[l].list.records.size();
        for (std::size_t from = 0; from < size; from += run)
            blocks.push_back(Block{l, from, std::min(size, from + run), {}, {}});
    }
    // The last batch reads the other members.
    std::vector<Json> values(pass.members.size());
    workers.run(blocks.size() + 1, [&](std::size_t i) {
        if (failed)
            return;
        if (i == blocks.size()) {
            for (std::size_t m = 0; m < pass.members.size() && !failed; ++m)
                if (pass.members[m].list == kNone)
                    values[m] = parseBounded(pass.members[m].raw, maxDepth - 1);
            return;
        }
        Block& block = blocks[i];
        PendingList& pending = pass.lists[block.list];
        const std::span<ScannedRecord> records =
            std::span(pending.list.records).subspan(block.from, block.to - block.from);
        if (!findTexts(text, brackets, pending, block.from, block.to) || !simd::scanRecords(records, block.owned) ||
            !noteOwnedIds(records, block))
            failed = true;
    });
    if (failed)
        return std::nullopt;

    ScannedDocument doc;
    doc.bytes = bytes;
    for (Block& block : blocks) {
        std::vector<ScannedRecord>& records = pass.lists[block.list].list.records;
        for (std::size_t o = 0; o < block.owned.size(); ++o) {
            doc.ownedTexts.push_back(std::move(block.owned[o]));
            if (block.ownedAt[o] != kNone)
                records[block.from + block.ownedAt[o]].id = doc.ownedTexts.back();
        }
    }
    for (std::size_t m = 0; m < pass.members.size(); ++m) {
        Member& member = pass.members[m];
        if (member.list != kNone)
            addScannedList(doc, std::move(pass.lists[member.list].list));
        else
            addScannedOther(doc, member.name, std::move(values[m]), member.listed);
    }
    return doc;
}

} // namespace

std::optional<ScannedDocument> scanInParallel(const std::shared_ptr<const PaddedBytes>& bytes,
                                              const std::vector<std::string>& listNames, int maxDepth,
                                              std::string_view text, unsigned threads,
                                              const std::vector<std::size_t>& splitAfter)
{
    if (!hasSimdParser() || threads < 2 || text.empty() || text.size() > kLargest)
        return std::nullopt;
    try {
        return scanParts(bytes, listNames, maxDepth, text, threads, splitAfter);
    } catch (const std::exception&) { // text the pass refuses, or memory: the one-thread scan
        return std::nullopt;
    }
}

} // namespace brightwick::json
