// Payments recorded on two devices between two syncs both survive: the two versions of the invoice are
// merged by payment id, the status and the amount due follow the merged payments, a payment removed on one
// device stays removed, and the file stays readable by a build that knows nothing of removed payments.
#include <QFile>

#include <gtest/gtest.h>

#include "core/json/bounded_parser.h"
#include "services/collection_services.h"
#include "services/invoice_merge.h"
#include "services/sync_service.h"
#include "support/sync_devices.h"
#include "support/temp_store.h"

namespace brightwick::test {
namespace {

class InvoicePaymentsSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        a.sync().ensureManifest();
        b.sync().ensureManifest();
        ASSERT_TRUE(a.sync().approveDevice(b.id()));
        invoiceId =
            InvoiceService(a.store()).create("client-1", DateTime::fromLocal(2025, 4, 1), {}, 100.0, 0.0, 100.0).id;
        round();
        ASSERT_TRUE(b.store().getText("invoices", invoiceId).has_value());
    }
    // Both devices publish, then both merge, twice: what one merged reaches the other.
    void round()
    {
        for (int i = 0; i < 2; ++i) {
            a.sync().exportData();
            b.sync().exportData();
            a.sync().importData();
            b.sync().importData();
        }
    }
    Invoice on(SyncDevice& device) { return *InvoiceService(device.store()).getById(invoiceId); }
    static QStringList sorted(QStringList ids)
    {
        ids.sort();
        return ids;
    }
    static QStringList paymentIds(const Invoice& invoice)
    {
        QStringList ids;
        for (const Payment& payment : invoice.payments)
            ids << payment.id;
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    QString pay(SyncDevice& device, double amount, int day)
    {
        const Invoice after = InvoiceService(device.store())
                                  .addPayment(invoiceId, {.amount = amount,
                                                          .paymentMethod = PaymentMethod::cash,
                                                          .receivedAt = DateTime::fromLocal(2025, 3, day, 10)});
        return after.payments.back().id;
    }

    SharedFolder folder;
    SyncDevice a{folder.path(), "A"};
    SyncDevice b{folder.path(), "B"};
    QString invoiceId;
};

TEST_F(InvoicePaymentsSync, PaymentsRecordedOnTwoDevicesBetweenSyncsBothSurvive)
{
    const QString onA = pay(a, 30.0, 3);
    const QString onB = pay(b, 50.0, 4);
    round();
    for (SyncDevice* device : {&a, &b}) {
        const Invoice invoice = on(*device);
        EXPECT_EQ(paymentIds(invoice), sorted({onA, onB})) << device->id().toStdString();
        EXPECT_EQ(invoice.status, InvoiceStatus::partiallyPaid);
        EXPECT_DOUBLE_EQ(invoice.amountDue(), 20.0);
        EXPECT_FALSE(invoice.paidAt.has_value());
    }
    EXPECT_EQ(a.text("invoices", invoiceId), b.text("invoices", invoiceId)); // one version on both

    // The rest paid on A while B records nothing: paid, "paidAt" set, on both.
    pay(a, 20.0, 5);
    round();
    EXPECT_EQ(on(b).status, InvoiceStatus::paid);
    EXPECT_TRUE(on(b).paidAt.has_value());
    EXPECT_EQ(a.text("invoices", invoiceId), b.text("invoices", invoiceId));
}

TEST_F(InvoicePaymentsSync, APaymentRemovedOnOneDeviceStaysRemoved)
{
    const QString first = pay(a, 30.0, 3);
    const QString second = pay(a, 70.0, 4);
    round();
    ASSERT_EQ(on(b).status, InvoiceStatus::paid);

    // A removes the first payment; B meanwhile records a third one on its older version.
    InvoiceService(a.store()).removePayment(invoiceId, first);
    const QString third = pay(b, 10.0, 6);
    round();
    for (SyncDevice* device : {&a, &b}) {
        const Invoice invoice = on(*device);
        EXPECT_EQ(paymentIds(invoice), sorted({second, third})) << device->id().toStdString();
        EXPECT_EQ(invoice.removedPaymentIds, QStringList{first});
        EXPECT_EQ(invoice.status, InvoiceStatus::partiallyPaid);
        EXPECT_DOUBLE_EQ(invoice.amountDue(), 20.0);
        EXPECT_FALSE(invoice.paidAt.has_value());
    }
    EXPECT_EQ(a.text("invoices", invoiceId), b.text("invoices", invoiceId));
}

// A build that knows nothing of the new key reads the invoice as before (the key is one more it passes
// over), and one that only takes later versions takes the merged one: it is dated after both.
TEST_F(InvoicePaymentsSync, TheMergedInvoiceReadsAndWinsForBuildsThatKnowNothingOfIt)
{
    const QString first = pay(a, 30.0, 3);
    round();
    InvoiceService(a.store()).removePayment(invoiceId, first);
    const Invoice older = on(a);
    pay(b, 50.0, 4);
    const Invoice otherSide = on(b);
    round();

    QFile file(folder.file(SyncService::snapshotFileName(a.id())));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const RecordMap snapshot = json::parseBounded(file.readAll().toStdString());
    RecordMap entry;
    for (const RecordMap& record : snapshot.at("invoices"))
        if (record.at("id") == invoiceId.toStdString())
            entry = record;
    ASSERT_TRUE(entry.contains("removedPaymentIds"));
    entry.erase("removedPaymentIds");
    const Invoice read = Invoice::fromJson(entry);
    ASSERT_EQ(read.payments.size(), 1u);
    EXPECT_DOUBLE_EQ(read.payments.front().amount, 50.0);
    EXPECT_EQ(read.status, InvoiceStatus::partiallyPaid);
    EXPECT_GT(read.updatedAt, older.updatedAt);
    EXPECT_GT(read.updatedAt, otherSide.updatedAt);
}

// The rule itself: an older version that adds nothing changes nothing; one that holds the same payments
// in another order changes nothing either.
TEST(InvoiceMerge, AVersionThatAddsNothingLeavesTheStoredOneAlone)
{
    Invoice stored{.id = "i", .invoiceNumber = "INV-1", .clientId = "c", .total = 100.0};
    stored.payments = {{.id = "p1", .invoiceId = "i", .amount = 40.0, .receivedAt = DateTime::fromLocal(2025, 3, 1)},
                       {.id = "p2", .invoiceId = "i", .amount = 60.0, .receivedAt = DateTime::fromLocal(2025, 3, 2)}};
    stored.status = InvoiceStatus::paid;
    stored.paidAt = DateTime::fromLocal(2025, 3, 2);
    stored.updatedAt = DateTime::fromLocal(2025, 3, 2, 12);
    Invoice older = stored;
    std::swap(older.payments[0], older.payments[1]);
    older.payments.pop_back();
    older.status = InvoiceStatus::partiallyPaid;
    older.paidAt.reset();
    older.updatedAt = DateTime::fromLocal(2025, 3, 2, 9);
    const DateTime now = DateTime::fromLocal(2025, 3, 3);
    EXPECT_FALSE(mergeInvoiceVersions(stored.toJson(), older.toJson(), stored.updatedAt, older.updatedAt, now));
    // The other way round, the later version is taken as it is.
    const auto taken = mergeInvoiceVersions(older.toJson(), stored.toJson(), older.updatedAt, stored.updatedAt, now);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(*taken, stored.toJson());
}

} // namespace
} // namespace brightwick::test
