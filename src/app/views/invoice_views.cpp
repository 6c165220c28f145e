/*
 * Turns invoices, typed amounts and worked job hours into the texts, flags and figures a screen
 * shows, without changing the records passed in. Typed text goes through readAmount, then to
 * cents, and invoiceAmounts adds the tax to it. Unreadable text counts as 0 there, so
 * invoiceAmountProblem is what tells a bad entry from a real figure. A job is priced by finding a
 * catalog entry, passing it to hoursBilling and handing the result to the text functions. Sums and
 * limits are worked out in whole cents, and the functions keep no state between calls.
 */
#include "views/invoice_views.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "core/storage/storage_service.h"
#include "core/time/date_format.h"
#include "core/time/money.h"
#include "views/job_views.h"

namespace brightwick {

// The comparison is strict, so an invoice due exactly at `now` is not yet overdue.
bool isOverdue(const Invoice& invoice, const DateTime& now)
{
    return invoice.dueDate < now && invoice.status != InvoiceStatus::paid && invoice.status != InvoiceStatus::cancelled;
}

InvoiceIcon invoiceIcon(InvoiceStatus status, bool overdue)
{
    // Paid is tested first, so a paid invoice keeps its check mark even if the caller passes
    // `overdue` as true.
    if (status == InvoiceStatus::paid)
        return {QStringLiteral("check_circle"), ColorRole::success};
    if (overdue)
        return {QStringLiteral("warning"), ColorRole::danger};
    return {QStringLiteral("receipt"), ColorRole::accent};
}

QString invoiceDueLine(const Invoice& invoice)
{
    return QStringLiteral("Due: ") + DateFormat::format(skeleton::yMMMd, invoice.dueDate) +
           QStringLiteral(" | Total: ") + formatMoney(invoice.total);
}

std::optional<QString> invoiceOutstandingLine(const Invoice& invoice)
{
    // An overpaid invoice has a negative amount due and gets no line, like a settled one. The paid
    // status itself is not looked at, only the cents.
    if (invoice.status == InvoiceStatus::cancelled || invoice.amountDueCents() <= 0)
        return std::nullopt;
    return QStringLiteral("Outstanding: ") + formatMoney(invoice.amountDue());
}

std::optional<double> readAmount(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('$')))
        trimmed = trimmed.mid(1).trimmed();
    // Thousands as people type them: "1,500.00".
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    if (grouped.match(trimmed).hasMatch())
        trimmed.remove(QLatin1Char(','));
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double parseAmount(const QString& text)
{
    return readAmount(text).value_or(0.0);
}

std::optional<QString> invoiceAmountProblem(const QString& text)
{
    const std::optional<double> amount = readAmount(text);
    if (!amount)
        return QStringLiteral("Enter an amount, such as 150.00");
    // The limits are tested on the same cents that invoiceAmounts works with. Zero and negative
    // amounts both end up in the first test.
    const std::int64_t cents = toCents(*amount);
    if (cents < 1)
        return QStringLiteral("At least $0.01");
    // The maximum itself is allowed. The message spells the limit out, so it must change together
    // with kMaxInvoiceAmountCents.
    if (cents > kMaxInvoiceAmountCents)
        return QStringLiteral("At most $1,000,000.00");
    return std::nullopt;
}

InvoiceAmounts invoiceAmounts(const QString& amountText, double taxRate)
{
    // To the cent, as the invoice service stores them: the shown amount plus the shown tax is the total.
    const std::int64_t amount = toCents(parseAmount(amountText));
    const std::int64_t tax = taxCents(amount, taxRate);
    // The sum is taken in integer cents: 15000 plus a tax of 825 gives 15825. The rate travels
    // along so that invoiceTaxText names the one the tax was worked out with.
    return {fromCents(amount), fromCents(tax), fromCents(amount + tax), taxRate};
}

// Status plays no part, so cancelled invoices of the job are returned too.
std::vector<RecordPtr<Invoice>> invoicesOfJob(const std::vector<RecordPtr<Invoice>>& invoices, const QString& jobId)
{
    std::vector<RecordPtr<Invoice>> out;
    for (const RecordPtr<Invoice>& invoice : invoices)
        if (invoice->jobId == jobId)
            out.push_back(invoice);
    return out;
}

QString jobInvoiceText(const Invoice& invoice)
{
    return QStringLiteral("Invoice ") + invoice.invoiceNumber + QStringLiteral(" \u00b7 ") +
           formatMoney(invoice.total) + QStringLiteral(" \u00b7 ") + enumLabel(invoice.status);
}

// Expects at least one invoice; an empty list would give the plural sentence without a number in
// it.
QString anotherInvoiceQuestion(const std::vector<RecordPtr<Invoice>>& existing)
{
    QStringList numbers;
    for (const RecordPtr<Invoice>& invoice : existing)
        numbers << invoice->invoiceNumber;
    const QString has = existing.size() == 1 ? QStringLiteral("This job already has invoice ")
                                             : QStringLiteral("This job already has invoices ");
    return has + numbers.join(QStringLiteral(", ")) + QStringLiteral(". Create another invoice for it?");
}

QString invoiceDeleteMessage(const Invoice& invoice)
{
    QString message =
        QStringLiteral("Are you sure you want to delete invoice #") + invoice.invoiceNumber + QStringLiteral("?");
    // Without payments neither branch runs and the message ends at the question.
    const auto count = invoice.payments.size();
    if (count == 1)
        message += QStringLiteral(" Its payment (") + formatCents(invoice.amountPaidCents()) +
                   QStringLiteral(") is deleted with it.");
    else if (count > 1)
        message += QStringLiteral(" Its ") + QString::number(count) + QStringLiteral(" payments (") +
                   formatCents(invoice.amountPaidCents()) + QStringLiteral(") are deleted with it.");
    return message;
}

int invoicesSharingNumber(const std::vector<RecordPtr<Invoice>>& invoices, const Invoice& invoice)
{
    return static_cast<int>(std::count_if(invoices.begin(), invoices.end(), [&](const RecordPtr<Invoice>& other) {
        // The id test keeps the invoice from counting itself when it is in the list.
        return other->id != invoice.id && other->invoiceNumber == invoice.invoiceNumber;
    }));
}

// Meant for a count of 1 or more; 0 would read "0 other invoices have".
QString sharedNumberText(int others)
{
    const QString who = others == 1 ? QStringLiteral("Another invoice has")
                                    : QString::number(others) + QStringLiteral(" other invoices have");
    return who + QStringLiteral(" the same number \u2014 tell them apart by client and date");
}

QString invoiceTaxText(const InvoiceAmounts& amounts)
{
    return QStringLiteral("Tax (") + taxRateText(amounts.rate) + QStringLiteral("): ") + formatMoney(amounts.tax);
}

QString invoiceTotalText(const InvoiceAmounts& amounts)
{
    return QStringLiteral("Total: ") + formatMoney(amounts.total);
}

QString paymentMethodLabel(PaymentMethod method)
{
    // With no default label, a compiler can warn when a new method is not handled here. `other`
    // leaves the switch for the final return, which also catches values outside the enumeration.
    switch (method) {
    case PaymentMethod::cash:
        return QStringLiteral("Cash");
    case PaymentMethod::check:
        return QStringLiteral("Check");
    case PaymentMethod::creditCard:
        return QStringLiteral("Credit Card");
    case PaymentMethod::debitCard:
        return QStringLiteral("Debit Card");
    case PaymentMethod::bankTransfer:
        return QStringLiteral("Bank Transfer");
    case PaymentMethod::venmo:
        return QStringLiteral("Venmo");
    case PaymentMethod::paypal:
        return QStringLiteral("PayPal");
    case PaymentMethod::zelle:
        return QStringLiteral("Zelle");
    case PaymentMethod::other:
        break;
    }
    return QStringLiteral("Other");
}

bool canMarkSent(const Invoice& invoice)
{
    // A recorded payment makes this test, canCancel and canReturnToDraft all false, whatever the
    // status.
    return invoice.status == InvoiceStatus::draft && invoice.payments.empty();
}

bool canCancel(const Invoice& invoice)
{
    return invoice.status != InvoiceStatus::cancelled && invoice.payments.empty();
}

bool canReturnToDraft(const Invoice& invoice)
{
    // A cancelled invoice passes too, so going back to draft undoes a cancellation.
    return invoice.status != InvoiceStatus::draft && invoice.payments.empty();
}

bool canRecordPayment(const Invoice& invoice)
{
    // The exact opposite of the test in invoiceOutstandingLine, so payment is offered just when
    // that line is shown. Drafts qualify as well.
    return invoice.status != InvoiceStatus::cancelled && invoice.amountDueCents() > 0;
}

RecordPtr<CatalogService> catalogEntryFor(ServiceType type, const std::vector<RecordPtr<CatalogService>>& catalog)
{
    // List order decides between two active entries for the same service type.
    for (const auto& entry : catalog)
        if (entry->active && serviceTypeForName(entry->name) == type)
            return entry;
    return nullptr;
}

std::optional<double> catalogPriceFor(ServiceType type, const std::vector<RecordPtr<CatalogService>>& catalog)
{
    if (const auto entry = catalogEntryFor(type, catalog))
        return entry->basePrice;
    return std::nullopt;
}

std::optional<HoursBilling> hoursBilling(const Job& job, const CatalogService& entry)
{
    const std::optional<int> minutes = workedMinutes(job);
    // Written as !(x > 0) so that NaN is refused along with zero and negative hours; the divisions
    // below rely on this.
    if (!minutes || !(entry.estimatedHours > 0) || !std::isfinite(entry.estimatedHours))
        return std::nullopt;
    // minutes × price / (60 × hours), in cents. When the estimate is a whole number of minutes (1.5 h, 2.25 h)
    // the quotient is worked out in integers, so that halves round as written ($44.445 is $44.45).
    const std::int64_t priceCents = toCents(entry.basePrice);
    const double estimateMinutes = entry.estimatedHours * 60.0;
    const std::int64_t numerator = static_cast<std::int64_t>(*minutes) * priceCents;
    std::int64_t cents = 0;
    // The tolerance absorbs floating-point error from the multiplication by 60. `whole > 0`
    // prevents a division by zero for a tiny estimate, and a negative numerator is left to llround
    // because the integer formula rounds correctly only from zero up.
    if (const double whole = std::round(estimateMinutes);
        std::abs(estimateMinutes - whole) < 1e-9 && whole > 0 && numerator >= 0) {
        const auto denominator = static_cast<std::int64_t>(whole);
        // Adding half the denominator before the truncating division rounds halves up. For 60
        // minutes at $88.89 per 2 h, the numerator is 533340 and the denominator 120, so 1066800 /
        // 240 = 4445 cents.
        cents = (2 * numerator + denominator) / (2 * denominator);
    } else {
        cents = static_cast<std::int64_t>(std::llround(static_cast<double>(numerator) / estimateMinutes));
    }
    // The amount is not derived from the hourly rate, which may be a repeating fraction. $100.00
    // over 3 h is 33.333... an hour, yet 180 minutes still bill exactly 10000 cents.
    return HoursBilling{
        .minutes = *minutes, .hourlyRate = entry.basePrice / entry.estimatedHours, .amountCents = cents};
}

QString billedHoursText(int minutes)
{
    // Dividing by 60.0 keeps the fraction: 135 minutes give "2.25 h". The text is rounded, 50
    // minutes being "0.83 h", so amounts must come from the minutes.
    return QString::number(minutes / 60.0, 'f', 2) + QStringLiteral(" h");
}

QString hoursBillingText(const HoursBilling& billing)
{
    return billedHoursText(billing.minutes) + QStringLiteral(" \u00D7 ") + formatMoney(billing.hourlyRate) +
           QStringLiteral("/h = ") + formatCents(billing.amountCents);
}

QString hoursBillingDescription(ServiceType type, const HoursBilling& billing)
{
    return enumLabel(type) + QStringLiteral(" \u2014 ") + billedHoursText(billing.minutes);
}

} // namespace brightwick
