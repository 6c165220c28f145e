#pragma once
// How screens name a record that another one refers to, and what they show once that record is gone (a
// sync deleted it): one place for every "Unknown".

#include <QString>

#include "models/models.h"

namespace brightwick {

// The client's full name, or "Unknown" (job, invoice and cleaner rows).
QString clientNameOrUnknown(const Client* client);
// The client's full name, or "Unknown Client" (the dashboard's upcoming jobs, the calendar's day list).
QString clientNameOrUnknownClient(const Client* client);
// The property's name, or "Unknown".
QString propertyNameOrUnknown(const Property* property);
// What a detail page shows in place of a referred record that is gone: "Unknown (deleted)".
QString deletedRecordText();

} // namespace brightwick
