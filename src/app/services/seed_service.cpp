/*
 * Fills a store that has no clients with a linked set of demo records from fixed tables, and
 * empties it again on request. Seeding builds clients, properties, jobs and invoices in memory in
 * that order, because the later kinds need ids given to the earlier ones, and only then writes
 * them and the business settings. The tables refer to one another by row position, so their order
 * matters. A marker setting stored with the business details lets clearing recognise them as the
 * demo's.
 */
#include "services/seed_service.h"

#include <QStringList>

#include <cmath>
#include <utility>
#include <vector>

#include "core/storage/storage_service.h"
#include "core/time/money.h"
#include "services/collection_services.h"

namespace brightwick {

namespace {

// The demo business: Casco Bay, Maine. Phone numbers are in the 555-01xx block kept for fiction.
const QString kState = QStringLiteral("ME");
// Four digits complete it: 0100 for the business, and 0101 onwards for the clients.
const QString kAreaAndExchange = QStringLiteral("(207) 555-");
const QString kClientMailDomain = QStringLiteral("example.com");
// clearAll() also compares the stored business name with this text, so a changed text no longer
// matches names stored earlier.
const QString kBusinessName = QStringLiteral("Tidewater Cleaning Co.");
const QString kBusinessMailDomain = QStringLiteral("tidewatercleaning.example");

// Plain C strings let the table be constexpr; they become QString when seed() passes them on.
struct ClientRow {
    const char* firstName;
    const char* lastName;
    ClientType type;
    ClientStatus status;
    const char* businessName; // nullptr: none
};

// A row's position is its client number: kProperties follows the same order and kJobs refers to
// it, so inserting a row in the middle shifts both.
constexpr ClientRow kClients[] = {
    {"Sarah", "Whitmore", ClientType::residential, ClientStatus::active, nullptr},
    {"Daniel", "Okafor", ClientType::residential, ClientStatus::active, nullptr},
    {"Priya", "Raman", ClientType::residential, ClientStatus::active, nullptr},
    {"Michael", "Brennan", ClientType::commercial, ClientStatus::active, "Brennan Law Office"},
    {"Laura", "Castellanos", ClientType::residential, ClientStatus::active, nullptr},
    {"Jonah", "Pelletier", ClientType::shortTermRental, ClientStatus::active, nullptr},
    {"Grace", "Lindqvist", ClientType::residential, ClientStatus::quoted, nullptr},
    {"Robert", "Chen", ClientType::commercial, ClientStatus::active, "Chen Family Dental"},
    {"Hannah", "Fogarty", ClientType::residential, ClientStatus::lead, nullptr},
    {"Marcus", "Delacroix", ClientType::shortTermRental, ClientStatus::active, nullptr},
    {"Elena", "Sokolova", ClientType::residential, ClientStatus::active, nullptr},
    {"Vincent", "Marchetti", ClientType::commercial, ClientStatus::contacted, "Marchetti Restaurant Group"},
    {"Deborah", "Kimball", ClientType::residential, ClientStatus::inactive, nullptr},
    {"Owen", "Gallagher", ClientType::shortTermRental, ClientStatus::active, nullptr},
    {"Rachel", "Tremblay", ClientType::residential, ClientStatus::active, nullptr},
};

struct PropertyRow {
    const char* name;
    const char* address;
    const char* city;
    const char* zipCode;
    PropertyType type;
    int squareFeet;
    int bedrooms;     // 0: none
    double bathrooms; // 0: none
};

// Row for row the homes and premises of kClients. seed() uses this table's index on the clients,
// so it must not have more rows than kClients.
constexpr PropertyRow kProperties[] = {
    {"Whitmore House", "14 Alder Lane", "Portland", "04103", PropertyType::house, 2200, 3, 2.5},
    {"Okafor House", "87 Birchwood Road", "South Portland", "04106", PropertyType::house, 1800, 4, 2.0},
    {"Raman Condo", "220 Commercial Street, Unit 4B", "Portland", "04101", PropertyType::condo, 1100, 2, 1.0},
    {"Brennan Law Office", "95 Exchange Street, Suite 210", "Portland", "04101", PropertyType::office, 3500, 0, 0.0},
    {"Castellanos House", "6 Shore Acres Drive", "Cape Elizabeth", "04107", PropertyType::house, 2800, 4, 3.0},
    {"Harbor View Cottage STR", "31 Lighthouse Point Road", "Cape Elizabeth", "04107", PropertyType::airbnb, 950, 2,
     1.0},
    {"Lindqvist Apartment", "402 Brighton Avenue, Apt 3", "Portland", "04102", PropertyType::apartment, 800, 1, 1.0},
    {"Chen Family Dental Office", "1180 Forest Avenue", "Portland", "04103", PropertyType::medicalFacility, 2000, 0,
     0.0},
    {"Fogarty Townhouse", "18 Mill Pond Way", "Falmouth", "04105", PropertyType::townhouse, 1500, 3, 1.5},
    {"Pine Cove Retreat STR", "7 Pine Cove Lane", "Yarmouth", "04096", PropertyType::vrbo, 1200, 3, 2.0},
    {"Sokolova House", "52 Orchard Hill Road", "Scarborough", "04074", PropertyType::house, 2400, 4, 2.5},
    {"Marchetti's Trattoria", "310 Fore Street", "Portland", "04101", PropertyType::restaurant, 2800, 0, 0.0},
    {"Kimball House", "9 Meadowbrook Circle", "Westbrook", "04092", PropertyType::house, 1600, 3, 2.0},
    {"Old Port Loft STR", "44 Wharf Street", "Portland", "04101", PropertyType::airbnb, 800, 2, 1.0},
    {"Tremblay House", "125 Elm Street", "Gorham", "04038", PropertyType::house, 2100, 3, 2.0},
};

// The window is written "HH:MM-HH:MM" on a 24-hour clock, the form hoursFromTime() reads. A
// negative daysFromNow puts the job in the past.
struct JobRow {
    int client; // 1-based; the property of the same number
    ServiceType service;
    int daysFromNow;
    const char* window;
    JobStatus status;
};

// kInvoices refers to these rows by position, so new rows belong at the end. The completed jobs
// are rows 11 to 15.
constexpr JobRow kJobs[] = {
    {1, ServiceType::standardClean, 1, "09:00-11:00", JobStatus::scheduled},
    {2, ServiceType::deepClean, 1, "13:00-16:00", JobStatus::assigned},
    {3, ServiceType::standardClean, 2, "10:00-11:30", JobStatus::scheduled},
    {4, ServiceType::standardClean, 2, "18:00-21:00", JobStatus::scheduled},
    {5, ServiceType::deepClean, 3, "09:00-13:00", JobStatus::scheduled},
    {6, ServiceType::turnoverClean, 3, "14:00-16:00", JobStatus::scheduled},
    {11, ServiceType::standardClean, 4, "09:00-11:00", JobStatus::scheduled},
    {15, ServiceType::standardClean, 5, "10:00-12:00", JobStatus::scheduled},
    {8, ServiceType::standardClean, 5, "18:00-20:00", JobStatus::scheduled},
    {10, ServiceType::turnoverClean, 6, "10:00-12:00", JobStatus::scheduled},
    {1, ServiceType::standardClean, -7, "09:00-11:00", JobStatus::completed},
    {2, ServiceType::standardClean, -6, "13:00-15:00", JobStatus::completed},
    {6, ServiceType::turnoverClean, -5, "14:00-16:00", JobStatus::completed},
    {4, ServiceType::standardClean, -4, "18:00-21:00", JobStatus::completed},
    {11, ServiceType::deepClean, -3, "09:00-13:00", JobStatus::completed},
};

// The subtotal is before tax; invoice() works out the tax and the total.
struct InvoiceRow {
    int job; // 1-based; the invoice bills that job's client
    InvoiceStatus status;
    int dueDaysFromNow;
    double subtotal;
};

// Each row bills a different completed job from kJobs.
constexpr InvoiceRow kInvoices[] = {
    {11, InvoiceStatus::paid, -5, 150.0}, {12, InvoiceStatus::paid, -4, 150.0},  {13, InvoiceStatus::sent, 10, 200.0},
    {14, InvoiceStatus::sent, 15, 350.0}, {15, InvoiceStatus::draft, 25, 300.0},
};

// "JOB-2025-" and the microsecond clock without its first seven digits.
QString demoNumber(const QString& prefix, int year)
{
    // A present-day count has 16 digits, so nine remain: 1750000000123456 gives "000123456". These
    // nine come round again every 1,000 seconds, so the number is a label, while records are
    // linked by id.
    const QString micros = QString::number(DateTime::now().toMicrosecondsSinceEpoch());
    return QString(prefix + QString::number(year) + "-" + micros.mid(7));
}

// Works for any record type with an `id` and a toJson(), and pairs each record's JSON with the key
// it is stored under.
template <typename T> std::vector<std::pair<QString, RecordMap>> recordMaps(const std::vector<T>& records)
{
    std::vector<std::pair<QString, RecordMap>> out;
    out.reserve(records.size());
    for (const T& record : records)
        out.emplace_back(record.id, record.toJson());
    return out;
}

} // namespace

SeedService::SeedService(StorageService& store) : m_store(store) {}

// Looks at clients alone: a store that holds other records but no clients still counts as empty.
bool SeedService::hasData() const
{
    return m_store.count("clients") > 0;
}

// Returns false, with nothing written, when there are clients already, so calling it again does
// not double the demo.
bool SeedService::seed()
{
    if (hasData())
        return false;

    std::vector<Client> clients;
    // Starts at 1 because client() adds it to 100 for the phone number, and 0100 is the business's
    // own.
    int number = 1;
    for (const ClientRow& row : kClients) {
        // A null pointer becomes an absent name rather than an empty one.
        const auto business = row.businessName ? std::optional<QString>(row.businessName) : std::nullopt;
        clients.push_back(client(row.firstName, row.lastName, number++, row.type, row.status, business));
    }

    std::vector<Property> properties;
    for (std::size_t i = 0; i < std::size(kProperties); ++i) {
        const PropertyRow& row = kProperties[i];
        // Zero in the table means the count does not apply, as in an office, so it is stored as
        // absent and not as a count of zero.
        properties.push_back(property(clients[i].id, row.name, row.address, row.city, row.zipCode, row.type,
                                      row.squareFeet, row.bedrooms ? std::optional<int>(row.bedrooms) : std::nullopt,
                                      row.bathrooms > 0 ? std::optional<double>(row.bathrooms) : std::nullopt));
    }

    // Calendar days from now, so the time of day carries over on every date, daylight-saving changes
    // included.
    const DateTime now = DateTime::now();
    std::vector<Job> jobs;
    for (const JobRow& row : kJobs) {
        // One index serves both tables because they pair up row by row. Client 11 is at index 10.
        const auto index = static_cast<std::size_t>(row.client - 1);
        jobs.push_back(job(clients[index].id, properties[index].id, row.service, now.addDays(row.daysFromNow),
                           row.window, row.status));
    }

    std::vector<Invoice> invoices;
    for (const InvoiceRow& row : kInvoices) {
        // The invoice takes its client from the job it bills, so its two links cannot disagree.
        const Job& billed = jobs[static_cast<std::size_t>(row.job - 1)];
        invoices.push_back(
            invoice(billed.clientId, billed.id, row.status, now.addDays(row.dueDaysFromNow), row.subtotal));
    }

    // Nothing is stored until all records are built, so a failure while building leaves the store
    // as it was. Once the clients are in, hasData() is true.
    m_store.putMany("clients", recordMaps(clients));
    m_store.putMany("properties", recordMaps(properties));
    m_store.putMany("jobs", recordMaps(jobs));
    m_store.putMany("invoices", recordMaps(invoices));

    // The business address is the first property's town without its street, here "Portland, ME
    // 04103".
    const Property& first = properties.front();
    // The marker goes in together with the details it describes, for clearAll() to find later.
    m_store.setSettings({
        {"businessName", kBusinessName},
        {"businessPhone", QString(kAreaAndExchange + "0100")},
        {"businessEmail", QString("info@" + kBusinessMailDomain)},
        {"businessAddress", QString(first.city + ", " + kState + " " + first.zipCode)},
        {"taxRate", QStringLiteral("0.055")},
        {kDemoBusinessKey, QStringLiteral("true")},
    });
    return true;
}

// Empties the collections whole, including records the user added and kinds seed() does not write,
// such as notes and cleaners.
void SeedService::clearAll()
{
    // The service catalog is among these, so its defaults can only be written back after this
    // loop.
    for (const char* collection :
         {"clients", "properties", "jobs", "invoices", "notes", "cleaners", "service_catalog", "recurring_jobs"})
        m_store.clear(collection);
    // The booking form needs services: the default catalog again, as start-up writes it.
    ServiceCatalogService(m_store).seedDefaults();
    // The demo's company does not head the next real invoice; a business the user entered stays.
    if (m_store.getSetting(kDemoBusinessKey) == QStringLiteral("true") ||
        m_store.getSetting(QStringLiteral("businessName")) == kBusinessName) {
        // The tax rate is not in this list and stays as it is set.
        for (const char* key : {"businessName", "businessPhone", "businessEmail", "businessAddress"})
            m_store.removeSetting(QString::fromLatin1(key));
    }
    // Removed last because the condition above reads it, and removed in either case, so that
    // business details entered later are not taken for the demo's.
    m_store.removeSetting(kDemoBusinessKey);
}

Client SeedService::client(const QString& firstName, const QString& lastName, int number, ClientType clientType,
                           ClientStatus status, const std::optional<QString>& businessName)
{
    // One reading of the clock for both times, so a new record does not look edited.
    const DateTime now = DateTime::now();
    return Client{
        .id = newRecordId(),
        .email = QString(firstName + "." + lastName + "@" + kClientMailDomain).toLower(),
        .firstName = firstName,
        .lastName = lastName,
        .phone = kAreaAndExchange + QString::number(100 + number).rightJustified(4, '0'),
        .businessName = businessName,
        .clientType = clientType,
        .status = status,
        .leadSource = QStringLiteral("seed"),
        .createdAt = now,
        .updatedAt = now,
    };
}

// Leaves the record to PropertyService::make, adding only the state, which is the same for all
// demo properties.
Property SeedService::property(const QString& clientId, const QString& name, const QString& address,
                               const QString& city, const QString& zipCode, PropertyType propertyType, int squareFeet,
                               std::optional<int> bedrooms, std::optional<double> bathrooms)
{
    return PropertyService::make(clientId, name, address, city, kState, zipCode, propertyType, squareFeet, bedrooms,
                                 bathrooms);
}

// The job number carries the year of the scheduled date, while an invoice number carries the
// current year, so the two can differ around New Year. A completed job counts as finished at its
// scheduled time, which keeps jobs in the past from appearing completed today.
Job SeedService::job(const QString& clientId, const QString& propertyId, ServiceType serviceType,
                     const DateTime& scheduledDate, const QString& window, JobStatus status)
{
    const DateTime now = DateTime::now();
    return Job{
        .id = newRecordId(),
        .jobNumber = demoNumber("JOB-", scheduledDate.year()),
        .clientId = clientId,
        .propertyId = propertyId,
        .serviceType = serviceType,
        .status = status,
        .scheduledDate = scheduledDate,
        .scheduledTime = window,
        .estimatedHours = hoursFromTime(window),
        .completedAt = status == JobStatus::completed ? std::optional<DateTime>(scheduledDate) : std::nullopt,
        .createdAt = now,
        .updatedAt = now,
    };
}

Invoice SeedService::invoice(const QString& clientId, const QString& jobId, InvoiceStatus status,
                             const DateTime& dueDate, double subtotal)
{
    const DateTime now = DateTime::now();
    // Made before the invoice itself, because a payment has to name the invoice it belongs to.
    const QString id = newRecordId();
    const QString itemId = newRecordId();
    const QString number = demoNumber("INV-", now.year());
    // Tax and total are added up in whole cents and only then turned back into amounts, so the
    // total is not thrown off by floating-point sums.
    const std::int64_t taxed = taxCents(toCents(subtotal), kTaxRate);
    const double tax = fromCents(taxed);
    const double total = fromCents(toCents(subtotal) + taxed);
    const bool paid = status == InvoiceStatus::paid;
    std::vector<Payment> payments;
    // A paid invoice gets one payment of the full total, received at the same moment as its
    // "paidAt", so status, payments and dates agree.
    if (paid) {
        payments.push_back(Payment{
            .id = newRecordId(),
            .invoiceId = id,
            .amount = total,
            .paymentMethod = PaymentMethod::check,
            .transactionId = std::nullopt,
            .notes = std::nullopt,
            .receivedAt = now,
            .createdBy = QStringLiteral("system"),
        });
    }
    // The single line item has quantity 1 and the subtotal as its price, so the items add up to
    // the subtotal.
    return Invoice{
        .id = id,
        .invoiceNumber = number,
        .clientId = clientId,
        .jobId = jobId,
        .lineItems = {InvoiceItem{
            .id = itemId,
            .description = QStringLiteral("Cleaning service"),
            .quantity = 1,
            .unitPrice = subtotal,
            .total = subtotal,
            .order = 0,
        }},
        .subtotal = subtotal,
        .tax = tax,
        .total = total,
        .status = status,
        .dueDate = dueDate,
        .paidAt = paid ? std::optional<DateTime>(now) : std::nullopt,
        .payments = std::move(payments),
        .createdAt = now,
        .updatedAt = now,
    };
}

// The length of a window in hours: "10:00-11:30" becomes 600 and 690 minutes, which gives 1.5. A
// window that cannot be read counts as two hours. The end must be later on the same day, since the
// difference does not wrap at midnight.
double SeedService::hoursFromTime(const QString& window)
{
    const QStringList ends = window.split('-');
    if (ends.size() < 2)
        return 2.0;
    int minutes[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const QStringList parts = ends[i].split(':');
        if (parts.size() < 2)
            return 2.0;
        // toInt() returns 0 on failure, so only these flags tell a real "00" from text that is not
        // a number.
        bool hoursOk = false;
        bool minutesOk = false;
        const int h = parts[0].trimmed().toInt(&hoursOk);
        const int m = parts[1].trimmed().toInt(&minutesOk);
        if (!hoursOk || !minutesOk)
            return 2.0;
        minutes[i] = h * 60 + m;
    }
    // Dividing by 60.0 keeps the half hours that whole-number division would drop.
    return (minutes[1] - minutes[0]) / 60.0;
}

} // namespace brightwick
