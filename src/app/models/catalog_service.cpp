/*
 * Maps a service catalog entry to and from its stored JSON map, and derives a service type from an
 * entry's name. fromJson and toJson must use the same key names, or a value is lost on the next
 * save. The name lookup is independent of both and reads nothing but the text it is given.
 */
#include "models/catalog_service.h"

namespace brightwick {

CatalogService CatalogService::fromJson(const RecordMap& map)
{
    const json::Reader r(map, "service_catalog");
    CatalogService s;
    s.id = r.text("id");
    s.name = r.text("name");
    s.description = r.text("description");
    s.basePrice = r.real("basePrice");
    s.estimatedHours = r.real("estimatedHours");
    // Entries without these two keys count as offered and take position 0.
    s.active = r.boolOr("active", true);
    s.sortOrder = r.integerOr("sortOrder", 0);
    s.defaultChecklist = r.textList("defaultChecklist");
    s.createdAt = r.dateTime("createdAt");
    s.updatedAt = r.dateTime("updatedAt");
    return s;
}

RecordMap CatalogService::toJson() const
{
    json::Writer w(10);
    w.text("id", id)
        .text("name", name)
        .text("description", description)
        .real("basePrice", basePrice)
        .real("estimatedHours", estimatedHours)
        .boolean("active", active)
        .integer("sortOrder", sortOrder)
        .dateTime("createdAt", createdAt)
        .dateTime("updatedAt", updatedAt);
    // Added after the first builds: after the keys every build writes, and only when there are tasks, so an
    // entry without them keeps its bytes.
    if (!defaultChecklist.isEmpty())
        w.textList("defaultChecklist", defaultChecklist);
    return w.take();
}

ServiceType serviceTypeForName(const QString& name)
{
    const QString lower = name.toLower();
    // Order decides when a name holds several words: "Move-out deep clean" gives deepClean,
    // because "deep" is tried before "move". The words match anywhere in the name, so "Windows"
    // finds "window".
    static const std::pair<const char*, ServiceType> kWords[] = {
        {"deep", ServiceType::deepClean},
        {"move", ServiceType::moveInOut},
        {"window", ServiceType::windowCleaning},
        {"post", ServiceType::postConstruction},
        {"construction", ServiceType::postConstruction},
        {"carpet", ServiceType::carpetCleaning},
        {"turnover", ServiceType::turnoverClean},
    };
    for (const auto& [word, type] : kWords)
        if (lower.contains(QLatin1String(word)))
            return type;
    return ServiceType::standardClean;
}

} // namespace brightwick
