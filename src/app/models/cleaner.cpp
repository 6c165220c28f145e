/*
 * Maps cleaners and their weekly slots to and from stored JSON maps, and makes edited copies of a
 * cleaner. Keys that the structs have no field for are collected into `extra` on reading and
 * appended after the named keys on writing. The two key lists decide which keys count as named,
 * for reading and writing alike. A copy carries `extra` along, so such keys also survive an edit.
 */
#include "models/cleaner.h"

#include <array>
#include <string_view>

namespace brightwick {

namespace {

// Both lists must name every key that the matching toJson writes. A key missing here would be read
// into `extra` as well, and its old value would then overwrite the edited field on writing. The
// array size has to grow with the list: too small does not compile, too large leaves an empty name
// that matches an empty key.
constexpr std::array<std::string_view, 5> kSlotKeys{"id", "dayOfWeek", "startTime", "endTime", "available"};
constexpr std::array<std::string_view, 11> kCleanerKeys{"id",           "userId",    "firstName",  "lastName",
                                                        "email",        "phone",     "hourlyRate", "status",
                                                        "availability", "createdAt", "updatedAt"};

template <std::size_t N> bool isOwnKey(const std::array<std::string_view, N>& own, std::string_view key)
{
    for (const std::string_view k : own)
        if (k == key)
            return true;
    return false;
}

// The keys of a stored map that the record does not name, in their order.
template <std::size_t N> RecordMap otherKeys(const RecordMap& map, const std::array<std::string_view, N>& own)
{
    RecordMap extra = RecordMap::object();
    if (map.is_object())
        for (const auto& [key, value] : map.items())
            if (!isOwnKey(own, key))
                extra[key] = value;
    return extra;
}

// Own keys are skipped here too, so an `extra` filled by other code cannot replace a field's
// current value.
template <std::size_t N>
void appendOtherKeys(RecordMap& map, const RecordMap& extra, const std::array<std::string_view, N>& own)
{
    if (extra.is_object())
        for (const auto& [key, value] : extra.items())
            if (!isOwnKey(own, key))
                map[key] = value;
}

} // namespace

CleanerAvailability CleanerAvailability::fromJson(const RecordMap& map)
{
    CleanerAvailability slot = read(json::Reader(map, "availability"));
    slot.extra = otherKeys(map, kSlotKeys);
    return slot;
}

// Leaves `extra` empty, since it sees the reader and not the map; both fromJson methods fill it in
// afterwards.
CleanerAvailability CleanerAvailability::read(const json::Reader& r)
{
    CleanerAvailability a;
    a.id = r.text("id");
    a.dayOfWeek = r.integer("dayOfWeek");
    a.startTime = r.text("startTime");
    a.endTime = r.text("endTime");
    a.available = r.boolOr("available", true);
    return a;
}

RecordMap CleanerAvailability::toJson() const
{
    json::Writer w(5);
    w.text("id", id)
        .integer("dayOfWeek", dayOfWeek)
        .text("startTime", startTime)
        .text("endTime", endTime)
        .boolean("available", available);
    RecordMap map = w.take();
    appendOtherKeys(map, extra, kSlotKeys);
    return map;
}

Cleaner Cleaner::fromJson(const RecordMap& map)
{
    const json::Reader r(map, "cleaners");
    Cleaner c;
    c.id = r.text("id");
    c.userId = r.text("userId");
    c.firstName = r.textOr("firstName", QString());
    c.lastName = r.textOr("lastName", QString());
    c.email = r.optText("email");
    c.phone = r.optText("phone");
    c.hourlyRate = r.optReal("hourlyRate");
    c.status = enumFromJson<CleanerStatus>(r.find("status"));
    // The slots are built through read, so their other keys are still missing at this point. The
    // loop below adds them by position, which relies on slot i coming from array element i; its
    // bounds check covers both sequences.
    c.availability = r.objects<CleanerAvailability>("availability", &CleanerAvailability::read);
    c.createdAt = r.dateTime("createdAt");
    c.updatedAt = r.dateTime("updatedAt");
    // Keys of other builds, of the cleaner and of each slot, are kept for writing back.
    if (const RecordMap* slots = r.find("availability"); slots && slots->is_array())
        for (std::size_t i = 0; i < c.availability.size() && i < slots->size(); ++i)
            c.availability[i].extra = otherKeys((*slots)[i], kSlotKeys);
    c.extra = otherKeys(map, kCleanerKeys);
    return c;
}

RecordMap Cleaner::toJson() const
{
    json::Writer w(11);
    w.text("id", id)
        .text("userId", userId)
        .text("firstName", firstName)
        .text("lastName", lastName)
        .optText("email", email)
        .optText("phone", phone)
        .optReal("hourlyRate", hourlyRate)
        .add("status", enumToJson(status))
        .objects("availability", availability)
        .dateTime("createdAt", createdAt)
        .dateTime("updatedAt", updatedAt);
    RecordMap map = w.take();
    appendOtherKeys(map, extra, kCleanerKeys);
    return map;
}

// Starts from a full copy, so the id, user id, availability, creation time and `extra` pass
// through unchanged; CleanerChanges has no way to alter them.
Cleaner Cleaner::copyWith(const CleanerChanges& changes) const
{
    Cleaner copy = *this;
    if (changes.firstName)
        copy.firstName = *changes.firstName;
    if (changes.lastName)
        copy.lastName = *changes.lastName;
    // The optional is assigned whole for the fields that may be absent, while the names and the
    // status are unwrapped because a cleaner always has them.
    if (changes.email)
        copy.email = changes.email;
    else if (changes.clearEmail)
        copy.email.reset();
    if (changes.phone)
        copy.phone = changes.phone;
    else if (changes.clearPhone)
        copy.phone.reset();
    if (changes.hourlyRate)
        copy.hourlyRate = changes.hourlyRate;
    else if (changes.clearHourlyRate)
        copy.hourlyRate.reset();
    if (changes.status)
        copy.status = *changes.status;
    copy.updatedAt = DateTime::now();
    return copy;
}

// Trimming removes the joining space when one name is empty: "Ana" with no last name gives "Ana",
// and two empty names give an empty text.
QString Cleaner::fullName() const
{
    return QString(firstName + QLatin1Char(' ') + lastName).trimmed();
}

} // namespace brightwick
