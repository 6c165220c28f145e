// Undoing a deletion: the records come back exactly as they were stored (only "updatedAt" moves on, past
// the deletion), their deletion markers go, a restore that fails part way changes nothing, a payment goes
// back into its invoice, and a device that had already taken in the deletion takes the records back.
#include <gtest/gtest.h>

#include <map>

#include "services/invoice_merge.h"
#include "services/note_service.h"
#include "services/series_service.h"
#include "services/undo_service.h"
#include "support/io_faults.h"
#include "support/sync_devices.h"
#include "support/temp_store.h"

namespace brightwick::test {
namespace {

// The stored record without its "updatedAt".
RecordMap withoutStamp(const std::string& text)
{
    RecordMap map = StorageService::decode(text);
    map.erase("updatedAt");
    return map;
}

DateTime stampOf(const std::string& text)
{
    return *json::recordStamp(StorageService::decode(text));
}

TEST(Undo, ASeriesComesBackWithItsVisitsAndWithoutDeletionMarkers)
{
    TempStore t;
    JobService jobs(t.store());
    InvoiceService invoices(t.store());
    SeriesService series(t.store(), jobs, invoices);
    const QDate today(2026, 3, 2);
    RecurringSeries weekly;
    weekly.clientId = "c";
    weekly.propertyId = "p";
    weekly.scheduledTime = "09:00-11:00";
    weekly.checklist = {"Kitchen"};
    weekly.rule.weekdays = {1};
    weekly.startDate = today;
    const RecurringSeries stored = series.create(weekly, today);
    const std::vector<Job> visits = series.visitsOf(stored.id);
    ASSERT_FALSE(visits.empty());
    std::map<std::pair<QString, QString>, std::string> before;
    before[{"recurring_jobs", stored.id}] = *t.store().getText("recurring_jobs", stored.id);
    for (const Job& visit : visits)
        before[{"jobs", visit.id}] = *t.store().getText("jobs", visit.id);

    const UndoRecord undo = series.remove(stored.id, today);
    EXPECT_EQ(undo.what, "series");
    EXPECT_EQ(undo.records.size(), before.size());
    EXPECT_EQ(t.store().deletionCount(), before.size());
    // Rolling forward writes no deleted visit again.
    EXPECT_EQ(series.rollForward(today), 0);

    EXPECT_EQ(UndoService(t.store(), invoices).restore(undo), static_cast<int>(before.size()));
    for (const auto& [key, text] : before) {
        const auto now = t.store().getText(key.first, key.second);
        ASSERT_TRUE(now) << key.second.toStdString();
        EXPECT_EQ(withoutStamp(*now), withoutStamp(text));
        EXPECT_GT(stampOf(*now), stampOf(text));
        EXPECT_FALSE(t.store().deletionTime(key.first, key.second));
    }
    EXPECT_EQ(t.store().deletionCount(), 0u);
    // A second undo of the same deletion changes nothing.
    EXPECT_EQ(UndoService(t.store(), invoices).restore(undo), 0);
}

TEST(Undo, ARestoredRecordIsDatedAfterItsDeletionEvenWhenTheClockHasNotMoved)
{
    const DateTime now = DateTime::fromLocal(2026, 3, 2, 10);
    EXPECT_EQ(deletions::restoredStamp(now, now.toIsoString()), now.addMicroseconds(1000));
    EXPECT_EQ(deletions::restoredStamp(now, now.addSecs(-1).toIsoString()), now);
    EXPECT_EQ(deletions::restoredStamp(now, "not a time"), now);
}

TEST(Undo, ARestoreThatFailsPartWayChangesNothing)
{
    TempStore t;
    ClientService clients(t.store());
    NoteService notes(t.store());
    InvoiceService invoices(t.store());
    const Client ada = clients.create("Ada", "Lovelace", "ada@example.com", "", ClientType::residential);
    const Note note = notes.create(ada.id, "Key under the mat");
    UndoRecord undo = clients.remove(ada.id);
    undo.add(notes.remove(note.id));
    ASSERT_EQ(undo.what, "client Ada Lovelace");

    {
        // The client's box takes its record, then the notes' box refuses: the client goes again.
        IoFaults faults;
        faults.failWhere(io::Call::Write, "notes.box", ENOSPC);
        EXPECT_ANY_THROW(UndoService(t.store(), invoices).restore(undo));
    }
    EXPECT_FALSE(t.store().getText("clients", ada.id));
    EXPECT_FALSE(t.store().getText("notes", note.id));
    EXPECT_TRUE(t.store().deletionTime("clients", ada.id));
    EXPECT_TRUE(t.store().deletionTime("notes", note.id));

    // Once the disk takes it, the same undo puts both back, also after reopening.
    EXPECT_EQ(UndoService(t.store(), invoices).restore(undo), 2);
    t.reopen();
    EXPECT_TRUE(t.store().getText("clients", ada.id));
    EXPECT_TRUE(t.store().getText("notes", note.id));
    EXPECT_EQ(t.store().deletionCount(), 0u);
}

TEST(Undo, ARecordBroughtBackMeanwhileStaysAsItIs)
{
    TempStore t;
    ClientService clients(t.store());
    InvoiceService invoices(t.store());
    const Client ada = clients.create("Ada", "Lovelace", "ada@example.com", "", ClientType::residential);
    const UndoRecord undo = clients.remove(ada.id);
    RecordMap newer = StorageService::decode(undo.records.at(0).text);
    newer["firstName"] = "Augusta";
    t.store().put("clients", ada.id, newer); // as a sync would bring an edit made after the deletion
    EXPECT_EQ(UndoService(t.store(), invoices).restore(undo), 0);
    EXPECT_EQ(StorageService::decode(*t.store().getText("clients", ada.id))["firstName"], "Augusta");
}

TEST(Undo, APaymentGoesBackIntoItsInvoiceAsAddingItWould)
{
    TempStore t;
    InvoiceService invoices(t.store());
    const Invoice invoice = invoices.create("c", DateTime::fromLocal(2026, 4, 1), {}, 100.0, 0.0, 100.0);
    invoices.updateStatus(invoice.id, InvoiceStatus::sent);
    invoices.addPayment(invoice.id, {.amount = 40.0, .receivedAt = DateTime::fromLocal(2026, 3, 1)});
    const Invoice paid =
        invoices.addPayment(invoice.id, {.amount = 60.0, .receivedAt = DateTime::fromLocal(2026, 3, 2)});
    ASSERT_EQ(paid.status, InvoiceStatus::paid);
    const Payment second = paid.payments.back();

    UndoRecord undo;
    const Invoice removed = invoices.removePayment(invoice.id, second.id, &undo);
    EXPECT_EQ(removed.status, InvoiceStatus::partiallyPaid);
    EXPECT_EQ(undo.what, "payment of $60.00");
    ASSERT_TRUE(undo.payment);

    EXPECT_EQ(UndoService(t.store(), invoices).restore(undo), 1);
    const Invoice back = *invoices.getById(invoice.id);
    ASSERT_EQ(back.payments.size(), 2u);
    EXPECT_EQ(back.payments.back().toJson(), second.toJson());
    EXPECT_EQ(back.status, InvoiceStatus::paid);
    EXPECT_TRUE(back.paidAt);
    EXPECT_TRUE(back.removedPaymentIds.isEmpty());
    EXPECT_EQ(back.restoredPaymentIds, QStringList{second.id});
    // Removing it again makes the removal the last word.
    const Invoice again = invoices.removePayment(invoice.id, second.id);
    EXPECT_EQ(again.removedPaymentIds, QStringList{second.id});
    EXPECT_TRUE(again.restoredPaymentIds.isEmpty());

    // The invoice deleted meanwhile: said, nothing written.
    invoices.remove(invoice.id);
    EXPECT_THROW(UndoService(t.store(), invoices).restore(undo), RecordDeletedError);
    EXPECT_FALSE(t.store().getText("invoices", invoice.id));
}

// How two versions of an invoice merge once a payment was put back: the later version's word on it wins,
// and a version that lists it both as removed and put back (a build that knows nothing of putting back
// merged it) keeps it removed, so devices of both kinds settle on one version.
TEST(Undo, APaymentPutBackSurvivesAMergeWithAVersionThatStillListsItRemoved)
{
    const Payment payment{.id = "p-1", .invoiceId = "i", .amount = 40.0, .receivedAt = DateTime::fromLocal(2026, 3, 1)};
    Invoice base{.id = "i",
                 .invoiceNumber = "INV-1",
                 .clientId = "c",
                 .subtotal = 40.0,
                 .total = 40.0,
                 .status = InvoiceStatus::sent,
                 .dueDate = DateTime::fromLocal(2026, 4, 1),
                 .createdAt = DateTime::fromLocal(2026, 3, 1)};
    Invoice removed = base;
    removed.removedPaymentIds = {"p-1"};
    removed.updatedAt = DateTime::fromLocal(2026, 3, 2, 10);
    Invoice restored = base;
    restored.payments = {payment};
    restored.status = InvoiceStatus::paid;
    restored.restoredPaymentIds = {"p-1"};
    restored.updatedAt = DateTime::fromLocal(2026, 3, 2, 10, 1);
    const DateTime now = DateTime::fromLocal(2026, 3, 2, 11);

    // The later restore meets the removal: taken as it is (nothing to merge), whichever side stores what.
    const auto taken =
        mergeInvoiceVersions(removed.toJson(), restored.toJson(), removed.updatedAt, restored.updatedAt, now);
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, restored.toJson());
    EXPECT_FALSE(mergeInvoiceVersions(restored.toJson(), removed.toJson(), restored.updatedAt, removed.updatedAt, now));

    // A version listing it as removed and put back, later: the removal stands.
    Invoice both = removed;
    both.restoredPaymentIds = {"p-1"};
    both.updatedAt = DateTime::fromLocal(2026, 3, 2, 10, 2);
    const auto merged = mergeInvoiceVersions(restored.toJson(), both.toJson(), restored.updatedAt, both.updatedAt, now);
    ASSERT_TRUE(merged);
    EXPECT_TRUE(Invoice::fromJson(*merged).payments.empty());
}

class UndoAcrossDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        a.sync().ensureManifest();
        b.sync().ensureManifest();
        ASSERT_TRUE(a.sync().approveDevice(b.id()));
    }
    void round()
    {
        for (int i = 0; i < 2; ++i) {
            a.sync().syncNow();
            b.sync().syncNow();
        }
    }

    SharedFolder folder;
    SyncDevice a{folder.path(), "A"};
    SyncDevice b{folder.path(), "B"};
};

TEST_F(UndoAcrossDevices, TheRecordsComeBackOnADeviceThatHadTakenInTheDeletion)
{
    ClientService clients(a.store());
    NoteService notes(a.store());
    const Client ada = clients.create("Ada", "Lovelace", "ada@example.com", "", ClientType::residential);
    const Note note = notes.create(ada.id, "Key under the mat");
    round();
    ASSERT_FALSE(b.text("clients", ada.id).empty());
    const std::string clientBefore = a.text("clients", ada.id);
    const std::string noteBefore = a.text("notes", note.id);

    UndoRecord undo = clients.remove(ada.id);
    undo.add(notes.remove(note.id));
    round();
    ASSERT_TRUE(b.text("clients", ada.id).empty()); // the deletion reached B
    ASSERT_TRUE(b.store().deletionTime("clients", ada.id));

    InvoiceService invoices(a.store());
    UndoService(a.store(), invoices).restore(undo);
    EXPECT_EQ(a.store().deletionCount(), 0u);
    round();
    for (SyncDevice* device : {&a, &b}) {
        SCOPED_TRACE(device->id().toStdString());
        ASSERT_FALSE(device->text("clients", ada.id).empty());
        ASSERT_FALSE(device->text("notes", note.id).empty());
        EXPECT_EQ(withoutStamp(device->text("clients", ada.id)), withoutStamp(clientBefore));
        EXPECT_EQ(withoutStamp(device->text("notes", note.id)), withoutStamp(noteBefore));
    }
    EXPECT_EQ(a.text("clients", ada.id), b.text("clients", ada.id));
    // Later rounds keep it on both: the deletion B keeps (and carries on) is older than the restored record.
    round();
    EXPECT_FALSE(a.text("clients", ada.id).empty());
    EXPECT_FALSE(b.text("clients", ada.id).empty());
}

TEST_F(UndoAcrossDevices, APaymentPutBackComesBackOnADeviceThatHadTakenInItsRemoval)
{
    InvoiceService invoices(a.store());
    const Invoice invoice = invoices.create("c", DateTime::fromLocal(2026, 4, 1), {}, 100.0, 0.0, 100.0);
    const Invoice paid =
        invoices.addPayment(invoice.id, {.amount = 100.0, .receivedAt = DateTime::fromLocal(2026, 3, 1)});
    round();
    UndoRecord undo;
    invoices.removePayment(invoice.id, paid.payments[0].id, &undo);
    round();
    ASSERT_TRUE(InvoiceService(b.store()).getById(invoice.id)->payments.empty());

    UndoService(a.store(), invoices).restore(undo);
    round();
    for (SyncDevice* device : {&a, &b}) {
        const Invoice there = *InvoiceService(device->store()).getById(invoice.id);
        ASSERT_EQ(there.payments.size(), 1u) << device->id().toStdString();
        EXPECT_EQ(there.payments[0].toJson(), paid.payments[0].toJson());
        EXPECT_EQ(there.status, InvoiceStatus::paid);
    }
    EXPECT_EQ(a.text("invoices", invoice.id), b.text("invoices", invoice.id));
}

} // namespace
} // namespace brightwick::test
