/*
 * Converts a client between its stored JSON map and the struct, and derives changed copies and
 * display names from it. fromJson and toJson use the same thirteen keys, so a field added to only
 * one of them is lost when a record is read and written back.
 */
#include "models/client.h"

namespace brightwick {

Client Client::fromJson(const RecordMap& map)
{
    const json::Reader r(map, "clients");
    Client c;
    c.id = r.text("id");
    c.userId = r.optText("userId");
    c.email = r.text("email");
    c.firstName = r.text("firstName");
    c.lastName = r.text("lastName");
    c.phone = r.text("phone");
    c.businessName = r.optText("businessName");
    // Text that matches no name becomes residential here and lead for the status; a later toJson
    // then writes that default in place of the unknown text.
    c.clientType = enumFromJson<ClientType>(r.find("clientType"));
    c.status = enumFromJson<ClientStatus>(r.find("status"));
    c.leadSource = r.optText("leadSource");
    c.tags = r.textList("tags");
    c.createdAt = r.dateTime("createdAt");
    c.updatedAt = r.dateTime("updatedAt");
    return c;
}

RecordMap Client::toJson() const
{
    json::Writer w(13);
    w.text("id", id)
        .optText("userId", userId)
        .text("email", email)
        .text("firstName", firstName)
        .text("lastName", lastName)
        .text("phone", phone)
        .optText("businessName", businessName)
        .add("clientType", enumToJson(clientType))
        .add("status", enumToJson(status))
        .optText("leadSource", leadSource)
        .textList("tags", tags)
        .dateTime("createdAt", createdAt)
        .dateTime("updatedAt", updatedAt);
    return w.take();
}

Client Client::copyWith(const ClientChanges& changes) const
{
    // Works on a full copy, so the original keeps its values and its old updatedAt.
    Client copy = *this;
    if (changes.status)
        copy.status = *changes.status;
    copy.updatedAt = DateTime::now();
    return copy;
}

QString Client::fullName() const
{
    return firstName + QLatin1Char(' ') + lastName;
}

QString Client::displayName() const
{
    return businessName ? *businessName : fullName();
}

} // namespace brightwick
