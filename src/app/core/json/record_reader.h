#pragma once
// Reading and writing record maps: a reader over one JSON object that fetches each key by its kind and
// throws RecordFormatError naming the key and the problem, and a writer that appends keys in order.
//
// Kinds: text is a JSON string; an integer needs a JSON whole number (3, not 3.0); a real reads any number
// and is written as a double, so that 120 is written 120.0; a date-time is an ISO 8601 text. A key that is
// missing reads like null. Lists of text skip elements that are not text, so a damaged element never makes
// the record unreadable or unwritable.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/time/date_time.h"

namespace brightwick {

using RecordMap = nlohmann::ordered_json;

// A record map that cannot be read: the message names the record kind, the key and what was wrong,
// for example: jobs "scheduledDate": expected text, found number.
class RecordFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {

QString toQString(const std::string& utf8);
std::string toStd(const QString& text);
// "null", "boolean", "number", "text", "array" or "object".
const char* kindName(const RecordMap& value);
// A record's time stamp as sync compares records: "updatedAt", else (absent or null) "createdAt", read as
// an ISO 8601 date-time; none when the record is not an object or the text is missing or does not parse.
std::optional<DateTime> recordStamp(const RecordMap& record);

// While one lives on a thread, the records read on that thread share their texts through a pool of its
// own, which goes when it does: for a load of whole collections one after another (the lists at start-up).
// Besides what records repeat, the pool then shares each record's own id, which records read later name (an
// invoice's job is one of the jobs read before it). Without one, a thread shares what its records repeat
// through a pool that lasts as long as the thread. Scopes nest; each belongs to the thread that made it.
class SharedTexts final {
public:
    SharedTexts();
    ~SharedTexts();
    SharedTexts(const SharedTexts&) = delete;
    SharedTexts& operator=(const SharedTexts&) = delete;

    class Pool;

private:
    std::unique_ptr<Pool> m_pool;
    Pool* m_outer = nullptr;
};

class Reader final {
public:
    // Fails unless the value is a JSON object. The context names the record kind ("jobs").
    Reader(const RecordMap& map, const char* context);

    // The value under the key, or nullptr when the key is missing.
    const RecordMap* find(std::string_view key) const;

    QString text(const char* key) const;
    std::optional<QString> optText(const char* key) const;
    QString textOr(const char* key, const QString& fallback) const;

    int integer(const char* key) const;
    std::optional<int> optInteger(const char* key) const;
    int integerOr(const char* key, int fallback) const;

    double real(const char* key) const;
    std::optional<double> optReal(const char* key) const;
    double realOr(const char* key, double fallback) const;

    bool boolOr(const char* key, bool fallback) const;

    DateTime dateTime(const char* key) const;
    std::optional<DateTime> optDateTime(const char* key) const;

    // Missing or null gives an empty list; anything but an array fails; elements that are not text are skipped.
    QStringList textList(const char* key) const;

    // Missing or null gives an empty list; anything but an array fails; each element must be an object and
    // is read by `read(const Reader&)`.
    template <typename T, typename Read> std::vector<T> objects(const char* key, Read&& read) const
    {
        std::vector<T> out;
        const RecordMap* value = find(key);
        if (!value || value->is_null())
            return out;
        if (!value->is_array())
            failKind(key, "array", *value);
        out.reserve(value->size());
        std::size_t index = 0;
        for (const RecordMap& element : *value) {
            const Reader child(element, *this, key, index++);
            out.push_back(read(child));
        }
        return out;
    }

    [[noreturn]] void fail(const char* key, std::string_view problem) const;

private:
    Reader(const RecordMap& element, const Reader& parent, const char* key, std::size_t index);
    [[noreturn]] void failKind(const char* key, const char* expected, const RecordMap& found) const;
    const RecordMap& present(const char* key) const; // fails when missing
    std::string where() const;
    int toInteger(const char* key, const RecordMap& value) const;
    DateTime toDateTime(const char* key, const RecordMap& value) const;

    const RecordMap::object_t* m_object = nullptr;
    const char* m_context = nullptr;
    const Reader* m_parent = nullptr;
    const char* m_parentKey = nullptr;
    std::size_t m_index = 0;
    mutable std::size_t m_hint = 0; // keys usually come in table order: look at the next one first
};

// Builds a record map key by key, in the order of the calls.
class Writer final {
public:
    explicit Writer(std::size_t keys);

    Writer& add(const char* key, RecordMap value);
    Writer& text(const char* key, const QString& value) { return add(key, toStd(value)); }
    Writer& optText(const char* key, const std::optional<QString>& value);
    Writer& integer(const char* key, int value) { return add(key, value); }
    Writer& optInteger(const char* key, const std::optional<int>& value);
    Writer& real(const char* key, double value) { return add(key, value); }
    Writer& optReal(const char* key, const std::optional<double>& value);
    Writer& boolean(const char* key, bool value) { return add(key, value); }
    Writer& dateTime(const char* key, const DateTime& value) { return add(key, value.toIsoString()); }
    Writer& optDateTime(const char* key, const std::optional<DateTime>& value);
    Writer& textList(const char* key, const QStringList& values);
    template <typename T> Writer& objects(const char* key, const std::vector<T>& values)
    {
        RecordMap array = RecordMap::array();
        array.get_ref<RecordMap::array_t&>().reserve(values.size());
        for (const T& value : values)
            array.push_back(value.toJson());
        return add(key, std::move(array));
    }

    RecordMap take() { return std::move(m_map); }

private:
    RecordMap m_map;
};

} // namespace json
} // namespace brightwick
