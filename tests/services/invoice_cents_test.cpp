// Money to the cent: an invoice made as the create dialog hands its figures over and paid by the amount
// due it shows is paid, with nothing due; the shown subtotal and tax add up to the shown total; sums are
// sums of the shown amounts; and numbers made back to back never repeat.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "core/time/money.h"
#include "services/collection_services.h"
#include "support/temp_store.h"
#include "views/client_views.h"
#include "views/invoice_views.h"

namespace brightwick::test {
namespace {

// "$1.06" back to cents.
std::int64_t shownCents(const QString& shown)
{
    QString digits = shown;
    digits.remove(QLatin1Char('$')).remove(QLatin1Char('.'));
    return digits.toLongLong();
}

// The amount text the create dialog reads for a number of cents: "1", "7.5", "1999.99".
QString typed(std::int64_t cents)
{
    QString text = QString::number(cents / 100);
    if (cents % 100 != 0)
        text += QStringLiteral(".%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    return text;
}

// Every amount from $0.01 to $2,000.00: the invoice the service would store (withCents over what the
// dialog hands over) paid by the shown amount due is paid, and the shown figures add up.
TEST(InvoiceCents, EveryAmountUpToTwoThousandDollarsSettlesAndAddsUp)
{
    int failures = 0;
    for (std::int64_t cents = 1; cents <= 200'000 && failures < 10; ++cents) {
        const InvoiceAmounts figures = invoiceAmounts(typed(cents));
        Invoice invoice = withCents(Invoice{.subtotal = figures.amount, .tax = figures.tax, .total = figures.total});
        const bool addsUp = shownCents(formatMoney(invoice.subtotal)) + shownCents(formatMoney(invoice.tax)) ==
                            shownCents(formatMoney(invoice.total));
        const QString due = formatMoney(invoice.amountDue());
        invoice.payments.push_back(Payment{.id = "p", .amount = parseAmount(due.mid(1))});
        invoice = withCents(invoice);
        const bool settles = statusForPayments(invoice) == InvoiceStatus::paid &&
                             formatMoney(invoice.amountDue()) == "$0.00" && !canRecordPayment(invoice);
        if (!addsUp || !settles) {
            ++failures;
            ADD_FAILURE() << typed(cents).toStdString() << ": subtotal " << formatMoney(invoice.subtotal).toStdString()
                          << " tax " << formatMoney(invoice.tax).toStdString() << " total "
                          << formatMoney(invoice.total).toStdString() << " due " << due.toStdString();
        }
    }
}

// Through the store: every odd whole dollar to $1,999 and a few amounts with cents, created as the dialog
// hands them over (total unrounded, as a caller may), then paid by the amount due shown.
TEST(InvoiceCents, TheServiceStoresCentsWhateverItIsHanded)
{
    TempStore temp;
    InvoiceService invoices(temp.store());
    std::vector<std::int64_t> amounts{1, 99, 3333, 105, 149'99};
    for (std::int64_t dollars = 1; dollars < 2000; dollars += 2)
        amounts.push_back(dollars * 100);
    for (const std::int64_t cents : amounts) {
        SCOPED_TRACE(typed(cents).toStdString());
        const double amount = fromCents(cents);
        const double tax = amount * kInvoiceTaxRate; // as an older dialog handed it over: unrounded
        const Invoice made = invoices.create(
            "c", DateTime::fromLocal(2025, 4, 1),
            {InvoiceItem{.description = "Cleaning", .quantity = 1, .unitPrice = amount, .total = amount}}, amount, tax,
            amount + tax);
        EXPECT_EQ(toCents(made.total), toCents(made.subtotal) + toCents(made.tax));
        EXPECT_EQ(made.total, roundToCents(made.total)); // stored as exact cents
        const QString due = formatMoney(made.amountDue());
        const Invoice paid = invoices.addPayment(made.id, {.amount = parseAmount(due.mid(1))});
        EXPECT_EQ(paid.status, InvoiceStatus::paid);
        EXPECT_EQ(formatMoney(paid.amountDue()), "$0.00");
    }
}

// An invoice stored before, with a fraction of a cent, shows and settles by the same rule.
TEST(InvoiceCents, AnInvoiceStoredWithAFractionOfACentShowsAndSettlesConsistently)
{
    TempStore temp;
    InvoiceService invoices(temp.store());
    Invoice old{.id = "old",
                .invoiceNumber = "INV-2025-000001",
                .clientId = "c",
                .subtotal = 1.0,
                .tax = 0.055,
                .total = 1.055,
                .status = InvoiceStatus::sent,
                .dueDate = DateTime::fromLocal(2025, 4, 1),
                .createdAt = DateTime::fromLocal(2025, 3, 1),
                .updatedAt = DateTime::fromLocal(2025, 3, 1)};
    temp.store().put("invoices", old.id, old.toJson());
    EXPECT_EQ(formatMoney(old.total), "$1.06");
    EXPECT_EQ(formatMoney(old.amountDue()), "$1.06");
    const Invoice paid = invoices.addPayment(old.id, {.amount = parseAmount(formatMoney(old.amountDue()).mid(1))});
    EXPECT_EQ(paid.status, InvoiceStatus::paid);
    EXPECT_EQ(paid.total, 1.06);
    EXPECT_EQ(paid.tax, 0.06);
}

// Three invoices of $33.33: the revenue is the sum of the totals as shown.
TEST(InvoiceCents, SumsAreSumsOfTheShownAmounts)
{
    std::vector<InvoicePtr> paid;
    for (int i = 0; i < 3; ++i)
        paid.push_back(std::make_shared<const Invoice>(
            Invoice{.id = QString::number(i), .clientId = "c", .total = 33.33, .status = InvoiceStatus::paid}));
    EXPECT_EQ(revenueText(clientFigures("c", {}, {}, paid).revenue), "$99.99");
    EXPECT_EQ(formatMoney(0.1 + 0.2), "$0.30");
    EXPECT_EQ(formatMoney(1.005), "$1.01"); // as written, not as the double falls
    EXPECT_EQ(formatMoney(-2.675), "$-2.68");
    EXPECT_EQ(formatMoney(149.5, 0), "$150");
    EXPECT_EQ(toCents(1.055), 106);
    EXPECT_EQ(taxCents(100, 0.055), 6);
    EXPECT_EQ(taxCents(4250, 0.055), 234);
    EXPECT_EQ(formatCents(-5), "$-0.05");
}

TEST(RecordNumbers, ThreeHundredInvoicesAndJobsMadeBackToBackHaveThreeHundredNumbersEach)
{
    TempStore temp;
    InvoiceService invoices(temp.store());
    JobService jobs(temp.store());
    QSet<QString> invoiceNumbers;
    QSet<QString> jobNumbers;
    for (int i = 0; i < 300; ++i) {
        const Invoice invoice = invoices.create("c", DateTime::fromLocal(2025, 4, 1), {}, 10, 0, 10);
        invoiceNumbers.insert(invoice.invoiceNumber);
        const Job job = jobs.create("c", "p", ServiceType::standardClean, DateTime::fromLocal(2025, 4, 1), "", 2);
        jobNumbers.insert(job.jobNumber);
        EXPECT_TRUE(QRegularExpression("^JOB-\\d{4}-\\d{6}$").match(job.jobNumber).hasMatch());
    }
    EXPECT_EQ(invoiceNumbers.size(), 300);
    EXPECT_EQ(jobNumbers.size(), 300);
    // The next free six digits when the clock's are taken.
    const DateTime at = DateTime::fromMSecsSinceEpoch(1767225599123); // ...599123 in 2025, New York
    EXPECT_EQ(makeRecordNumber("INV-", at, [](const QString& n) { return n == "INV-2025-599123"; }), "INV-2025-599124");
    EXPECT_EQ(makeRecordNumber("INV-", DateTime::fromMSecsSinceEpoch(1767225999999),
                               [](const QString& n) { return n == "INV-2025-999999"; }),
              "INV-2025-000000");
}

} // namespace
} // namespace brightwick::test
