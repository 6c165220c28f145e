// What the invoice screens show of an invoice and how payments move its status, without widgets.
#include <gtest/gtest.h>

#include "services/collection_services.h"
#include "views/invoice_views.h"

namespace brightwick {
namespace {

// Checks the rules behind the invoice screens as plain functions: records go in, and texts, flags,
// a status or an amount come out. Most tests start from this builder, which gives every invoice
// the same due moment and turns the amounts into payments, so a case varies status, total and
// payments. The sent flag fills sentAt apart from the status, because the two can disagree and the
// status rule reads both. The last two tests leave invoices aside and work from catalog entries,
// and from a job's recorded times, to the price that would be billed.
Invoice invoice(InvoiceStatus status, double total, std::vector<double> paid = {}, bool sent = false)
{
    Invoice out{.id = "i", .total = total, .status = status, .dueDate = DateTime::fromLocal(2025, 1, 5, 10)};
    for (const double amount : paid)
        out.payments.push_back(Payment{.amount = amount});
    if (sent)
        out.sentAt = DateTime::fromLocal(2025, 1, 1);
    return out;
}

TEST(InvoiceViewsTest, OverdueAndIconFollowStatusAndDueDate)
{
    // One minute before and one after the builder's due time of ten o'clock, so the day is the
    // same and only the moment decides.
    const DateTime before = DateTime::fromLocal(2025, 1, 5, 9, 59);
    const DateTime after = DateTime::fromLocal(2025, 1, 5, 10, 1);
    const struct {
        InvoiceStatus status;
        // A reference to one of the two moments above, which must stay alive as long as the table
        // does.
        const DateTime& now;
        bool overdue;
        // Overdue wins over the other icons, then paid gets the check mark, and the remaining
        // cases fall back to the receipt. A stored overdue status before the due moment still
        // shows the receipt.
        const char* icon;
        ColorRole role;
    } cases[] = {
        {InvoiceStatus::sent, before, false, "receipt", ColorRole::accent},
        {InvoiceStatus::sent, after, true, "warning", ColorRole::danger},
        {InvoiceStatus::draft, after, true, "warning", ColorRole::danger},
        {InvoiceStatus::partiallyPaid, after, true, "warning", ColorRole::danger},
        {InvoiceStatus::overdue, before, false, "receipt", ColorRole::accent},
        {InvoiceStatus::paid, after, false, "check_circle", ColorRole::success},
        {InvoiceStatus::paid, before, false, "check_circle", ColorRole::success},
        {InvoiceStatus::cancelled, after, false, "receipt", ColorRole::accent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(enumName(c.status).toStdString());
        const Invoice inv = invoice(c.status, 10);
        EXPECT_EQ(isOverdue(inv, c.now), c.overdue);
        // The icon takes the computed overdue flag beside the status, so callers must work it out
        // for the current moment first.
        EXPECT_EQ(invoiceIcon(inv.status, isOverdue(inv, c.now)).name, c.icon);
        EXPECT_EQ(invoiceIcon(inv.status, isOverdue(inv, c.now)).role, c.role);
    }
}

TEST(InvoiceViewsTest, RowTextsAndTheOutstandingLine)
{
    // Two payments make 75.50, which leaves 105.50 - 75.50 = 30.00 outstanding, while the due line
    // goes on showing the full total.
    const Invoice inv = invoice(InvoiceStatus::sent, 105.5, {50.0, 25.5});
    EXPECT_EQ(invoiceDueLine(inv), "Due: Jan 5, 2025 | Total: $105.50");
    EXPECT_EQ(invoiceOutstandingLine(inv), QString("Outstanding: $30.00"));
    // Covered to the cent (0.1 + 0.2 is not 0.3 in binary): no line. Cancelled: never.
    EXPECT_FALSE(invoiceOutstandingLine(invoice(InvoiceStatus::paid, 0.3, {0.1, 0.2})).has_value());
    EXPECT_FALSE(invoiceOutstandingLine(invoice(InvoiceStatus::cancelled, 100)).has_value());
    // An overpaid invoice has no line at all, unlike the dashboard's sum, where the same surplus
    // lowers the figure.
    EXPECT_FALSE(invoiceOutstandingLine(invoice(InvoiceStatus::sent, 100, {120})).has_value());
    // The line follows the payments and not the stored status: marked paid with 60 of 100
    // received, it still shows the missing 40.
    EXPECT_EQ(invoiceOutstandingLine(invoice(InvoiceStatus::paid, 100, {60})), QString("Outstanding: $40.00"));
}

TEST(InvoiceViewsTest, CreateDialogFigures)
{
    const struct {
        // Blanks around the number are ignored, but the rest must be a finite number as a whole.
        // "12abc" therefore gives 0 and not 12, and "inf" gives 0 as well.
        const char* text;
        double amount;
        // The tax is worked out on the amount and added to it: 150.00 × 0.055 is 8.25, so the
        // total is 158.25.
        const char* tax;
        const char* total;
    } cases[] = {
        {"150.00", 150.0, "Tax (5.5%): $8.25", "Total: $158.25"}, {"100", 100.0, "Tax (5.5%): $5.50", "Total: $105.50"},
        {" 100 ", 100.0, "Tax (5.5%): $5.50", "Total: $105.50"},  {"", 0.0, "Tax (5.5%): $0.00", "Total: $0.00"},
        {"abc", 0.0, "Tax (5.5%): $0.00", "Total: $0.00"},        {"12abc", 0.0, "Tax (5.5%): $0.00", "Total: $0.00"},
        {"inf", 0.0, "Tax (5.5%): $0.00", "Total: $0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const InvoiceAmounts figures = invoiceAmounts(c.text);
        EXPECT_EQ(figures.amount, c.amount);
        EXPECT_EQ(invoiceTaxText(figures), c.tax);
        EXPECT_EQ(invoiceTotalText(figures), c.total);
    }
}

TEST(InvoiceViewsTest, StatusForPaymentsBothWays)
{
    // Payments move the status in both directions. A part makes it partially paid, and the full
    // total or more makes it paid. With no payments left, a paid or partially paid invoice returns
    // to sent if it has a sent date, otherwise to draft. Other statuses without payments stay as
    // they are, so a draft with a total of 0 does not turn into a paid invoice.
    const struct {
        Invoice inv;
        InvoiceStatus expected;
    } cases[] = {
        {invoice(InvoiceStatus::sent, 100, {40}), InvoiceStatus::partiallyPaid},
        {invoice(InvoiceStatus::partiallyPaid, 100, {40, 60}), InvoiceStatus::paid},
        {invoice(InvoiceStatus::sent, 0.3, {0.1, 0.2}), InvoiceStatus::paid},
        {invoice(InvoiceStatus::overdue, 100, {120}), InvoiceStatus::paid},
        {invoice(InvoiceStatus::paid, 100, {40}), InvoiceStatus::partiallyPaid},
        {invoice(InvoiceStatus::paid, 100, {}, true), InvoiceStatus::sent},
        {invoice(InvoiceStatus::partiallyPaid, 100, {}, false), InvoiceStatus::draft},
        {invoice(InvoiceStatus::viewed, 100), InvoiceStatus::viewed},
        {invoice(InvoiceStatus::draft, 0), InvoiceStatus::draft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(enumName(c.inv.status).toStdString() + " paid " + std::to_string(c.inv.amountPaid()));
        EXPECT_EQ(statusForPayments(c.inv), c.expected);
    }
}

TEST(InvoiceViewsTest, OfferedChanges)
{
    EXPECT_TRUE(canMarkSent(invoice(InvoiceStatus::draft, 100)));
    EXPECT_FALSE(canMarkSent(invoice(InvoiceStatus::sent, 100)));
    // A draft has nothing to return to, whereas a cancelled invoice can be taken up again this
    // way.
    EXPECT_FALSE(canReturnToDraft(invoice(InvoiceStatus::draft, 100)));
    EXPECT_TRUE(canReturnToDraft(invoice(InvoiceStatus::cancelled, 100)));
    // Money has been received on this invoice, so cancelling is not offered.
    EXPECT_FALSE(canCancel(invoice(InvoiceStatus::partiallyPaid, 100, {10})));
    EXPECT_FALSE(canRecordPayment(invoice(InvoiceStatus::cancelled, 100)));
    EXPECT_FALSE(canRecordPayment(invoice(InvoiceStatus::paid, 100, {100})));
    // A payment can be recorded before the invoice was ever sent; what rules it out above is being
    // cancelled or already settled.
    EXPECT_TRUE(canRecordPayment(invoice(InvoiceStatus::draft, 100)));
}

TEST(InvoiceViewsTest, PaymentLabelsAndCatalogPrices)
{
    // The labels are compared in the enum's order, so adding or moving a payment method means
    // changing this list too.
    QStringList labels;
    for (const PaymentMethod method : enumValues<PaymentMethod>())
        labels << paymentMethodLabel(method);
    EXPECT_EQ(labels, QStringList({"Cash", "Check", "Credit Card", "Debit Card", "Bank Transfer", "Venmo", "PayPal",
                                   "Zelle", "Other"}));

    const auto entry = [](const char* name, double price, bool active = true) {
        return std::make_shared<const CatalogService>(
            CatalogService{.name = name, .basePrice = price, .active = active});
    };
    // The inactive entry stands first under the same name with another price, so a lookup that
    // ignored the active flag would return 999.
    const std::vector<RecordPtr<CatalogService>> catalog = {entry("Deep Clean", 999, false), entry("Deep Clean", 200),
                                                            entry("Post-Construction", 300),
                                                            entry("Regular Clean", 120)};
    EXPECT_EQ(catalogPriceFor(ServiceType::deepClean, catalog), 200.0);
    EXPECT_EQ(catalogPriceFor(ServiceType::postConstruction, catalog), 300.0);
    // Standard cleaning is found under the catalog name "Regular Clean", so the match is not
    // simply on the service's own label.
    EXPECT_EQ(catalogPriceFor(ServiceType::standardClean, catalog), 120.0);
    EXPECT_FALSE(catalogPriceFor(ServiceType::carpetCleaning, catalog).has_value());
    // Index 1, because the entry at index 0 is inactive.
    EXPECT_EQ(catalogEntryFor(ServiceType::deepClean, catalog), catalog[1]);
    EXPECT_EQ(catalogEntryFor(ServiceType::carpetCleaning, catalog), nullptr);
}

TEST(InvoiceViewsTest, ActualHoursAreBilledAtTheCatalogRateToTheCent)
{
    const DateTime nine = DateTime::fromLocal(2025, 1, 6, 9);
    // Makes a finished job from elapsed seconds, starting at nine.
    const auto worked = [&](int seconds) {
        return Job{
            .serviceType = ServiceType::standardClean, .actualStartTime = nine, .actualEndTime = nine.addSecs(seconds)};
    };
    const struct {
        int seconds;
        double price;
        double hours;
        // The amount is minutes worked × price / estimated minutes, rounded once at the end. For
        // 80 minutes at $100 for 3 hours that is 80 × 100 / 180 = 44.44. Multiplying the rounded
        // figures in the text, 1.33 × 33.33, would give 44.33, so the text must not be used to
        // check the amount. Work beyond the estimate is billed in full: 3 hours against 1.5
        // doubles the price.
        std::int64_t cents;
        const char* text;
    } cases[] = {
        {135 * 60, 150.0, 3.0, 11250, "2.25 h \u00D7 $50.00/h = $112.50"},
        {80 * 60, 100.0, 3.0, 4444, "1.33 h \u00D7 $33.33/h = $44.44"},
        {79 * 60 + 31, 100.0, 3.0, 4444, "1.33 h \u00D7 $33.33/h = $44.44"}, // 1:19:31 is 80 minutes
        {90 * 60, 120.0, 2.0, 9000, "1.50 h \u00D7 $60.00/h = $90.00"},
        {3 * 3600, 80.0, 1.5, 16000, "3.00 h \u00D7 $53.33/h = $160.00"},
        // A half cent rounds away from zero, also where the estimate in minutes is not exact in binary
        // (1.1 h × 60 is 66.00000000000001): 33 × $150.01 / 66 is $75.005.
        {33 * 60, 150.01, 1.1, 7501, "0.55 h \u00D7 $136.37/h = $75.01"},
        {30 * 60, 100.01, 1.0, 5001, "0.50 h \u00D7 $100.01/h = $50.01"},
        {0, 150.0, 3.0, 0, "0.00 h \u00D7 $50.00/h = $0.00"},
    };
    for (const auto& c : cases) {
        const CatalogService service{.name = "Standard Clean", .basePrice = c.price, .estimatedHours = c.hours};
        const std::optional<HoursBilling> billing = hoursBilling(worked(c.seconds), service);
        // The checks below read through the optional, so the test has to stop here if it is empty.
        ASSERT_TRUE(billing.has_value()) << c.seconds;
        EXPECT_EQ(billing->amountCents, c.cents) << c.seconds << " " << c.price;
        EXPECT_EQ(hoursBillingText(*billing), QString::fromUtf8(c.text)) << c.seconds << " " << c.price;
    }

    const CatalogService standard{.name = "Standard Clean", .basePrice = 150.0, .estimatedHours = 3.0};
    const std::optional<HoursBilling> billing = hoursBilling(worked(135 * 60), standard);
    ASSERT_TRUE(billing.has_value());
    EXPECT_EQ(hoursBillingDescription(ServiceType::standardClean, *billing), "Standard Clean \u2014 2.25 h");

    // Nothing to bill without both times or without an estimate to take the rate from.
    Job unfinished = worked(3600);
    unfinished.actualEndTime.reset();
    EXPECT_FALSE(hoursBilling(unfinished, standard).has_value());
    // The rate is the price divided by the estimate, so an estimate of zero has no rate and must
    // give no billing instead of a division by zero.
    const CatalogService noHours{.name = "Standard Clean", .basePrice = 150.0, .estimatedHours = 0.0};
    EXPECT_FALSE(hoursBilling(worked(3600), noHours).has_value());
}

} // namespace
} // namespace brightwick
