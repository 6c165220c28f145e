/*
 * Checks the demo data against a temporary store: seeding stops when a client exists, clearing and
 * seeding again give a fixed set of linked records, and a time window turns into hours. The large
 * test reads the records back as typed objects and joins them by id. Clients are read first,
 * because the digits of their phone numbers give each a number through which properties and jobs
 * are checked; invoices are then checked through the job they bill. Dates are measured from a
 * moment taken just before seeding.
 */
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "services/collection_services.h"
#include "services/seed_service.h"
#include "support/temp_store.h"

using namespace brightwick;
using test::TempStore;

namespace {

template <typename T> std::vector<T> stored(StorageService& store, const char* collection)
{
    std::vector<T> out;
    for (const RecordMap& map : store.getAll(collection))
        out.push_back(T::fromJson(map));
    return out;
}

// The client's place in the data set, from the last two digits of its phone number.
int numberOf(const Client& client)
{
    // Digits that cannot be read give 0, which the later check that the lowest number is 1 would
    // catch.
    return client.phone.right(2).toInt();
}

} // namespace

// One client is enough to count as data. The refusal has to come before the first write, so the
// other collections and the settings are checked as well as the return value.
TEST(SeedService, SeedWritesNothingWhenAClientExists)
{
    TempStore t;
    SeedService seeder(t.store());
    EXPECT_FALSE(seeder.hasData());
    ClientService(t.store()).create("Ada", "Lovelace", "ada@example.com", "555", ClientType::residential);
    EXPECT_TRUE(seeder.hasData());

    EXPECT_FALSE(seeder.seed());
    EXPECT_EQ(t.store().count("clients"), 1u);
    for (const char* collection : {"properties", "jobs", "invoices"})
        EXPECT_EQ(t.store().count(collection), 0u) << collection;
    EXPECT_TRUE(t.store().getAllSettings().isEmpty());
}

TEST(SeedService, ClearThenSeedGivesTheDemoBusiness)
{
    TempStore t;
    StorageService& store = t.store();
    // An installation in use: every collection holds something, and there are settings.
    SeedService seeder(store);
    // The rest of the test depends on a filled store, so a failure here ends it.
    ASSERT_TRUE(seeder.seed());
    CleanerService(store).create("Mara", "Quinn");
    ServiceCatalogService(store).seedDefaults();
    // A bare record with an id is enough, since the collection only has to hold something for
    // clearAll to remove.
    store.put("notes", "n-1", RecordMap{{"id", "n-1"}});
    store.setSetting("sync_device_id", "device-1");

    seeder.clearAll();
    for (const QString& collection : StorageService::collectionNames())
        if (collection != "service_catalog")
            EXPECT_EQ(store.count(collection), 0u) << collection.toStdString();
    // The default catalog is written again at once: the booking form has services.
    EXPECT_EQ(store.count("service_catalog"), 7u);
    // Clearing removes records, not settings: the device keeps the id it had before.
    EXPECT_EQ(store.getSetting("sync_device_id"), "device-1");

    // Seeded within one day, so that "today" is the day of seeding.
    DateTime before = DateTime::now();
    ASSERT_TRUE(seeder.seed());
    // If midnight passed while seeding, the day differences checked below could be off by one. The
    // store is cleared first because seed() refuses to run while clients exist, and the reference
    // moment is taken again.
    if (DateTime::now().date() != before.date()) {
        seeder.clearAll();
        before = DateTime::now();
        ASSERT_TRUE(seeder.seed());
    }
    EXPECT_EQ(store.count("clients"), 15u);
    EXPECT_EQ(store.count("properties"), 15u);
    EXPECT_EQ(store.count("jobs"), 15u);
    EXPECT_EQ(store.count("invoices"), 5u);
    // The note and the cleaner put in above are gone, and seeding writes none of its own.
    EXPECT_EQ(store.count("notes"), 0u);
    EXPECT_EQ(store.count("cleaners"), 0u);
    EXPECT_EQ(store.count("service_catalog"), 7u);

    // Clients: numbered 01 to 15 by phone, e-mail from the name, three commercial ones with a business.
    std::map<QString, int> clientNumber;
    for (const Client& c : stored<Client>(store, "clients")) {
        const int n = numberOf(c);
        clientNumber[c.id] = n;
        EXPECT_TRUE(QRegularExpression(R"(^\(\d{3}\) \d{3}-\d{4}$)").match(c.phone).hasMatch())
            << c.phone.toStdString();
        // The domain is taken from the record itself, so only the part before the @ is checked:
        // first name, dot, last name, in lower case.
        EXPECT_EQ(c.email, QString(c.firstName + "." + c.lastName + "@").toLower() + c.email.section('@', 1));
        EXPECT_EQ(c.leadSource, "seed");
        EXPECT_TRUE(c.tags.isEmpty());
        EXPECT_EQ(c.businessName.has_value(), n == 4 || n == 8 || n == 12) << n;
        EXPECT_EQ(c.clientType == ClientType::commercial, n == 4 || n == 8 || n == 12) << n;
    }
    ASSERT_EQ(clientNumber.size(), 15u);
    std::set<int> numbers;
    for (const auto& [id, n] : clientNumber)
        numbers.insert(n);
    // Fifteen different numbers with 1 as the lowest and 15 as the highest can only be 1 to 15,
    // each once.
    EXPECT_EQ(numbers.size(), 15u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 15);

    // Properties: property n belongs to client n, with the table's sizes.
    std::map<QString, int> propertyNumber;
    std::map<int, Property> propertyOf;
    for (const Property& p : stored<Property>(store, "properties")) {
        // Checked before the map is indexed, since operator[] would add an unknown client under
        // the number 0 and hide the broken link.
        ASSERT_TRUE(clientNumber.count(p.clientId));
        propertyNumber[p.id] = clientNumber[p.clientId];
        propertyOf[clientNumber[p.clientId]] = p;
    }
    // The map is keyed by client number, so fifteen entries from fifteen properties mean one
    // property for each client. It also makes the lookups by number below find real records and
    // not default ones.
    ASSERT_EQ(propertyOf.size(), 15u);
    EXPECT_EQ(propertyOf[1].squareFeet, 2200);
    EXPECT_EQ(propertyOf[1].bathrooms, 2.5);
    EXPECT_EQ(propertyOf[4].propertyType, PropertyType::office);
    // Rooms that do not apply are left unset and not stored as 0.
    EXPECT_FALSE(propertyOf[4].bedrooms.has_value());
    EXPECT_FALSE(propertyOf[8].bathrooms.has_value());
    EXPECT_EQ(propertyOf[9].bathrooms, 1.5);
    EXPECT_EQ(propertyOf[12].propertyType, PropertyType::restaurant);
    for (int n : {6, 10, 14})
        EXPECT_TRUE(propertyOf[n].name.endsWith("STR")) << n;
    for (const auto& [n, p] : propertyOf) {
        EXPECT_EQ(p.state, propertyOf[1].state);
        EXPECT_TRUE(QRegularExpression("^\\d{5}$").match(p.zipCode).hasMatch());
    }
    // The business address is put together from the first client's property, as city, comma, state
    // and zip code.
    EXPECT_EQ(store.getSetting("businessAddress"),
              QString(propertyOf[1].city + ", " + propertyOf[1].state + " " + propertyOf[1].zipCode));

    // Jobs: a fortnight around today, each at its own client's property, numbered from the microsecond clock.
    const std::vector<Job> jobs = stored<Job>(store, "jobs");
    const QDate today = before.date();
    int tomorrow = 0;
    int completedLastWeek = 0;
    // A multiset compares the hours whatever order the store returns the jobs in, and still counts
    // repeated values.
    std::multiset<double> hours;
    for (const Job& j : jobs) {
        // Both ids lead to a client number, so a job at another client's property shows as two
        // different numbers.
        EXPECT_EQ(propertyNumber[j.propertyId], clientNumber[j.clientId]);
        EXPECT_TRUE(QRegularExpression("^JOB-\\d{4}-\\d{9}$").match(j.jobNumber).hasMatch())
            << j.jobNumber.toStdString();
        EXPECT_TRUE(j.jobNumber.startsWith(QString("JOB-" + QString::number(j.scheduledDate.year()))));
        // The time of day of the moment of seeding, on every date.
        EXPECT_EQ(j.scheduledDate.toText().mid(10), jobs.front().scheduledDate.toText().mid(10));
        // Negative for days before the seeding and positive for days after it. Completed jobs lie
        // three to seven days back, the others one to six days ahead, and none falls on the day
        // itself.
        const auto days = today.daysTo(j.scheduledDate.date());
        tomorrow += days == 1;
        if (j.status == JobStatus::completed) {
            EXPECT_TRUE(days >= -7 && days <= -3) << days;
            EXPECT_EQ(j.completedAt, j.scheduledDate);
            ++completedLastWeek;
        } else {
            EXPECT_TRUE(days >= 1 && days <= 6) << days;
            EXPECT_FALSE(j.completedAt.has_value());
        }
        EXPECT_TRUE(j.assignedCleanerIds.isEmpty());
        EXPECT_TRUE(j.checklist.empty());
        hours.insert(j.estimatedHours);
    }
    EXPECT_EQ(tomorrow, 2);
    EXPECT_EQ(completedLastWeek, 5);
    // The fifteen values are 1.5 once, 2 nine times, 3 three times and 4 twice.
    EXPECT_EQ(hours,
              (std::multiset<double>{2.0, 3.0, 1.5, 3.0, 4.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 3.0, 4.0}));

    // Invoices: two paid and past due, two sent, one draft, each for a completed job of its client.
    std::map<QString, Job> jobById;
    for (const Job& j : jobs)
        jobById[j.id] = j;
    double sentTotal = 0.0;
    int paidPastDue = 0;
    for (const Invoice& inv : stored<Invoice>(store, "invoices")) {
        // The optional is tested before it is dereferenced, and the job is looked up before the
        // map is indexed, so an invoice without a known job ends the test here.
        ASSERT_TRUE(inv.jobId && jobById.count(*inv.jobId));
        const Job& billed = jobById[*inv.jobId];
        EXPECT_EQ(billed.status, JobStatus::completed);
        EXPECT_EQ(inv.clientId, billed.clientId);
        EXPECT_TRUE(QRegularExpression("^INV-\\d{4}-\\d{9}$").match(inv.invoiceNumber).hasMatch());
        // Tax is 5.5 percent of the subtotal and is added on top: a subtotal of 200 gives 11 of
        // tax and a total of 211.
        EXPECT_DOUBLE_EQ(inv.tax, inv.subtotal * 0.055);
        EXPECT_DOUBLE_EQ(inv.total, inv.subtotal + inv.tax);
        ASSERT_EQ(inv.lineItems.size(), 1u);
        EXPECT_EQ(inv.lineItems[0].description, "Cleaning service");
        EXPECT_EQ(inv.lineItems[0].unitPrice, inv.subtotal);
        EXPECT_FALSE(inv.sentAt.has_value());
        if (inv.status == InvoiceStatus::paid) {
            // The status and the due date go together: paid invoices were due before the seeding,
            // while sent and draft ones fall due after it.
            EXPECT_LT(inv.dueDate, before);
            ++paidPastDue;
            ASSERT_EQ(inv.payments.size(), 1u);
            // The single payment covers the total including tax, which is why nothing remains due.
            EXPECT_EQ(inv.payments[0].amount, inv.total);
            EXPECT_EQ(inv.payments[0].paymentMethod, PaymentMethod::check);
            EXPECT_EQ(inv.payments[0].createdBy, "system");
            EXPECT_EQ(inv.payments[0].invoiceId, inv.id);
            EXPECT_EQ(inv.amountDue(), 0.0);
            EXPECT_TRUE(inv.paidAt.has_value());
        } else {
            EXPECT_GT(inv.dueDate, before);
            EXPECT_TRUE(inv.payments.empty());
            EXPECT_FALSE(inv.paidAt.has_value());
        }
        if (inv.status == InvoiceStatus::sent)
            sentTotal += inv.total;
    }
    EXPECT_EQ(paidPastDue, 2);
    // The subtotals of the sent invoices add up to 550, and 5.5 percent of that is 30.25.
    EXPECT_EQ(sentTotal, 580.25);

    // The business settings, written last.
    EXPECT_EQ(store.getSetting("taxRate"), "0.055");
    EXPECT_TRUE(store.getSetting("businessName").has_value());
    EXPECT_TRUE(store.getSetting("businessPhone")->endsWith("0100"));
    // The first ten characters of a number such as "(ddd) ddd-" are the area code and exchange, so
    // the business shares them with the clients.
    EXPECT_EQ(store.getSetting("businessPhone")->left(10), stored<Client>(store, "clients").front().phone.left(10));
    EXPECT_TRUE(store.getSetting("businessEmail")->startsWith("info@"));
}

// A window is read as two clock times joined by a hyphen, and the hours are their difference: 9:15
// to 9:45 gives 0.5. Whatever does not fit that form, such as a single time, missing minutes, an
// empty side or AM and PM, falls back to 2 hours.
TEST(SeedService, HoursFromTimeWindow)
{
    const std::pair<const char*, double> cases[] = {
        {"10:00-11:30", 1.5},
        {"18:00-21:00", 3.0},
        {"09:00-13:00", 4.0},
        {"9:15-9:45", 0.5},
        {"10:00", 2.0},
        {"", 2.0},
        {"10-12", 2.0},
        {"ten:00-11:00", 2.0},
        {"10:00-", 2.0},
        {"-11:00", 2.0},
        {"9:00 AM-11:00 AM", 2.0},
    };
    for (const auto& [window, hours] : cases)
        EXPECT_DOUBLE_EQ(SeedService::hoursFromTime(window), hours) << window;
}
