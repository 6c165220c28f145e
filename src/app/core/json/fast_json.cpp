// The fast reader: simdjson where the processor runs the build of it in fast_json_simd.cpp, and the
// bounded nlohmann parser elsewhere, with the same results.
#include "core/json/fast_json.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/io/file_io.h"
#include "core/json/fast_json_simd.h"
#include "core/json/parallel_scan.h"
#include "core/json/record_reader.h"
#include "core/threads/work_threads.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace brightwick::json {

using Json = nlohmann::ordered_json;

namespace {

// The four features asked for here are those fast_json_simd.cpp is compiled with. Its code may use
// any of them, so one missing feature must send every call to the bounded parser, or the process
// would stop on an illegal instruction.
bool processorRunsSimd()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    // LZCNT is asked of the processor itself (CPUID 0x80000001, ECX bit 5): compilers name it differently.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid returns 0 when the processor has no such leaf, so ecx counts only after a
    // non-zero result.
    const bool lzcnt = __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) != 0 && (ecx & (1u << 5)) != 0;
    return lzcnt && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("pclmul");
#else
    return true; // elsewhere simdjson is built for what every processor of the architecture has
#endif
}

bool useSimd()
{
    // Initialised once, even when several threads arrive together; later calls only read the
    // answer, so the choice cannot change while the program runs.
    static const bool simd = processorRunsSimd();
    return simd;
}

} // namespace

bool hasSimdParser()
{
    return useSimd();
}

std::shared_ptr<PaddedBytes> PaddedBytes::withSize(std::size_t size)
{
    // The constructor is private, which std::make_shared could not reach.
    return std::shared_ptr<PaddedBytes>(new PaddedBytes(size));
}

std::shared_ptr<PaddedBytes> PaddedBytes::copyOf(std::string_view text)
{
    auto bytes = withSize(text.size());
    if (!text.empty())
        std::memcpy(bytes->data(), text.data(), text.size());
    return bytes;
}

// Only the padding is zeroed here; the first `size` bytes are the caller's to fill. m_size leaves
// the padding out, so view() ends where the text does.
PaddedBytes::PaddedBytes(std::size_t size) : m_data(io::allocateLarge(size + kPadding)), m_size(size)
{
    std::memset(m_data.get() + size, 0, kPadding);
}

void PaddedBytes::shrink(std::size_t size)
{
    // A larger size is ignored. Going from 100 bytes to 60 clears bytes 60 to 123, which still lie
    // within the 164 allocated, so the padding again follows the text directly.
    if (size < m_size) {
        m_size = size;
        std::memset(m_data.get() + size, 0, kPadding);
    }
}

void PaddedBytes::giveBack(std::string_view part) const
{
#ifdef __linux__
    // Only buffers of allocateLarge's own mapping size; a small one is not worth a system call.
    constexpr std::size_t kLarge = std::size_t{4} << 20;
    const char* begin = m_data.get();
    if (m_size < kLarge || part.empty() || part.data() < begin || part.data() + part.size() > begin + m_size)
        return;
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down, so that bytes of neighbouring records on the edge
    // pages survive. With 4096-byte pages, a part from address 5000 to 13000 gives back 8192 to
    // 12288; one from 5000 to 6000 gives 8192 and 4096, and nothing happens.
    const auto from = (reinterpret_cast<std::uintptr_t>(part.data()) + page - 1) / page * page;
    const auto to = reinterpret_cast<std::uintptr_t>(part.data() + part.size()) / page * page;
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED); // advice: failing, nothing is lost
#else
    (void)part;
#endif
}

// The pointer leads into `lists` and holds only while that vector is neither changed nor
// destroyed. Null means that no list of this name was scanned, which differs from a list without
// records.
const ScannedList* ScannedDocument::list(std::string_view name) const
{
    for (const ScannedList& candidate : lists)
        if (candidate.name == name)
            return &candidate;
    return nullptr;
}

ScannedDocument scanDocument(std::shared_ptr<const PaddedBytes> bytes, const std::vector<std::string>& listNames,
                             int maxDepth, std::optional<std::string_view> part, const ScanOptions& options)
{
    const std::string_view text = part.value_or(bytes->view());
    if (useSimd()) {
        if (text.size() >= options.parallelFrom) {
            const unsigned threads = options.threads != 0 ? options.threads : WorkThreads::automaticCount();
            // `bytes` is passed on without a move, because the scan below still needs it when this
            // one returns nothing.
            if (threads >= 2)
                if (std::optional<ScannedDocument> doc = scanInParallel(bytes, listNames, maxDepth, text, threads))
                    return std::move(*doc);
        }
        // The one thread's scan: also where the parallel one gives up, for the error it finds.
        return simd::scan(std::move(bytes), listNames, maxDepth, text);
    }
    Json document = parseBounded(text, maxDepth);
    if (!document.is_object())
        throw JsonTextError("not a JSON object");
    return scanParsed(document, listNames);
}

// Leaves doc.bytes null: the texts and ids point into doc.ownedTexts instead, so the result
// outlives `document`, which scanDocument drops on returning.
ScannedDocument scanParsed(const Json& document, const std::vector<std::string>& listNames)
{
    ScannedDocument doc;
    for (const auto& [name, value] : document.items()) {
        const bool listed = std::find(listNames.begin(), listNames.end(), name) != listNames.end();
        if (!listed || !value.is_array()) {
            doc.others[name] = value;
            continue;
        }
        ScannedList list{name, {}};
        list.records.reserve(value.size());
        for (const Json& element : value) {
            ScannedRecord record;
            if (!element.is_object()) {
                // The element keeps its place in the list, with empty text and id.
                record.idKind = ScannedRecord::Id::notAnObject;
                list.records.push_back(record);
                continue;
            }
            // With the `replace` handler, invalid UTF-8 is written as the replacement character,
            // where the default handler would throw.
            doc.ownedTexts.push_back(element.dump(-1, ' ', false, Json::error_handler_t::replace));
            // The view stays valid as more texts are added, because a deque's push_back does not
            // move its elements; a growing vector would move short strings along with their
            // characters.
            record.text = doc.ownedTexts.back();
            const auto id = element.find("id");
            if (id == element.end() || id->is_null()) {
                record.idKind = ScannedRecord::Id::missing;
            } else if (!id->is_string()) {
                record.idKind = ScannedRecord::Id::other;
            } else {
                doc.ownedTexts.push_back(id->get<std::string>());
                record.id = doc.ownedTexts.back();
                record.idKind = ScannedRecord::Id::text;
            }
            record.time = recordStamp(element);
            list.records.push_back(record);
        }
        doc.lists.push_back(std::move(list));
    }
    return doc;
}

Json parsePaddedText(std::string_view text, int maxDepth)
{
    if (useSimd())
        return simd::parsePadded(text, maxDepth);
    return parseBounded(text, maxDepth);
}

Json parseText(std::string_view text, int maxDepth)
{
    if (!useSimd())
        return parseBounded(text, maxDepth);
    // A buffer of this thread's, with the padding after the text.
    thread_local std::vector<char> padded;
    // The buffer only grows: after a 1000-byte text it holds 1064 bytes, and a 200-byte text
    // reuses it. Bytes 200 to 263 then still hold the earlier text, which is why the padding is
    // cleared on each call.
    if (padded.size() < text.size() + PaddedBytes::kPadding)
        padded.resize(text.size() + PaddedBytes::kPadding);
    if (!text.empty()) // an empty view may have no data at all
        std::memcpy(padded.data(), text.data(), text.size());
    std::memset(padded.data() + text.size(), 0, PaddedBytes::kPadding);
    return simd::parsePadded(std::string_view(padded.data(), text.size()), maxDepth);
}

// `text` must not be a view into `out`, which is overwritten while `text` is still being read.
bool minifyInto(std::string_view text, std::string& out)
{
    if (useSimd())
        return simd::minify(text, out);
    // Whitespace outside strings dropped, byte by byte.
    out.clear();
    out.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            out += c;
            // A backslash takes the next byte along with it, so in "a\" b" the middle quote does
            // not end the string and the space after it is kept.
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
            out += c;
        } else if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            out += c;
        }
    }
    // Only a string left open is reported here; other syntax errors pass through to whoever parses
    // the result.
    return !inString;
}

} // namespace brightwick::json
