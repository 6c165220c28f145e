/*
 * Checks the services that keep clients, jobs and catalog entries as records in a store: defaults
 * on creation, list order, status changes, seeding and the handling of records that cannot be
 * decoded. Each test works on its own temporary store. Where a service would not write what a test
 * needs, the test changes the store, or the box file under it, directly and then reads through a
 * service.
 */
#include <QRegularExpression>
#include <QUuid>
#include <gtest/gtest.h>

#include "services/collection_services.h"
#include "support/temp_store.h"

using namespace brightwick;
using test::TempStore;

namespace {

DateTime day(int d, int month = 3)
{
    return DateTime::fromLocal(2025, month, d);
}

// Writes a raw text under an id, as sync or an old build might have left it.
void storeRawText(TempStore& t, const QString& collection, const QString& id, const std::string& text)
{
    // The store lets go of its files before the box is opened directly. Going past the store means
    // that the text need not be a record, or even JSON.
    t.close();
    {
        // The inner scope destroys the box before the store is reopened, so the two never have it
        // open together.
        auto box = box::Box::open(t.path().toStdString(), collection.toStdString(), [](const std::string&) {});
        box->put(box::BoxKey::text(id.toStdString()), text);
    }
    t.reopen();
}

} // namespace

TEST(CollectionServices, ClientsAreCreatedWithDefaultsAndListedNewestFirst)
{
    TempStore t;
    ClientService clients(t.store());
    const Client first = clients.create("Ada", "Lovelace", "Ada.L@Example.COM", "555-0100", ClientType::commercial);
    const Client second =
        clients.create("Grace ", " Hopper", "g@example.com", "555-0101", ClientType::residential, QString("Navy"));
    // The email is lowercased, while names keep their case and outer spaces as typed.
    EXPECT_EQ(first.email, "ada.l@example.com");
    EXPECT_EQ(second.firstName, "Grace ");
    EXPECT_EQ(second.lastName, " Hopper");
    EXPECT_EQ(first.status, ClientStatus::lead);
    EXPECT_FALSE(first.userId.has_value());
    EXPECT_TRUE(first.tags.isEmpty());
    EXPECT_EQ(first.createdAt, first.updatedAt);
    EXPECT_TRUE(QUuid::fromString(first.id).version() == QUuid::Random);

    const auto all = clients.getAll();
    ASSERT_EQ(all.size(), 2u);
    // The client created last comes first.
    EXPECT_EQ(all[0].id, second.id);
    EXPECT_EQ(all[1], first);

    // update refreshes "updatedAt" only; delete leaves the client's other records alone.
    PropertyService properties(t.store());
    // Belongs to the client removed below and must survive it, which the final count of 1 shows.
    properties.create(first.id, "Home", "1 Main St", "Portland", "ME", "04101", PropertyType::condo);
    const Client updated = clients.update(first);
    // Not strictly greater, since both times may fall within the same clock tick.
    EXPECT_GE(updated.updatedAt, first.updatedAt);
    EXPECT_EQ(updated.createdAt, first.createdAt);
    clients.remove(first.id);
    EXPECT_EQ(clients.getAll().size(), 1u);
    EXPECT_EQ(properties.getAll().size(), 1u);
}

TEST(CollectionServices, JobsAreListedByScheduledDateAndNumbered)
{
    TempStore t;
    JobService jobs(t.store());
    // Created out of order, so neither creation order nor its reverse would give the expected 1,
    // 3, 5.
    for (int d : {5, 1, 3})
        jobs.create("c", "p", ServiceType::deepClean, day(d), "9:00 AM", 3.0);
    const auto all = jobs.getAll();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].scheduledDate, day(1));
    EXPECT_EQ(all[1].scheduledDate, day(3));
    EXPECT_EQ(all[2].scheduledDate, day(5));
    const QRegularExpression number("^JOB-\\d{4}-\\d{6}$");
    EXPECT_TRUE(number.match(all[0].jobNumber).hasMatch()) << all[0].jobNumber.toStdString();
    EXPECT_EQ(all[0].status, JobStatus::scheduled);
    EXPECT_TRUE(all[0].assignedCleanerIds.isEmpty());
    EXPECT_FALSE(all[0].clientNotes.has_value());

    // The number is the local year and the last six digits of the millisecond clock.
    const DateTime at = DateTime::fromMSecsSinceEpoch(1767225599123); // 2025-12-31T18:59:59.123 in New York
    // 1767225599123 modulo 1000000 is 599123. In UTC this is one second before 2026, so a zone
    // east of UTC would already give the year 2026; the expected text relies on the local zone.
    EXPECT_EQ(makeRecordNumber("INV-", at), "INV-2025-599123");
}

TEST(CollectionServices, UpdateStatusSetsCompletionTimeAndRefusesUnknownJobs)
{
    TempStore t;
    JobService jobs(t.store());
    const Job job = jobs.create("c", "p", ServiceType::standardClean, day(2), "10:00 AM", 2.0, QString("gate code"));
    EXPECT_EQ(job.clientNotes, QString("gate code"));

    const Job done = jobs.updateStatus(job.id, JobStatus::completed);
    ASSERT_TRUE(done.completedAt.has_value());
    EXPECT_EQ(jobs.getById(job.id)->completedAt, done.completedAt);
    const Job reopened = jobs.updateStatus(job.id, JobStatus::inProgress);
    EXPECT_EQ(reopened.completedAt, done.completedAt); // moving back keeps the completion time
    const Job again = jobs.updateStatus(job.id, JobStatus::completed);
    // Completing again sets a new time, which may equal the old one on a coarse clock.
    EXPECT_GE(*again.completedAt, *done.completedAt);

    const auto before = t.store().getAllSettings(); // any write would show in the box files
    try {
        jobs.updateStatus("missing-id", JobStatus::completed);
        FAIL();
    } catch (const JobNotFoundError& e) {
        EXPECT_STREQ(e.what(), "Job not found: missing-id");
    }
    // The refused update must not have created a job under the unknown id.
    EXPECT_EQ(t.store().count("jobs"), 1u);
}

TEST(CollectionServices, SeedDefaultsFillsOnlyAnEmptyCatalog)
{
    TempStore t;
    ServiceCatalogService catalog(t.store());
    catalog.seedDefaults();
    // The second call finds the catalog filled and adds nothing: 7 entries, not 14.
    catalog.seedDefaults();
    const auto entries = catalog.getAll();
    ASSERT_EQ(entries.size(), 7u);
    // The three arrays run in parallel and their index is also the expected sortOrder, so a change
    // to the defaults must be made at the same position in each.
    const char* names[] = {"Regular Clean",     "Deep Clean",      "Move-In/Out Clean", "Window Cleaning",
                           "Post Construction", "Carpet Cleaning", "Turnover Clean"};
    const double prices[] = {120.0, 200.0, 250.0, 80.0, 300.0, 150.0, 100.0};
    const double hours[] = {2.0, 4.0, 5.0, 1.5, 6.0, 3.0, 1.5};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(entries[i].sortOrder, i);
        EXPECT_EQ(entries[i].name, names[i]);
        EXPECT_EQ(entries[i].basePrice, prices[i]);
        EXPECT_EQ(entries[i].estimatedHours, hours[i]);
        EXPECT_TRUE(entries[i].active);
    }
    EXPECT_EQ(entries[0].description,
              QString::fromUtf8("Standard recurring cleaning service \u2014 dusting, vacuuming, "
                                "mopping, kitchen and bathroom sanitization."));
    EXPECT_TRUE(entries[2].description.contains(QChar(0x2014)));
    EXPECT_TRUE(entries[4].description.contains(QChar(0x2014)));
    // Whole prices are stored with their decimal part, 120.0 and not 120.
    EXPECT_NE(t.store().getText("service_catalog", entries[0].id)->find("\"basePrice\":120.0"), std::string::npos);

    // A catalog holding one entry, even an inactive one, is left alone.
    TempStore other;
    ServiceCatalogService single(other.store());
    single.create("Only", "d", 1.0, 1.0, 3);
    single.seedDefaults();
    EXPECT_EQ(single.getAll().size(), 1u);
}

TEST(CollectionServices, UnreadableRecordsArePassedOverAndLeftStored)
{
    TempStore t;
    JobService(t.store()).create("c", "p", ServiceType::standardClean, day(1), "9:00 AM", 2.0);
    // Two ways to fail: this text is valid JSON but lacks required fields, the next is not JSON at
    // all.
    storeRawText(t, "jobs", "broken-1", R"({"id":"broken-1"})");
    storeRawText(t, "jobs", "broken-2", "not json");
    JobService jobs(t.store());
    const auto load = jobs.load();
    EXPECT_EQ(load.records.size(), 1u);
    EXPECT_EQ(load.skipped, 2);
    // Two records are skipped but only the first is described, by collection and id followed by
    // the reason.
    EXPECT_TRUE(load.firstError.startsWith("jobs/broken-1: ")) << load.firstError.toStdString();
    EXPECT_TRUE(load.firstError.contains("jobNumber")) << load.firstError.toStdString();
    // A list passes over a bad record, but asking for it by id, or trying to update it, throws.
    EXPECT_THROW(jobs.getById("broken-2"), RecordDecodeError);
    EXPECT_THROW(jobs.updateStatus("broken-1", JobStatus::completed), RecordDecodeError);
    EXPECT_EQ(*t.store().getText("jobs", "broken-1"), R"({"id":"broken-1"})");
    EXPECT_EQ(*t.store().getText("jobs", "broken-2"), "not json");
}

TEST(CollectionServices, ReloadsMatchAFreshReadAfterEveryKindOfChange)
{
    TempStore t;
    // Lives through all the changes below, while a new service is built for each comparison;
    // anything stale kept by this one would show as a difference.
    JobService cached(t.store());
    std::vector<QString> ids;
    for (int d = 1; d <= 6; ++d)
        ids.push_back(cached.create("c", "p", ServiceType::standardClean, day(d), "9:00 AM", 2.0).id);
    auto same = [&] {
        JobService fresh(t.store());
        EXPECT_EQ(cached.getAll(), fresh.getAll());
    };
    same();
    cached.updateStatus(ids[2], JobStatus::cancelled);
    same();
    // Removed through the store and not the service, which therefore has to notice a change it did
    // not make.
    t.store().remove("jobs", ids[0]);
    same();
    // Two keys now hold the job of ids[4], so the id inside a record no longer matches its key in
    // one of them.
    t.store().put("jobs", ids[1], cached.getById(ids[4])->toJson()); // the same record under another id
    same();
    t.store().clear("jobs");
    // After the clear the list must hold this job alone, with none of the earlier ones left over.
    cached.create("c", "p", ServiceType::standardClean, day(9), "9:00 AM", 2.0);
    same();
}
