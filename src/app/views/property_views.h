#pragma once
// What the properties list and the add-property dialog show and read, worked out without widgets.

#include <QString>

#include <optional>

#include "models/models.h"

namespace brightwick {

// The Material Icons name of a property type's icon; airbnb and vrbo share one.
QString propertyIconName(PropertyType type);
// "Client: <full name>", or empty when the owner is missing.
QString propertyOwnerLine(const Client* owner);
// "1500 sqft", or empty when the size is not set.
QString propertySizeText(const std::optional<int>& squareFeet);

// The dialog's numbers: empty text gives nothing; otherwise a decimal whole number with an optional sign,
// white space around it ignored ("1,500" and "2.5" give nothing).
std::optional<int> parseWholeNumber(const QString& text);
// A real number ("2.5"), white space around it ignored; anything else gives nothing.
std::optional<double> parseRealNumber(const QString& text);

} // namespace brightwick
