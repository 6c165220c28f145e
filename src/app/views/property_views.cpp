#include "views/property_views.h"

#include <cmath>

namespace brightwick {

QString propertyIconName(PropertyType type)
{
    switch (type) {
    case PropertyType::house:
        return QStringLiteral("house");
    case PropertyType::apartment:
        return QStringLiteral("apartment");
    case PropertyType::condo:
        return QStringLiteral("location_city");
    case PropertyType::townhouse:
        return QStringLiteral("holiday_village");
    case PropertyType::office:
        return QStringLiteral("business");
    case PropertyType::retail:
        return QStringLiteral("storefront");
    case PropertyType::warehouse:
        return QStringLiteral("warehouse");
    case PropertyType::restaurant:
        return QStringLiteral("restaurant");
    case PropertyType::medicalFacility:
        return QStringLiteral("local_hospital");
    case PropertyType::airbnb:
    case PropertyType::vrbo:
        return QStringLiteral("villa");
    }
    return QStringLiteral("house");
}

QString propertyOwnerLine(const Client* owner)
{
    return owner ? QStringLiteral("Client: ") + owner->fullName() : QString();
}

QString propertySizeText(const std::optional<int>& squareFeet)
{
    return squareFeet ? QString::number(*squareFeet) + QStringLiteral(" sqft") : QString();
}

std::optional<int> parseWholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Digits only after an optional sign: toInt alone would also take other forms.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (!(c >= u'0' && c <= u'9') && !(i == 0 && (c == u'+' || c == u'-')))
            return std::nullopt;
    }
    bool ok = false;
    const int value = trimmed.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> parseRealNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace brightwick
