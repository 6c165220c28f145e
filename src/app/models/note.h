#pragma once
// A note about a client: dated free text kept in the "notes" collection. Entries of that collection that
// other builds wrote may carry keys of their own; a note keeps them and writes them back unchanged after
// its own keys, so rewriting a note never drops what another build stored in it.

#include <QString>

#include "core/json/record_reader.h"
#include "core/time/date_time.h"

namespace brightwick {

struct Note {
    QString id{};
    QString clientId{};
    QString text{};
    DateTime createdAt{};
    DateTime updatedAt{};
    // The keys of the stored map that are not the five above, in their stored order.
    RecordMap extra = RecordMap::object();

    // Throws RecordFormatError when "id", "clientId", "text", "createdAt" or "updatedAt" is missing or
    // of another kind.
    static Note fromJson(const RecordMap& map);
    // The five keys in the order above, then the kept keys.
    RecordMap toJson() const;

    friend bool operator==(const Note&, const Note&) = default;
};

} // namespace brightwick
