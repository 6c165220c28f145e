#include "views/invoice_views.h"

#include <cmath>

#include "core/storage/storage_service.h"
#include "core/time/date_format.h"
#include "core/time/money.h"

namespace brightwick {

namespace {

// Amounts compare in whole cents, so that sums of payments such as 50.0 + 25.5 + 24.5 that miss the
// total by a rounding error count as settled.
std::int64_t cents(double amount)
{
    return std::isfinite(amount) ? std::llround(amount * 100.0) : 0;
}

} // namespace

bool isOverdue(const Invoice& invoice, const DateTime& now)
{
    return invoice.dueDate < now && invoice.status != InvoiceStatus::paid && invoice.status != InvoiceStatus::cancelled;
}

InvoiceIcon invoiceIcon(InvoiceStatus status, bool overdue)
{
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
    if (invoice.status == InvoiceStatus::cancelled || cents(invoice.amountDue()) <= 0)
        return std::nullopt;
    return QStringLiteral("Outstanding: ") + formatMoney(invoice.amountDue());
}

double parseAmount(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

InvoiceAmounts invoiceAmounts(const QString& amountText, double taxRate)
{
    const double amount = parseAmount(amountText);
    const double tax = taxRate * amount;
    return {amount, tax, amount + tax};
}

QString invoiceTaxText(const InvoiceAmounts& amounts)
{
    return QStringLiteral("Tax (5.5%): ") + formatMoney(amounts.tax);
}

QString invoiceTotalText(const InvoiceAmounts& amounts)
{
    return QStringLiteral("Total: ") + formatMoney(amounts.total);
}

QString paymentMethodLabel(PaymentMethod method)
{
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
    return invoice.status == InvoiceStatus::draft && invoice.payments.empty();
}

bool canCancel(const Invoice& invoice)
{
    return invoice.status != InvoiceStatus::cancelled && invoice.payments.empty();
}

bool canReturnToDraft(const Invoice& invoice)
{
    return invoice.status != InvoiceStatus::draft && invoice.payments.empty();
}

bool canRecordPayment(const Invoice& invoice)
{
    return invoice.status != InvoiceStatus::cancelled && cents(invoice.amountDue()) > 0;
}

std::optional<double> catalogPriceFor(ServiceType type, const std::vector<RecordPtr<CatalogService>>& catalog)
{
    for (const auto& entry : catalog)
        if (entry->active && serviceTypeForName(entry->name) == type)
            return entry->basePrice;
    return std::nullopt;
}

BusinessDetails businessDetails(const StorageService& store)
{
    const auto get = [&](const char* key) { return store.getSetting(QString::fromLatin1(key)).value_or(QString()); };
    return {get("businessName"), get("businessAddress"), get("businessPhone"), get("businessEmail")};
}

} // namespace brightwick
