/*
 * Drives the list notifiers of a ProviderContainer over a temporary store and checks what they
 * hold, when they announce and how they reload. A change made through a notifier reaches the store
 * and fires changed(), while one written straight to the store shows up in the list at the next
 * refresh(). Results are therefore read two ways: from state(), the notifier's own list, and from
 * a service that reads the store. The later tests also count work, namely derived values computed
 * again and whole loads, since a correct list alone would not show that the cheaper route was
 * taken.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "providers/providers.h"
#include "support/temp_store.h"

using namespace brightwick;
using test::TempStore;

namespace {

// The store has to be declared before the container, because members are built in that order and
// the container is given t.store().
struct Fixture {
    TempStore t;
    ProviderContainer container{t.store()};
    JobListNotifier& jobs() { return container.jobListProvider(); }
    // Dereferences the lookup without a check, so the id must be of a stored job. It asks the job
    // service, not the notifier's list, which shows that a change really was stored.
    Job job(const QString& id) { return *container.jobServiceProvider().getById(id); }
};

} // namespace

TEST(ListNotifiers, FirstReadGivesTheStoredListInOrder)
{
    // The jobs are written before the container exists, the 5th of March ahead of the 1st, so the
    // order in state() comes from sorting on load and not from the order of creation.
    TempStore t;
    JobService service(t.store());
    service.create("c", "p", ServiceType::standardClean, DateTime::fromLocal(2025, 3, 5), "9", 2.0);
    service.create("c", "p", ServiceType::standardClean, DateTime::fromLocal(2025, 3, 1), "9", 2.0);
    ProviderContainer container(t.store());
    const auto& list = container.jobListProvider().state();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->scheduledDate, DateTime::fromLocal(2025, 3, 1));
    // The container hands out one notifier per list. A second instance would have its own state
    // and its own listeners.
    EXPECT_EQ(&container.jobListProvider(), &container.jobListProvider());
}

TEST(ListNotifiers, AssigningAndUnassigningMoveTheStatus)
{
    Fixture f;
    const Job job = f.jobs().add("c", "p", DateTime::fromLocal(2025, 3, 1), "9:00 AM", ServiceType::deepClean, 4.0);
    // The spy starts after add(), so the announcement of the new job is not in the counts below.
    QSignalSpy changed(&f.jobs(), &ListNotifier::changed);

    f.jobs().assignCleaner(job.id, "ann");
    EXPECT_EQ(f.job(job.id).status, JobStatus::assigned);
    f.jobs().assignCleaner(job.id, "bob");
    f.jobs().assignCleaner(job.id, "ann"); // already there: written again, not added twice
    EXPECT_EQ(f.job(job.id).assignedCleanerIds, (QStringList{"ann", "bob"}));
    // ann, bob and ann again make three announcements, though the last one left the list of
    // cleaners as it was.
    EXPECT_EQ(changed.count(), 3);

    f.jobs().unassignCleaner(job.id, "ann");
    EXPECT_EQ(f.job(job.id).status, JobStatus::assigned); // one of two removed
    f.jobs().unassignCleaner(job.id, "bob");
    // Losing the last cleaner takes an assigned job back to scheduled.
    EXPECT_EQ(f.job(job.id).status, JobStatus::scheduled);
    EXPECT_TRUE(f.jobs().state()[0]->assignedCleanerIds.isEmpty());

    // A job in progress keeps its status when a cleaner is assigned.
    f.jobs().updateStatus(job.id, JobStatus::inProgress);
    f.jobs().assignCleaner(job.id, "cy");
    EXPECT_EQ(f.job(job.id).status, JobStatus::inProgress);
    // This removes the only cleaner too, but the step back to scheduled applies to an assigned job
    // and not to one in progress.
    f.jobs().unassignCleaner(job.id, "cy");
    EXPECT_EQ(f.job(job.id).status, JobStatus::inProgress);
}

TEST(ListNotifiers, FailedOrEmptyChangesDoNotReload)
{
    Fixture f;
    f.jobs().add("c", "p", DateTime::fromLocal(2025, 3, 1), "9:00 AM", ServiceType::deepClean, 4.0);
    QSignalSpy changed(&f.jobs(), &ListNotifier::changed);
    // An unknown id is passed over silently when assigning or unassigning, while updateStatus()
    // throws. In both cases nothing is announced.
    f.jobs().assignCleaner("no-such-job", "ann");
    f.jobs().unassignCleaner("no-such-job", "ann");
    EXPECT_THROW(f.jobs().updateStatus("no-such-job", JobStatus::completed), JobNotFoundError);
    EXPECT_EQ(changed.count(), 0);
    f.jobs().refresh(); // a refresh announces even an unchanged list
    EXPECT_EQ(changed.count(), 1);
}

TEST(ListNotifiers, AValueDerivedFromTheListIsWorkedOutOncePerAnnouncedList)
{
    Fixture f;
    f.jobs().add("c", "p", DateTime::fromLocal(2025, 3, 1), "9:00 AM", ServiceType::deepClean, 4.0);
    // The types are empty because they serve only as keys: derived() keeps one value per tag type.
    struct CountTag {};
    struct OtherTag {};
    int computed = 0;
    const auto count = [&] {
        return f.jobs().derived<CountTag>([&] {
            ++computed;
            return f.jobs().state().size();
        });
    };
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(computed, 1);
    // Another tag is a value of its own.
    EXPECT_EQ(f.jobs().derived<OtherTag>([] { return QString("other"); }), "other");
    // Asking for the other tag in between must not push out the value kept for CountTag.
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(computed, 1);

    // Every announced list, a change in place or a refresh of the same records, is worked out again.
    f.jobs().add("c", "p", DateTime::fromLocal(2025, 3, 2), "9:00 AM", ServiceType::deepClean, 4.0);
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(computed, 2);
    f.jobs().refresh();
    EXPECT_EQ(count(), 2u);
    // The count is still 2, yet it was computed a third time: the announcement makes the kept
    // value stale, not a difference in the records.
    EXPECT_EQ(computed, 3);
}

TEST(ListNotifiers, EveryHolderAddsAndRemovesThroughItsService)
{
    Fixture f;
    auto& clients = f.container.clientListProvider();
    const Client c = clients.add("Ada", "Lovelace", "ADA@x.org", "1", ClientType::residential);
    clients.updateClient(c.copyWith(ClientChanges{ClientStatus::active}));
    EXPECT_EQ(clients.state()[0]->status, ClientStatus::active);

    auto& properties = f.container.propertyListProvider();
    const Property p = properties.add(c.id, "Home", "1 Main", "Bath", "ME", "04530", PropertyType::house, 900);
    EXPECT_EQ(properties.find(p.id)->squareFeet, 900);

    auto& cleaners = f.container.cleanerListProvider();
    const Cleaner cl = cleaners.add("Bo", "", std::nullopt, QString("2"), 21.5);
    // With an empty last name the full name is "Bo", without a trailing space.
    EXPECT_EQ(cleaners.state()[0]->fullName(), "Bo");
    cleaners.updateCleaner(cl);

    auto& invoices = f.container.invoiceListProvider();
    const Invoice inv = invoices.add(c.id, DateTime::fromLocal(2025, 4, 1), {}, 100.0, 5.5, 105.5);
    EXPECT_TRUE(inv.invoiceNumber.startsWith("INV-"));
    EXPECT_EQ(invoices.state().size(), 1u);

    invoices.remove(inv.id);
    cleaners.remove(cl.id);
    properties.remove(p.id);
    clients.remove(c.id);
    EXPECT_TRUE(invoices.state().empty() && cleaners.state().empty() && properties.state().empty() &&
                clients.state().empty());
}

TEST(ListNotifiers, HoldersReportRecordsTheyPassedOver)
{
    TempStore t;
    // The number 5 stands where the e-mail needs text. Writing through the store bypasses
    // ClientService, and doing so before the container is made lets the first load meet the bad
    // record.
    t.store().put("clients", "bad", RecordMap{{"id", "bad"}, {"email", 5}});
    ClientService(t.store()).create("A", "B", "a@b", "1", ClientType::residential);
    ProviderContainer container(t.store());
    auto& clients = container.clientListProvider();
    EXPECT_EQ(clients.state().size(), 1u);
    EXPECT_EQ(clients.skippedCount(), 1);
    EXPECT_TRUE(clients.firstError().contains("email")) << clients.firstError().toStdString();
}

// After the first load a refresh takes out what was written or removed since and puts it in where the
// order puts it; the list is then the one a whole load gives, record for record.
TEST(ListNotifiers, AListBroughtUpToDateInPlaceIsTheListAWholeLoadGives)
{
    TempStore t;
    StorageService& store = t.store();
    JobService service(store);
    std::vector<Job> jobs;
    // Day and time repeat every 12 jobs, so 30 jobs give two or three for each pair: n = 1, 13 and
    // 25 all fall on March 2 at 9:00 AM.
    for (int n = 0; n < 30; ++n) // several on one day at one time: their ids decide
        jobs.push_back(service.create("c", "p", ServiceType::standardClean, DateTime::fromLocal(2025, 3, 1 + n % 4, 9),
                                      n % 3 ? "9:00 AM" : "2:00 PM", 2.0));
    ProviderContainer container(store);
    JobListNotifier& list = container.jobListProvider();
    const auto ids = [](const std::vector<RecordPtr<Job>>& records) {
        QStringList out;
        for (const auto& r : records)
            out << r->id;
        return out;
    };
    // Only prepares the record: it reads the job as now stored, changes its day and returns id and
    // JSON. The caller does the writing.
    const auto moved = [&](int n, int day) {
        Job job = *service.getById(jobs[static_cast<std::size_t>(n)].id);
        job.scheduledDate = DateTime::fromLocal(2025, 3, day, 9);
        job.updatedAt = DateTime::now();
        return std::pair{job.id, job.toJson()};
    };
    // The steps build on each other and write past the notifier, so refresh() has to find out by
    // itself what changed.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"a job moved to another day", [&] { store.put("jobs", moved(5, 3).first, moved(5, 3).second); }},
        {"a new job beside others",
         [&] { service.create("c", "p", ServiceType::deepClean, DateTime::fromLocal(2025, 3, 2, 9), "9:00 AM", 3.0); }},
        {"a job removed", [&] { store.remove("jobs", jobs[7].id); }},
        {"one job changed twice",
         [&] {
             // Job 9 goes from day 2 to day 1 and then to day 4 with no refresh between. It must
             // end up in the list once, at its last place.
             store.put("jobs", moved(9, 1).first, moved(9, 1).second);
             store.put("jobs", moved(9, 4).first, moved(9, 4).second);
         }},
        {"a merge's batch",
         [&] {
             // The scope lasts to the end of the lambda and so covers both batches. Job 11 moves
             // from day 4 to day 2, while job 12 stays on day 1 and only gets a new updatedAt.
             const StorageService::MergeScope merge(store);
             store.putTexts("jobs", {{moved(11, 2).first, StorageService::encode(moved(11, 2).second)},
                                     {moved(12, 1).first, StorageService::encode(moved(12, 1).second)}});
             store.removeMany("jobs", {jobs[13].id, jobs[14].id});
         }},
        {"nothing", [] {}},
    };
    for (const auto& [what, step] : steps) {
        step();
        list.refresh();
        EXPECT_EQ(ids(list.state()), ids(service.load().records)) << what;
        // Still 1, the first load. Without this check, a refresh that simply read everything again
        // would pass the comparison above.
        EXPECT_EQ(list.wholeLoads(), 1) << what;
    }

    // What cannot be brought up to date exactly is read whole: a cleared collection, a record that cannot
    // be read (counted as a whole load counts it), more changes than are kept.
    store.clear("jobs");
    list.refresh();
    EXPECT_TRUE(list.state().empty());
    EXPECT_EQ(list.wholeLoads(), 2);
    const Job kept =
        service.create("c", "p", ServiceType::deepClean, DateTime::fromLocal(2025, 3, 2, 9), "9:00 AM", 3.0);
    // One refresh takes in both the good job and this unreadable one, which leaves one record in
    // the list and one counted as skipped.
    store.put("jobs", "bad", RecordMap{{"id", "bad"}, {"scheduledDate", 5}});
    list.refresh();
    EXPECT_EQ(list.wholeLoads(), 3);
    EXPECT_EQ(list.state().size(), 1u);
    EXPECT_EQ(list.skippedCount(), 1);
    store.remove("jobs", "bad");
    list.refresh(); // after one was passed over the next load is whole too
    EXPECT_EQ(list.wholeLoads(), 4);
    EXPECT_EQ(list.skippedCount(), 0);
    std::vector<std::pair<QString, RecordMap>> many;
    // The <= is deliberate: it makes kChangesKept + 1 records, one change more than the store
    // keeps. The copies share day and time, so their ids alone decide the order.
    for (std::size_t n = 0; n <= StorageService::kChangesKept; ++n) {
        Job copy = kept;
        copy.id = QString::number(n);
        many.emplace_back(copy.id, copy.toJson());
    }
    store.putMany("jobs", many);
    list.refresh();
    // The five are the first load, the cleared collection, the unreadable record, the load after
    // its removal and this overflow.
    EXPECT_EQ(list.wholeLoads(), 5);
    EXPECT_EQ(ids(list.state()), ids(service.load().records));
}
