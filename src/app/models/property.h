#pragma once
// A property: one place that gets cleaned, owned by one client.

#include <QString>
#include <QStringList>

#include <optional>

#include "core/json/record_reader.h"
#include "core/time/date_time.h"
#include "models/enums.h"

namespace brightwick {

struct Property {
    QString id{};
    QString clientId{};
    QString name{};
    QString address{}; // street line
    QString city{};
    QString state = QStringLiteral("ME"); // state code
    QString zipCode{};
    PropertyType propertyType = PropertyType::house;
    std::optional<int> squareFeet{};
    std::optional<int> bedrooms{};
    std::optional<double> bathrooms{};
    std::optional<QString> accessNotes{};
    std::optional<QString> cleaningNotes{};
    QStringList photos{};
    std::optional<double> latitude{};
    std::optional<double> longitude{};
    DateTime createdAt{};
    DateTime updatedAt{};

    // Throws RecordFormatError.
    static Property fromJson(const RecordMap& map);
    RecordMap toJson() const;

    // "address, city, state zip".
    QString fullAddress() const;

    friend bool operator==(const Property&, const Property&) = default;
};

} // namespace brightwick
