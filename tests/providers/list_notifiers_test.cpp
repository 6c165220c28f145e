/*
 * Drives the list notifiers of a ProviderContainer over a temporary store and checks both the
 * lists they hold and how often they signal a change. Changes go in through a notifier; the
 * outcome is read back from the notifier's state or through a service of the same container, so a
 * notifier that changed only its own copy would be caught. Tests that need records before the
 * first read store them first and build the container afterwards.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "providers/providers.h"
#include "support/temp_store.h"

using namespace brightwick;
using test::TempStore;

namespace {

struct Fixture {
    TempStore t;
    // Declared after the store because members are built in that order and destroyed in reverse,
    // so the store outlives the container using it.
    ProviderContainer container{t.store()};
    JobListNotifier& jobs() { return container.jobListProvider(); }
    // The lookup is dereferenced unchecked, so the id must name a stored job.
    Job job(const QString& id) { return *container.jobServiceProvider().getById(id); }
};

} // namespace

TEST(ListNotifiers, FirstReadGivesTheStoredListInOrder)
{
    TempStore t;
    JobService service(t.store());
    // The later date is stored first, so only ordering by scheduled date can put 1 March at index
    // 0.
    service.create("c", "p", ServiceType::standardClean, DateTime::fromLocal(2025, 3, 5), "9", 2.0);
    service.create("c", "p", ServiceType::standardClean, DateTime::fromLocal(2025, 3, 1), "9", 2.0);
    ProviderContainer container(t.store());
    const auto& list = container.jobListProvider().state();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->scheduledDate, DateTime::fromLocal(2025, 3, 1));
    EXPECT_EQ(&container.jobListProvider(), &container.jobListProvider());
}

TEST(ListNotifiers, AssigningAndUnassigningMoveTheStatus)
{
    Fixture f;
    const Job job = f.jobs().add("c", "p", DateTime::fromLocal(2025, 3, 1), "9:00 AM", ServiceType::deepClean, 4.0);
    // Attached after add, so the add is not counted and the 3 expected below comes from the three
    // assignments alone.
    QSignalSpy changed(&f.jobs(), &ListNotifier::changed);

    f.jobs().assignCleaner(job.id, "ann");
    EXPECT_EQ(f.job(job.id).status, JobStatus::assigned);
    f.jobs().assignCleaner(job.id, "bob");
    f.jobs().assignCleaner(job.id, "ann"); // already there: written again, not added twice
    EXPECT_EQ(f.job(job.id).assignedCleanerIds, (QStringList{"ann", "bob"}));
    EXPECT_EQ(changed.count(), 3);

    f.jobs().unassignCleaner(job.id, "ann");
    EXPECT_EQ(f.job(job.id).status, JobStatus::assigned); // one of two removed
    f.jobs().unassignCleaner(job.id, "bob");
    // With the last cleaner gone the job falls back from assigned to scheduled.
    EXPECT_EQ(f.job(job.id).status, JobStatus::scheduled);
    EXPECT_TRUE(f.jobs().state()[0]->assignedCleanerIds.isEmpty());

    // A job in progress keeps its status when a cleaner is assigned.
    f.jobs().updateStatus(job.id, JobStatus::inProgress);
    f.jobs().assignCleaner(job.id, "cy");
    EXPECT_EQ(f.job(job.id).status, JobStatus::inProgress);
    f.jobs().unassignCleaner(job.id, "cy");
    EXPECT_EQ(f.job(job.id).status, JobStatus::inProgress);
}

TEST(ListNotifiers, FailedOrEmptyChangesDoNotReload)
{
    Fixture f;
    f.jobs().add("c", "p", DateTime::fromLocal(2025, 3, 1), "9:00 AM", ServiceType::deepClean, 4.0);
    QSignalSpy changed(&f.jobs(), &ListNotifier::changed);
    // Assigning to or unassigning from an unknown job is ignored quietly, while updateStatus
    // throws; in neither case may the list be announced as changed.
    f.jobs().assignCleaner("no-such-job", "ann");
    f.jobs().unassignCleaner("no-such-job", "ann");
    EXPECT_THROW(f.jobs().updateStatus("no-such-job", JobStatus::completed), JobNotFoundError);
    EXPECT_EQ(changed.count(), 0);
    f.jobs().refresh(); // a refresh announces even an unchanged list
    EXPECT_EQ(changed.count(), 1);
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
    // Stored directly, past ClientService, with a number where the email must be text, so decoding
    // this record fails while the one created next stays readable.
    t.store().put("clients", "bad", RecordMap{{"id", "bad"}, {"email", 5}});
    ClientService(t.store()).create("A", "B", "a@b", "1", ClientType::residential);
    ProviderContainer container(t.store());
    auto& clients = container.clientListProvider();
    EXPECT_EQ(clients.state().size(), 1u);
    EXPECT_EQ(clients.skippedCount(), 1);
    // The first error has to name the offending field.
    EXPECT_TRUE(clients.firstError().contains("email")) << clients.firstError().toStdString();
}
