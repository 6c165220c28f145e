/*
 * Builds a made-up business record by record from plain numbers, with nothing random, so the same
 * number gives the same ids and fields in every run. The map functions turn a number into one
 * record, forEach walks them collection by collection as encoded text, and putInto and
 * snapshotText turn that one walk into store contents or a peer's snapshot. Because records can be
 * made again from their number, editedRecord needs no stored copy. PeerSnapshot keeps the snapshot
 * text in memory with the offsets of some jobs' stamps, overwrites those in place and writes the
 * whole file again.
 */
#include "support/ten_years.h"

#include <QFile>

#include <cstdio>
#include <stdexcept>

#include <unistd.h>

#include "core/storage/box.h"
#include "models/models.h"
#include "services/sync_folder.h"

namespace brightwick::bench {

namespace {

// The kind goes into every id, so client 5 and job 5 get different ids, and a record can refer to
// another by kind and number without looking it up.
enum Kind { clientKind = 1, propertyKind, jobKind, invoiceKind, itemKind, paymentKind, cleanerKind };

QString uuid(int kind, int n)
{
    return QString::fromStdString(pseudoUuid(kind, n));
}

// Ten years back from the start of 2026, a day at a time.
DateTime dayOf(int n, int spread)
{
    // The product is taken in 64 bits because n * 3650 leaves int range from about 588,000 on.
    // With a spread of 20,000, record 10,000 falls on day 1825, half way. A scaled-down set keeps
    // the full spread and so fills only the first part of the ten years.
    const int day = static_cast<int>((static_cast<long long>(n) * 3650) / std::max(1, spread));
    return DateTime::fromLocal(2016, 1, 4).addDays(day);
}

const char* const kTasks[] = {"Dust all surfaces",     "Vacuum carpets",   "Mop floors",          "Clean bathrooms",
                              "Wipe kitchen counters", "Empty trash bins", "Clean inside fridge", "Wash windows"};

RecordMap clientMap(int n)
{
    Client c;
    c.id = uuid(clientKind, n);
    c.email = QStringLiteral("client%1@example.com").arg(n);
    c.firstName = QStringLiteral("Client");
    c.lastName = QStringLiteral("Number %1").arg(n);
    c.phone = QStringLiteral("(207) 555-%1").arg(1000 + n % 9000);
    if (n % 4 == 0)
        c.businessName = QStringLiteral("Harbor Views %1 LLC").arg(n);
    c.clientType = static_cast<ClientType>(n % 3);
    c.status = static_cast<ClientStatus>(n % 6);
    c.leadSource = QStringLiteral("referral");
    c.tags = {QStringLiteral("weekly"), QStringLiteral("pets")};
    c.createdAt = dayOf(n, 20'000).addSecs(8 * 3600);
    c.updatedAt = c.createdAt.addDays(30);
    return c.toJson();
}

RecordMap propertyMap(int n, int clients)
{
    Property p;
    p.id = uuid(propertyKind, n);
    // Homes go round the clients, so home n belongs to client n for as long as n is below the
    // number of clients; jobMap relies on this.
    p.clientId = uuid(clientKind, n % std::max(1, clients));
    p.name = QStringLiteral("Home %1").arg(n);
    p.address = QStringLiteral("%1 Elm Street").arg(n);
    p.city = QStringLiteral("Portland");
    p.zipCode = QStringLiteral("04101");
    p.propertyType = static_cast<PropertyType>(n % 5);
    p.squareFeet = 1200 + n % 2000;
    p.bedrooms = 1 + n % 5;
    p.bathrooms = 1.5;
    p.accessNotes = QStringLiteral("Key under the mat, alarm code with the office");
    p.cleaningNotes = QStringLiteral("Use the eco products in the hall closet");
    p.createdAt = dayOf(n, 20'000).addSecs(9 * 3600);
    p.updatedAt = p.createdAt.addDays(10);
    return p.toJson();
}

RecordMap jobMap(int n, int clients)
{
    Job j;
    j.id = uuid(jobKind, n);
    j.jobNumber = QStringLiteral("JOB-%1").arg(100'000'000 + n);
    const int client = n % std::max(1, clients);
    j.clientId = uuid(clientKind, client);
    // The home with the client's own number, which propertyMap gives to that same client, so a
    // job's client and home agree.
    j.propertyId = uuid(propertyKind, client);
    j.serviceType = static_cast<ServiceType>(n % 8);
    j.status = static_cast<JobStatus>(n % 7);
    j.scheduledDate = dayOf(n, TenYears::kJobs);
    j.scheduledTime = QStringLiteral("09:00-11:00");
    j.estimatedHours = 2.5;
    j.assignedCleanerIds = {uuid(cleanerKind, n % 40)};
    if (n % 10 == 0)
        j.checklist.push_back(
            ChecklistItem{.id = uuid(itemKind, n), .task = QString::fromLatin1(kTasks[n % 8]), .order = 0});
    if (n % 10 == 0)
        j.clientNotes = QStringLiteral("Please lock the back door when you leave");
    j.createdAt = j.scheduledDate.addDays(-14);
    // Noon on the scheduled day, so generated jobs carry stamps no later than the end of 2025,
    // before those that PeerSnapshot::changeRecords writes.
    j.updatedAt = j.scheduledDate.addSecs(12 * 3600);
    return j.toJson();
}

RecordMap invoiceMap(int n, int clients, int jobs)
{
    Invoice inv;
    inv.id = uuid(invoiceKind, n);
    inv.invoiceNumber = QStringLiteral("INV-%1").arg(100'000'000 + n);
    inv.clientId = uuid(clientKind, n % std::max(1, clients));
    // Integer arithmetic spreads the invoices over the jobs: invoices 0, 1, 2 and 3 point at jobs
    // 0, 2, 5 and 7. The remainder keeps the number within the jobs that exist.
    inv.jobId = uuid(jobKind, (n * 5 / 2) % std::max(1, jobs));
    const double price = 120.0 + n % 80;
    // Checklist items in jobMap use the same kind with the job's own number, so line items start
    // at 2,000,000 to keep the two ranges of ids apart.
    inv.lineItems.push_back(InvoiceItem{.id = uuid(itemKind, 2'000'000 + n * 2),
                                        .description = QStringLiteral("Standard clean"),
                                        .quantity = 1,
                                        .unitPrice = price,
                                        .total = price,
                                        .order = 0});
    inv.subtotal = price;
    inv.tax = 0.0;
    inv.total = inv.subtotal;
    inv.status = static_cast<InvoiceStatus>(n % 7);
    inv.dueDate = dayOf(n, TenYears::kInvoices).addDays(30);
    inv.createdAt = dayOf(n, TenYears::kInvoices).addSecs(17 * 3600);
    // A paid invoice gets one payment of its full total, received at the moment set as paidAt, so
    // that status, payments and date agree.
    if (inv.status == InvoiceStatus::paid) {
        inv.payments.push_back(Payment{.id = uuid(paymentKind, n),
                                       .invoiceId = inv.id,
                                       .amount = inv.total,
                                       .paymentMethod = static_cast<PaymentMethod>(n % 9),
                                       .receivedAt = inv.createdAt.addDays(12),
                                       .createdBy = QStringLiteral("Office")});
        inv.paidAt = inv.createdAt.addDays(12);
    }
    inv.updatedAt = inv.createdAt.addDays(12);
    return inv.toJson();
}

} // namespace

// The kind fills the third group and the last eight digits are n times an odd number modulo 2^32,
// which differs for each n. Ids therefore cannot collide while kinds stay below 4096, whatever the
// mixing of x yields. Kind 3 with n = 1 has 4003 as its third group and ends in 00009e3779b1.
std::string pseudoUuid(int kind, int n)
{
    // A mix of the two numbers, spread over the digits as a version-4 UUID lays them out.
    std::uint64_t x = (static_cast<std::uint64_t>(kind) << 40) ^ static_cast<std::uint64_t>(n) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    char out[40];
    std::snprintf(out, sizeof out, "%08x-%04x-4%03x-8%03x-%04x%08x", static_cast<unsigned>(x >> 32),
                  static_cast<unsigned>(x >> 16) & 0xFFFF, static_cast<unsigned>(kind) & 0xFFF,
                  static_cast<unsigned>(x) & 0xFFF, static_cast<unsigned>(n >> 16) & 0xFFFF,
                  static_cast<unsigned>(n) * 2654435761u);
    return out;
}

// Fractions are cut off and each count is at least 1, so even a scale of 0 leaves one record per
// collection for the others to refer to.
TenYears::TenYears(double scale)
    : m_clients(std::max(1, static_cast<int>(kClients * scale))),
      m_properties(std::max(1, static_cast<int>(kProperties * scale))),
      m_jobs(std::max(1, static_cast<int>(kJobs * scale))), m_invoices(std::max(1, static_cast<int>(kInvoices * scale)))
{
}

// Records of one collection come in one unbroken run. putInto and snapshotText depend on that:
// they take a change of name as the end of the previous collection. Jobs also come before
// invoices, which PeerSnapshot needs when it searches for a job's id.
void TenYears::forEach(
    const std::function<void(const QString& collection, const QString& id, std::string text)>& visit) const
{
    const auto emit = [&](const QString& collection, RecordMap map) {
        const QString id = QString::fromStdString(map["id"].get<std::string>());
        visit(collection, id, StorageService::encode(map));
    };
    for (int n = 0; n < m_clients; ++n)
        emit(QStringLiteral("clients"), clientMap(n));
    for (int n = 0; n < m_properties; ++n)
        emit(QStringLiteral("properties"), propertyMap(n, m_clients));
    for (int n = 0; n < m_jobs; ++n)
        emit(QStringLiteral("jobs"), jobMap(n, m_clients));
    for (int n = 0; n < m_invoices; ++n)
        emit(QStringLiteral("invoices"), invoiceMap(n, m_clients, m_jobs));
}

void TenYears::putInto(StorageService& store) const
{
    QString current;
    std::vector<std::pair<QString, RecordMap>> batch;
    const auto flush = [&] {
        // The first record also counts as a change of collection, while current is still empty;
        // this check keeps that from putting an empty batch under an empty name.
        if (!batch.empty())
            store.putMany(current, batch);
        batch.clear();
    };
    forEach([&](const QString& collection, const QString& id, std::string text) {
        if (collection != current) {
            flush();
            current = collection;
        }
        batch.emplace_back(id, StorageService::decode(text));
    });
    // No change of name follows the last collection, so its batch is put here.
    flush();
}

std::string TenYears::snapshotText(const std::string& deviceId) const
{
    RecordMap header = RecordMap::object();
    header["deviceId"] = deviceId;
    header["deviceName"] = "Front desk";
    header["exportedAt"] = "2026-01-04T12:00:00.000Z";
    header["version"] = "1.0.8";
    std::string out = "{";
    // Each header entry ends in a comma, since a list always follows.
    for (const auto& [key, value] : header.items())
        out += "\n  " + RecordMap(key).dump() + ": " + value.dump() + ",";
    QString current;
    bool any = false;
    // Does nothing before the first collection. Like the header entries, each closed list leaves a
    // comma behind it.
    const auto close = [&] {
        if (!current.isEmpty())
            out += any ? "\n  ]," : "],";
    };
    forEach([&](const QString& collection, const QString&, std::string text) {
        if (collection != current) {
            close();
            current = collection;
            any = false;
            out += "\n  \"" + collection.toStdString() + "\": [";
        }
        out += any ? ",\n    " : "\n    ";
        any = true;
        // Indented as the snapshot writes records: two spaces per level, records at depth 2.
        const std::string pretty = StorageService::decode(text).dump(2);
        // Line breaks inside strings are escaped in JSON, so each newline met here is one of the
        // layout and the added spaces never alter a value.
        for (const char c : pretty) {
            out += c;
            if (c == '\n')
                out += "    ";
        }
    });
    close();
    for (const char* empty : {"notes", "cleaners", "service_catalog"})
        out += std::string("\n  \"") + empty + "\": [],";
    // Drops the comma after the last empty list, which would make the JSON invalid.
    out.pop_back();
    out += "\n}";
    return out;
}

// Makes record n afresh and replaces only its updatedAt, so the id matches the one forEach gave. A
// name other than the first three yields an invoice, and n is expected to lie within the
// collection.
std::pair<QString, std::string> TenYears::editedRecord(const QString& collection, int n,
                                                       const std::string& updatedAt) const
{
    RecordMap map;
    if (collection == QLatin1String("clients"))
        map = clientMap(n);
    else if (collection == QLatin1String("properties"))
        map = propertyMap(n, m_clients);
    else if (collection == QLatin1String("jobs"))
        map = jobMap(n, m_clients);
    else
        map = invoiceMap(n, m_clients, m_jobs);
    map["updatedAt"] = updatedAt;
    return {QString::fromStdString(map["id"].get<std::string>()), StorageService::encode(map)};
}

PeerSnapshot::PeerSnapshot(const TenYears& data, const QString& path, const std::string& deviceId)
    : m_path(path), m_text(data.snapshotText(deviceId))
{
    write();
    // Picks jobs 0, 2477, 4954 and so on, spread through the list; the data set must be large
    // enough to hold them. The first match of a quoted id is the job itself, as invoices naming it
    // come later in the text.
    for (int n = 0; n < kChanged; ++n) {
        const QString id = data.editedRecord(QStringLiteral("jobs"), n * 2477, "").first;
        const std::size_t at = m_text.find("\"" + id.toStdString() + "\"");
        // The 14 characters skipped are the key with its quotes, the colon, the space and the
        // opening quote, so the offset is that of the year's first digit. The search depends on
        // the spacing that dump(2) gives in snapshotText.
        m_stamps.push_back(m_text.find("\"updatedAt\": \"", at) + 14);
    }
}

// Each round gives a later stamp than the one before, for 5000 rounds until the months wrap. Round
// 45 gives month 2, day 1 + 45 / 20 = 3 and hour 45 % 20 = 5, so 2026-02-03T05:00:00.000.
void PeerSnapshot::changeRecords()
{
    ++m_round;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2026-%02d-%02dT%02d:00:00.000", 2 + m_round / 500 % 10, 1 + m_round / 20 % 25,
                  m_round % 20);
    // The stamp is exactly 23 characters long and replaces as many, so the text keeps its length
    // and the saved offsets stay valid for the next round.
    for (const std::size_t at : m_stamps)
        m_text.replace(at, 23, stamp);
    write();
}

// Replaces the whole file and throws on a failed or short write, so a benchmark does not go on
// with a partial snapshot.
void PeerSnapshot::write() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(m_text.data(), static_cast<qint64>(m_text.size())) != static_cast<qint64>(m_text.size()))
        throw std::runtime_error("cannot write " + m_path.toStdString());
    // Flushed here, so that writing back the 276 MB (the set-up's work, outside the timing) is over before
    // an import is timed, rather than making the import's own flush wait behind it.
    if (!file.flush() || ::fdatasync(file.handle()) != 0)
        throw std::runtime_error("cannot flush " + m_path.toStdString());
}

} // namespace brightwick::bench
