/*
 * Maps a possibly null record pointer to its name or a fixed placeholder, so callers can pass a
 * failed lookup straight in without a null check.
 */
#include "views/record_names.h"

namespace brightwick {

QString clientNameOrUnknown(const Client* client)
{
    return client ? client->fullName() : QStringLiteral("Unknown");
}

QString clientNameOrUnknownClient(const Client* client)
{
    return client ? client->fullName() : QStringLiteral("Unknown Client");
}

QString propertyNameOrUnknown(const Property* property)
{
    return property ? property->name : QStringLiteral("Unknown");
}

QString deletedRecordText()
{
    return QStringLiteral("Unknown (deleted)");
}

} // namespace brightwick
