/*
 * Converts a property between its stored JSON map and the struct, and joins its address parts into
 * one line. Both directions use the same eighteen keys, so a new field has to be added to each.
 */
#include "models/property.h"

namespace brightwick {

Property Property::fromJson(const RecordMap& map)
{
    const json::Reader r(map, "properties");
    Property p;
    p.id = r.text("id");
    p.clientId = r.text("clientId");
    p.name = r.text("name");
    p.address = r.text("address");
    p.city = r.text("city");
    // Unlike the other address parts, the state is read as optional: without a value the struct
    // keeps its initial state, and toJson then writes that one out.
    if (std::optional<QString> state = r.optText("state"))
        p.state = std::move(*state);
    p.zipCode = r.text("zipCode");
    p.propertyType = enumFromJson<PropertyType>(r.find("propertyType"));
    p.squareFeet = r.optInteger("squareFeet");
    p.bedrooms = r.optInteger("bedrooms");
    // Read as a real number, unlike the bedrooms, so 2.5 keeps its half.
    p.bathrooms = r.optReal("bathrooms");
    p.accessNotes = r.optText("accessNotes");
    p.cleaningNotes = r.optText("cleaningNotes");
    p.photos = r.textList("photos");
    p.latitude = r.optReal("latitude");
    p.longitude = r.optReal("longitude");
    p.createdAt = r.dateTime("createdAt");
    p.updatedAt = r.dateTime("updatedAt");
    return p;
}

RecordMap Property::toJson() const
{
    json::Writer w(18);
    w.text("id", id)
        .text("clientId", clientId)
        .text("name", name)
        .text("address", address)
        .text("city", city)
        .text("state", state)
        .text("zipCode", zipCode)
        .add("propertyType", enumToJson(propertyType))
        .optInteger("squareFeet", squareFeet)
        .optInteger("bedrooms", bedrooms)
        .optReal("bathrooms", bathrooms)
        .optText("accessNotes", accessNotes)
        .optText("cleaningNotes", cleaningNotes)
        .textList("photos", photos)
        .optReal("latitude", latitude)
        .optReal("longitude", longitude)
        .dateTime("createdAt", createdAt)
        .dateTime("updatedAt", updatedAt);
    return w.take();
}

QString Property::fullAddress() const
{
    // Parts A, B, C and D give "A, B, C D". Empty parts keep their separators, so without a city
    // the result is "A, , C D".
    return address + QLatin1String(", ") + city + QLatin1String(", ") + state + QLatin1Char(' ') + zipCode;
}

} // namespace brightwick
