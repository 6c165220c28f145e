#pragma once
// What the properties list and the add-property dialog show and read, worked out without widgets.

#include <QString>

#include <optional>
#include <vector>

#include "models/models.h"
#include "services/record_cache.h"

namespace brightwick {

// The Material Icons name of a property type's icon; airbnb and vrbo share one.
QString propertyIconName(PropertyType type);
// "Client: <full name>", or empty when the owner is missing.
QString propertyOwnerLine(const Client* owner);
// "1500 sqft", or empty when the size is not set.
QString propertySizeText(const std::optional<int>& squareFeet);

// The jobs still to be done (scheduled, assigned, in progress) at a property that are booked for another
// client than `clientId`, in list order; and the question that offers to move them: "2 open jobs at Home
// are still booked for Ada Lovelace. Move them to Bob Stone as well?"
std::vector<RecordPtr<Job>> openJobsAt(const std::vector<RecordPtr<Job>>& jobs, const QString& propertyId,
                                       const QString& clientId);
QString moveJobsQuestion(const Property& moved, int count, const Client* to);

// The dialog's numbers: empty text gives nothing; otherwise a decimal whole number with an optional sign,
// thousands grouped by commas or not, white space around it ignored ("1,500" gives 1500; "2.5" and "1,50"
// give nothing).
std::optional<int> parseWholeNumber(const QString& text);
// A real number ("2.5"), white space around it ignored; anything else gives nothing.
std::optional<double> parseRealNumber(const QString& text);

} // namespace brightwick
