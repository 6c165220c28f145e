#include "models/cleaner.h"

namespace brightwick {

CleanerAvailability CleanerAvailability::fromJson(const RecordMap& map)
{
    return read(json::Reader(map, "availability"));
}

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
    return w.take();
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
    c.availability = r.objects<CleanerAvailability>("availability", &CleanerAvailability::read);
    c.createdAt = r.dateTime("createdAt");
    c.updatedAt = r.dateTime("updatedAt");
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
    return w.take();
}

Cleaner Cleaner::copyWith(const CleanerChanges& changes) const
{
    Cleaner copy = *this;
    if (changes.firstName)
        copy.firstName = *changes.firstName;
    if (changes.lastName)
        copy.lastName = *changes.lastName;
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

QString Cleaner::fullName() const
{
    return QString(firstName + QLatin1Char(' ') + lastName).trimmed();
}

} // namespace brightwick
