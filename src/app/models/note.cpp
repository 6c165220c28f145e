/*
 * Reads and writes notes, sorting the keys of a stored map into the five fields and the extra
 * keys, which are carried along untouched.
 */
#include "models/note.h"

#include <array>
#include <string_view>

namespace brightwick {

namespace {

// Must list exactly the keys that fromJson reads into fields; one left out would also be kept in
// extra.
constexpr std::array<std::string_view, 5> kOwnKeys{"id", "clientId", "text", "createdAt", "updatedAt"};

bool isOwnKey(std::string_view key)
{
    for (const std::string_view own : kOwnKeys)
        if (own == key)
            return true;
    return false;
}

} // namespace

Note Note::fromJson(const RecordMap& map)
{
    const json::Reader r(map, "notes");
    Note note;
    note.id = r.text("id");
    note.clientId = r.text("clientId");
    note.text = r.text("text");
    note.createdAt = r.dateTime("createdAt");
    note.updatedAt = r.dateTime("updatedAt");
    for (const auto& [key, value] : map.items())
        if (!isOwnKey(key))
            note.extra[key] = value;
    return note;
}

RecordMap Note::toJson() const
{
    json::Writer w(kOwnKeys.size() + extra.size());
    w.text("id", id)
        .text("clientId", clientId)
        .text("text", text)
        .dateTime("createdAt", createdAt)
        .dateTime("updatedAt", updatedAt);
    RecordMap map = w.take();
    // The extra member is public and may have been set to something other than an object, which
    // has no keys to copy.
    if (extra.is_object())
        for (const auto& [key, value] : extra.items())
            if (!isOwnKey(key))
                map[key] = value;
    return map;
}

} // namespace brightwick
