#include "services/collection_services.h"

#include <QUuid>

#include <algorithm>

namespace brightwick {

namespace {

// Sorts by a key taken once per record; equal keys keep id order, so the order is repeatable. Times are
// compared as DateTime values: two local times compare by their fields, without a time-zone lookup.
template <typename T, typename Key, typename Less>
void sortByKey(std::vector<RecordPtr<T>>& records, Key key, Less less)
{
    using K = decltype(key(*records.front()));
    if (records.size() < 2)
        return;
    std::vector<std::pair<K, RecordPtr<T>>> keyed;
    keyed.reserve(records.size());
    for (auto& record : records)
        keyed.emplace_back(key(*record), std::move(record));
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        records[i] = std::move(keyed[i].second);
}

template <typename T> void newestFirst(std::vector<RecordPtr<T>>& records)
{
    sortByKey(
        records, [](const T& r) { return r.createdAt; }, std::greater<>());
}

struct DefaultEntry {
    const char* name;
    double basePrice;
    double estimatedHours;
    const char* description;
};

constexpr DefaultEntry kDefaultCatalog[] = {
    {"Regular Clean", 120.0, 2.0,
     "Standard recurring cleaning service \u2014 dusting, vacuuming, mopping, kitchen and bathroom sanitization."},
    {"Deep Clean", 200.0, 4.0,
     "Thorough top-to-bottom cleaning including baseboards, inside appliances, detailed scrubbing of all surfaces."},
    {"Move-In/Out Clean", 250.0, 5.0,
     "Comprehensive cleaning for empty properties \u2014 inside cabinets, closets, appliances, windows, and all "
     "surfaces."},
    {"Window Cleaning", 80.0, 1.5, "Interior and exterior window cleaning, screens, sills, and tracks."},
    {"Post Construction", 300.0, 6.0,
     "Heavy-duty cleaning after renovation or construction \u2014 debris removal, dust elimination, surface "
     "polishing."},
    {"Carpet Cleaning", 150.0, 3.0, "Professional carpet shampooing and stain treatment for all rooms."},
    {"Turnover Clean", 100.0, 1.5, "Quick turnaround cleaning for short-term rental properties between guests."},
};

} // namespace

QString makeRecordNumber(const QString& prefix, const DateTime& now)
{
    const QString millis = QString::number(now.toMSecsSinceEpoch());
    return prefix + QString::number(now.year()) + "-" + millis.mid(7);
}

QString newRecordId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// ---- clients

Client ClientService::create(const QString& firstName, const QString& lastName, const QString& email,
                             const QString& phone, ClientType clientType, const std::optional<QString>& businessName)
{
    const DateTime now = DateTime::now();
    return write(Client{
        .id = newRecordId(),
        .email = email.toLower(),
        .firstName = firstName,
        .lastName = lastName,
        .phone = phone,
        .businessName = businessName,
        .clientType = clientType,
        .status = ClientStatus::lead,
        .createdAt = now,
        .updatedAt = now,
    });
}

Client ClientService::update(const Client& client)
{
    return write(client.copyWith());
}

void ClientService::sortRecords(std::vector<RecordPtr<Client>>& records) const
{
    newestFirst(records);
}

// ---- properties

Property PropertyService::create(const QString& clientId, const QString& name, const QString& address,
                                 const QString& city, const QString& state, const QString& zipCode,
                                 PropertyType propertyType, std::optional<int> squareFeet, std::optional<int> bedrooms,
                                 std::optional<double> bathrooms)
{
    return write(make(clientId, name, address, city, state, zipCode, propertyType, squareFeet, bedrooms, bathrooms));
}

Property PropertyService::make(const QString& clientId, const QString& name, const QString& address,
                               const QString& city, const QString& state, const QString& zipCode,
                               PropertyType propertyType, std::optional<int> squareFeet, std::optional<int> bedrooms,
                               std::optional<double> bathrooms)
{
    const DateTime now = DateTime::now();
    return Property{
        .id = newRecordId(),
        .clientId = clientId,
        .name = name,
        .address = address,
        .city = city,
        .state = state,
        .zipCode = zipCode,
        .propertyType = propertyType,
        .squareFeet = squareFeet,
        .bedrooms = bedrooms,
        .bathrooms = bathrooms,
        .createdAt = now,
        .updatedAt = now,
    };
}

Property PropertyService::update(const Property& property)
{
    Property copy = property;
    copy.updatedAt = DateTime::now();
    return write(copy);
}

void PropertyService::sortRecords(std::vector<RecordPtr<Property>>& records) const
{
    newestFirst(records);
}

// ---- jobs

Job JobService::create(const QString& clientId, const QString& propertyId, ServiceType serviceType,
                       const DateTime& scheduledDate, const QString& scheduledTime, double estimatedHours,
                       const std::optional<QString>& clientNotes)
{
    const DateTime now = DateTime::now();
    return write(Job{
        .id = newRecordId(),
        .jobNumber = makeRecordNumber("JOB-", now),
        .clientId = clientId,
        .propertyId = propertyId,
        .serviceType = serviceType,
        .status = JobStatus::scheduled,
        .scheduledDate = scheduledDate,
        .scheduledTime = scheduledTime,
        .estimatedHours = estimatedHours,
        .clientNotes = clientNotes,
        .createdAt = now,
        .updatedAt = now,
    });
}

Job JobService::updateStatus(const QString& id, JobStatus status)
{
    const auto job = getById(id);
    if (!job)
        throw JobNotFoundError(QString("Job not found: " + id).toStdString());
    JobChanges changes;
    changes.status = status;
    if (status == JobStatus::completed)
        changes.completedAt = DateTime::now();
    return write(job->copyWith(changes));
}

void JobService::sortRecords(std::vector<RecordPtr<Job>>& records) const
{
    sortByKey(
        records, [](const Job& j) { return j.scheduledDate; }, std::less<>());
}

// ---- invoices

Invoice InvoiceService::create(const QString& clientId, const DateTime& dueDate,
                               const std::vector<InvoiceItem>& lineItems, double subtotal, double tax, double total)
{
    const DateTime now = DateTime::now();
    return write(Invoice{
        .id = newRecordId(),
        .invoiceNumber = makeRecordNumber("INV-", now),
        .clientId = clientId,
        .lineItems = lineItems,
        .subtotal = subtotal,
        .tax = tax,
        .total = total,
        .status = InvoiceStatus::draft,
        .dueDate = dueDate,
        .createdAt = now,
        .updatedAt = now,
    });
}

void InvoiceService::sortRecords(std::vector<RecordPtr<Invoice>>& records) const
{
    newestFirst(records);
}

// ---- cleaners

Cleaner CleanerService::create(const QString& firstName, const QString& lastName, const std::optional<QString>& email,
                               const std::optional<QString>& phone, std::optional<double> hourlyRate)
{
    const DateTime now = DateTime::now();
    return write(Cleaner{
        .id = newRecordId(),
        .userId = newRecordId(),
        .firstName = firstName,
        .lastName = lastName,
        .email = email,
        .phone = phone,
        .hourlyRate = hourlyRate,
        .status = CleanerStatus::active,
        .createdAt = now,
        .updatedAt = now,
    });
}

Cleaner CleanerService::update(const Cleaner& cleaner)
{
    return write(cleaner.copyWith());
}

void CleanerService::sortRecords(std::vector<RecordPtr<Cleaner>>& records) const
{
    newestFirst(records);
}

// ---- service catalog

CatalogService ServiceCatalogService::create(const QString& name, const QString& description, double basePrice,
                                             double estimatedHours, int sortOrder)
{
    const DateTime now = DateTime::now();
    return write(CatalogService{
        .id = newRecordId(),
        .name = name,
        .description = description,
        .basePrice = basePrice,
        .estimatedHours = estimatedHours,
        .active = true,
        .sortOrder = sortOrder,
        .createdAt = now,
        .updatedAt = now,
    });
}

void ServiceCatalogService::seedDefaults()
{
    // Any stored entry, readable or not, counts: a catalog is filled only when it is empty.
    if (store().count(collection()) > 0)
        return;
    int sortOrder = 0;
    for (const auto& entry : kDefaultCatalog)
        create(QString::fromUtf8(entry.name), QString::fromUtf8(entry.description), entry.basePrice,
               entry.estimatedHours, sortOrder++);
}

void ServiceCatalogService::sortRecords(std::vector<RecordPtr<CatalogService>>& records) const
{
    sortByKey(
        records, [](const CatalogService& c) { return c.sortOrder; }, std::less<>());
}

} // namespace brightwick
