#pragma once
// What the invoices list, the invoice page, the create and payment dialogs and the printed invoice show
// of an invoice, worked out without widgets: the listed invoices for a status filter, the overdue test,
// the row texts, the amounts of the create dialog, payment method labels, which status changes an
// invoice offers, and the business details kept in the settings.

#include <QString>

#include <optional>
#include <vector>

#include "models/models.h"
#include "services/record_cache.h"

namespace brightwick {

class StorageService;

using InvoicePtr = RecordPtr<Invoice>;

// Past its due date (earlier than `now`) and neither paid nor cancelled.
bool isOverdue(const Invoice& invoice, const DateTime& now);

// The row's leading icon: a check in a circle (`success`) when paid, else a warning triangle (`danger`)
// when overdue (isOverdue), else a receipt (`accent`).
struct InvoiceIcon {
    QString name;
    ColorRole role;
};
InvoiceIcon invoiceIcon(InvoiceStatus status, bool overdue);

// Row texts (the client's name: clientNameOrUnknown): "Due: Jan 5, 2025 | Total: $105.50"; and
// "Outstanding: $24.50" when the total less the payments is above 0 and the invoice is not cancelled.
QString invoiceDueLine(const Invoice& invoice);
std::optional<QString> invoiceOutstandingLine(const Invoice& invoice);

// The create dialog's figures: the amount text read as a decimal number (blanks around it ignored; 0 when
// it does not read as a number), the tax at the rate and the total.
inline constexpr double kInvoiceTaxRate = 0.055;
struct InvoiceAmounts {
    double amount = 0.0;
    double tax = 0.0;
    double total = 0.0;
};
double parseAmount(const QString& text);
InvoiceAmounts invoiceAmounts(const QString& amountText, double taxRate = kInvoiceTaxRate);
// "Tax (5.5%): $8.25" and "Total: $158.25".
QString invoiceTaxText(const InvoiceAmounts& amounts);
QString invoiceTotalText(const InvoiceAmounts& amounts);

// What the invoice page offers: "Mark as Sent" for a draft; "Cancel Invoice" and "Back to Draft" while no
// payment is recorded (cancel unless cancelled, back to draft unless a draft); recording a payment while
// the invoice is not cancelled and something is still due.
// "Cash", "Check", "Credit Card", "Debit Card", "Bank Transfer", "Venmo", "PayPal", "Zelle", "Other".
QString paymentMethodLabel(PaymentMethod method);

bool canMarkSent(const Invoice& invoice);
bool canCancel(const Invoice& invoice);
bool canReturnToDraft(const Invoice& invoice);
bool canRecordPayment(const Invoice& invoice);

// The price a job's invoice starts from: the base price of the first active catalog entry whose name
// stands for the job's service type ("deep" for a deep clean, "window" for window cleaning ...); nothing
// when no entry does.
std::optional<double> catalogPriceFor(ServiceType type, const std::vector<RecordPtr<CatalogService>>& catalog);

// The business's own details from the settings ("businessName", "businessAddress", "businessPhone",
// "businessEmail"); empty texts for absent keys.
struct BusinessDetails {
    QString name;
    QString address;
    QString phone;
    QString email;
};
BusinessDetails businessDetails(const StorageService& store);

} // namespace brightwick
