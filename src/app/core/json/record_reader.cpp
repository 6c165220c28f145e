#include "core/json/record_reader.h"

#include <cstring>
#include <limits>
#include <memory_resource>
#include <string_view>
#include <unordered_map>

namespace brightwick::json {

QString toQString(const std::string& utf8)
{
    // The explicit size keeps a text that holds a zero byte whole.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Texts that many records repeat (the ids one record uses to name another, list elements, short values
// such as time slots, a line's description or a checklist's task as the service catalog gives them) are
// read once per thread and shared: a QString is implicitly shared, so ten years of jobs naming the same
// client, property and cleaners hold one copy of each id instead of one per job. Short lists of such
// texts (a job's cleaners, a client's tags) are shared whole the same way.
//
// A pool is bounded; past its size texts are read as they come. Its own entries (the looked-up bytes
// and the table's nodes) lie in a few large blocks of its own rather than among the records it helps to
// make, so that when the pool goes (its scope ends, or its thread) they go back whole instead of leaving
// holes between the records.
class SharedTexts::Pool {
public:
    explicit Pool(std::size_t maxTexts) : m_maxTexts(maxTexts) {}

    QString take(std::string_view utf8)
    {
        if (const auto found = m_texts.find(utf8); found != m_texts.end())
            return found->second;
        QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        if (m_texts.size() < m_maxTexts)
            m_texts.emplace(copy(utf8), text);
        return text;
    }

    // The list of the texts of a JSON array, shared whole when it is short and all of it is text.
    QStringList takeList(const RecordMap::array_t& elements)
    {
        QStringList out;
        if (elements.empty())
            return out;
        if (elements.size() > kMaxListSize) {
            out.reserve(static_cast<qsizetype>(elements.size()));
            for (const RecordMap& element : elements)
                if (element.is_string())
                    out.append(take(element.get_ref<const std::string&>()));
            return out;
        }
        // The key: each element's length and bytes, so that no two lists share one.
        m_listKey.clear();
        for (const RecordMap& element : elements) {
            if (!element.is_string()) {
                m_listKey.push_back('\xff'); // not text: skipped, but the list is not shared
                continue;
            }
            const std::string& text = element.get_ref<const std::string&>();
            const auto size = static_cast<std::uint32_t>(text.size());
            m_listKey.append(reinterpret_cast<const char*>(&size), sizeof size);
            m_listKey += text;
        }
        if (const auto found = m_lists.find(m_listKey); found != m_lists.end())
            return found->second;
        out.reserve(static_cast<qsizetype>(elements.size()));
        for (const RecordMap& element : elements)
            if (element.is_string())
                out.append(take(element.get_ref<const std::string&>()));
        if (m_lists.size() < m_maxTexts)
            m_lists.emplace(copy(m_listKey), out);
        return out;
    }

private:
    static constexpr std::size_t kMaxListSize = 8;

    std::string_view copy(std::string_view bytes)
    {
        char* at = static_cast<char*>(m_arena.allocate(bytes.size() == 0 ? 1 : bytes.size(), 1));
        std::memcpy(at, bytes.data(), bytes.size());
        return {at, bytes.size()};
    }

    template <typename Value>
    using Table = std::pmr::unordered_map<std::string_view, Value, std::hash<std::string_view>>;

    std::pmr::monotonic_buffer_resource m_arena{std::size_t{1} << 16};
    Table<QString> m_texts{&m_arena};
    Table<QStringList> m_lists{&m_arena};
    std::size_t m_maxTexts;
    std::string m_listKey;
};

namespace {

thread_local SharedTexts::Pool* t_scoped = nullptr; // the innermost SharedTexts of this thread

SharedTexts::Pool& pool()
{
    if (t_scoped)
        return *t_scoped;
    thread_local SharedTexts::Pool texts(std::size_t{1} << 18);
    return texts;
}

QString pooled(const std::string& utf8)
{
    return pool().take(utf8);
}

// Whether a key's texts are likely repeated across records: a reference to another record ("clientId"),
// a short value, or a text that usually comes from the service catalog. A record's own "id" is unique
// and is not pooled.
bool repeats(std::string_view key, const std::string& text)
{
    constexpr std::size_t kShort = 12;
    return text.size() <= kShort || (key.size() > 2 && key.substr(key.size() - 2) == "Id") || key == "description" ||
           key == "task";
}

} // namespace

// A scope's pool is as large as the load it serves: a bound only against the absurd.
SharedTexts::SharedTexts() : m_pool(std::make_unique<Pool>(std::size_t{1} << 24)), m_outer(t_scoped)
{
    t_scoped = m_pool.get();
}

SharedTexts::~SharedTexts()
{
    t_scoped = m_outer;
}

std::string toStd(const QString& text)
{
    return text.toStdString();
}

const char* kindName(const RecordMap& value)
{
    switch (value.type()) {
    case RecordMap::value_t::null:
        return "null";
    case RecordMap::value_t::boolean:
        return "boolean";
    case RecordMap::value_t::number_integer:
    case RecordMap::value_t::number_unsigned:
    case RecordMap::value_t::number_float:
        return "number";
    case RecordMap::value_t::string:
        return "text";
    case RecordMap::value_t::array:
        return "array";
    case RecordMap::value_t::object:
        return "object";
    default:
        return "binary";
    }
}

std::optional<DateTime> recordStamp(const RecordMap& record)
{
    if (!record.is_object())
        return std::nullopt;
    // Only a missing or null "updatedAt" gives way to "createdAt"; one of another kind, or one
    // that does not parse, yields no time. scanRecord in fast_json_simd.cpp makes the same choice,
    // and the two must stay in step.
    auto value = record.find("updatedAt");
    if (value == record.end() || value->is_null())
        value = record.find("createdAt");
    if (value == record.end() || !value->is_string())
        return std::nullopt;
    return DateTime::parse(std::string_view(value->get_ref<const std::string&>()));
}

// Keeps a pointer into the map, so the map must outlive the reader and stay unchanged meanwhile.
Reader::Reader(const RecordMap& map, const char* context) : m_context(context)
{
    if (!map.is_object())
        throw RecordFormatError(std::string(context) + ": expected object, found " + kindName(map));
    m_object = &map.get_ref<const RecordMap::object_t&>();
}

// The parent is kept by address for error texts and must outlive this reader. The members where()
// uses are set before the body runs, since the check there may already need them.
Reader::Reader(const RecordMap& element, const Reader& parent, const char* key, std::size_t index)
    : m_context(parent.m_context), m_parent(&parent), m_parentKey(key), m_index(index)
{
    if (!element.is_object())
        throw RecordFormatError(where() + ": expected object, found " + kindName(element));
    m_object = &element.get_ref<const RecordMap::object_t&>();
}

// With context "job", key "parts" and index 2 this gives job "parts"[2], to which fail adds the
// key at fault.
std::string Reader::where() const
{
    if (!m_parent)
        return m_context;
    return m_parent->where() + " \"" + m_parentKey + "\"[" + std::to_string(m_index) + "]";
}

void Reader::fail(const char* key, std::string_view problem) const
{
    throw RecordFormatError(where() + " \"" + key + "\": " + std::string(problem));
}

void Reader::failKind(const char* key, const char* expected, const RecordMap& found) const
{
    fail(key, std::string("expected ") + expected + ", found " + kindName(found));
}

// Remembers the place after the last match, so keys asked for in stored order cost one comparison
// each. With keys a, b, c and the hint at 1, asking for c misses at b, scans from the start and
// sets the hint to 3. A key not found leaves the hint alone, so an absent optional key does not
// spoil the next look-up. As this const method moves the hint, one Reader must not be used by two
// threads at once.
const RecordMap* Reader::find(std::string_view key) const
{
    // ordered_map is a vector of key-value pairs; index it as one.
    const auto& items = static_cast<const std::vector<RecordMap::object_t::value_type>&>(*m_object);
    const std::size_t size = items.size();
    if (m_hint < size && items[m_hint].first == key)
        return &items[m_hint++].second;
    for (std::size_t i = 0; i < size; ++i) {
        if (items[i].first == key) {
            m_hint = i + 1;
            return &items[i].second;
        }
    }
    return nullptr;
}

// A null counts as present here; the kind check in the calling getter then refuses it.
const RecordMap& Reader::present(const char* key) const
{
    const RecordMap* value = find(key);
    if (!value)
        fail(key, "missing");
    return *value;
}

QString Reader::text(const char* key) const
{
    const RecordMap& value = present(key);
    if (!value.is_string())
        failKind(key, "text", value);
    const std::string& text = value.get_ref<const std::string&>();
    const bool ownId = t_scoped && !m_parent && std::string_view(key) == "id";
    return ownId || repeats(key, text) ? pooled(text) : toQString(text);
}

std::optional<QString> Reader::optText(const char* key) const
{
    const RecordMap* value = find(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        failKind(key, "text", *value);
    const std::string& text = value->get_ref<const std::string&>();
    return repeats(key, text) ? pooled(text) : toQString(text);
}

// Null gives the fallback as a missing key does, but an empty text is a value and is returned.
QString Reader::textOr(const char* key, const QString& fallback) const
{
    std::optional<QString> value = optText(key);
    return value ? std::move(*value) : fallback;
}

int Reader::toInteger(const char* key, const RecordMap& value) const
{
    // The unsigned test comes first because is_number_integer is true for unsigned values too, and
    // one beyond the signed 64-bit range would turn negative in the branch below. Both branches
    // check the range before narrowing, so 2147483648 throws whichever way it is stored.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            fail(key, "whole number out of range: " + value.dump());
        return static_cast<int>(n);
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            fail(key, "whole number out of range: " + value.dump());
        return static_cast<int>(n);
    }
    // A real number is refused even when it has no fraction: 5.0 throws rather than reading as 5.
    if (value.is_number_float())
        fail(key, "expected whole number, found real number " + value.dump());
    failKind(key, "whole number", value);
}

int Reader::integer(const char* key) const
{
    return toInteger(key, present(key));
}

std::optional<int> Reader::optInteger(const char* key) const
{
    const RecordMap* value = find(key);
    if (!value || value->is_null())
        return std::nullopt;
    return toInteger(key, *value);
}

int Reader::integerOr(const char* key, int fallback) const
{
    return optInteger(key).value_or(fallback);
}

// Whole numbers pass too, so 3 reads as 3.0.
double Reader::real(const char* key) const
{
    const RecordMap& value = present(key);
    if (!value.is_number())
        failKind(key, "number", value);
    return value.get<double>();
}

std::optional<double> Reader::optReal(const char* key) const
{
    const RecordMap* value = find(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_number())
        failKind(key, "number", *value);
    return value->get<double>();
}

double Reader::realOr(const char* key, double fallback) const
{
    return optReal(key).value_or(fallback);
}

// The number 1 or the text "true" is not taken for a boolean; it throws.
bool Reader::boolOr(const char* key, bool fallback) const
{
    const RecordMap* value = find(key);
    if (!value || value->is_null())
        return fallback;
    if (!value->is_boolean())
        failKind(key, "boolean", *value);
    return value->get<bool>();
}

DateTime Reader::toDateTime(const char* key, const RecordMap& value) const
{
    if (!value.is_string())
        failKind(key, "date-time text", value);
    const std::string& text = value.get_ref<const std::string&>();
    const std::optional<DateTime> parsed = DateTime::parse(std::string_view(text));
    if (!parsed)
        fail(key, "not an ISO 8601 date-time: \"" + text + "\"");
    return *parsed;
}

DateTime Reader::dateTime(const char* key) const
{
    return toDateTime(key, present(key));
}

std::optional<DateTime> Reader::optDateTime(const char* key) const
{
    const RecordMap* value = find(key);
    if (!value || value->is_null())
        return std::nullopt;
    return toDateTime(key, *value);
}

QStringList Reader::textList(const char* key) const
{
    QStringList out;
    const RecordMap* value = find(key);
    if (!value || value->is_null())
        return out;
    if (!value->is_array())
        failKind(key, "array", *value);
    return pool().takeList(value->get_ref<const RecordMap::array_t&>()); // ids of cleaners, tags: repeated
}

// `keys` only reserves room; adding more members than that just makes the vector grow.
Writer::Writer(std::size_t keys) : m_map(RecordMap::object())
{
    m_map.get_ref<RecordMap::object_t&>().reserve(keys);
}

// Adding a key twice would leave both pairs in the object, so callers must keep their keys
// distinct.
Writer& Writer::add(const char* key, RecordMap value)
{
    // Keys are distinct by construction: append without the look-up that operator[] makes.
    m_map.get_ref<RecordMap::object_t&>().emplace_back(key, std::move(value));
    return *this;
}

// An absent value is stored as an explicit null, here and in the other opt methods, and Reader's
// opt getters read that back as absent.
Writer& Writer::optText(const char* key, const std::optional<QString>& value)
{
    return value ? text(key, *value) : add(key, nullptr);
}

Writer& Writer::optInteger(const char* key, const std::optional<int>& value)
{
    return value ? add(key, *value) : add(key, nullptr);
}

Writer& Writer::optReal(const char* key, const std::optional<double>& value)
{
    return value ? add(key, *value) : add(key, nullptr);
}

Writer& Writer::optDateTime(const char* key, const std::optional<DateTime>& value)
{
    return value ? dateTime(key, *value) : add(key, nullptr);
}

Writer& Writer::textList(const char* key, const QStringList& values)
{
    RecordMap array = RecordMap::array();
    // Fills the array's own vector in place. An empty list is written as [], not null.
    auto& items = array.get_ref<RecordMap::array_t&>();
    items.reserve(static_cast<std::size_t>(values.size()));
    for (const QString& value : values)
        items.emplace_back(toStd(value));
    return add(key, std::move(array));
}

} // namespace brightwick::json
