#pragma once
// One entry of the service catalog: a service the business offers, with a base price and an estimate
// of hours. The booking screen offers the active entries.

#include <QString>
#include <QStringList>

#include "core/json/record_reader.h"
#include "core/time/date_time.h"
#include "models/enums.h"

namespace brightwick {

struct CatalogService {
    QString id{};
    QString name{};
    QString description{};
    double basePrice = 0.0; // in the business's currency
    double estimatedHours = 0.0;
    bool active = true; // offered for booking
    int sortOrder = 0;  // position in the catalog
    DateTime createdAt{};
    DateTime updatedAt{};
    // The tasks a new job of this service starts its checklist with, in order ("defaultChecklist", after
    // "updatedAt"; the key is written only when there are tasks, so an entry without them is stored as
    // before).
    QStringList defaultChecklist{};

    // Throws RecordFormatError.
    static CatalogService fromJson(const RecordMap& map);
    RecordMap toJson() const;

    friend bool operator==(const CatalogService&, const CatalogService&) = default;
};

// The service type a catalog entry's name stands for: the first of the words deep, move, window, post,
// construction, carpet, turnover found in the lower-cased name; a standard clean otherwise. Bookings store
// it on their job, and an invoice made from a job finds the job's price by it.
ServiceType serviceTypeForName(const QString& name);

} // namespace brightwick
