#pragma once
// What the invoices list, the invoice page, the create and payment dialogs and the printed invoice show
// of an invoice, worked out without widgets: the listed invoices for a status filter, the overdue test,
// the row texts, the amounts of the create dialog, payment method labels, which status changes an
// invoice offers, and the business details kept in the settings.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "models/models.h"
#include "services/business_settings.h"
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

// The create dialog's figures, each to the cent: the amount text read as a decimal number (blanks around it
// ignored; 0 when it does not read as a number), the tax at the rate and the total, their sum.
inline constexpr double kInvoiceTaxRate = BusinessDetails::kDefaultTaxRate;
struct InvoiceAmounts {
    double amount = 0.0;
    double tax = 0.0;
    double total = 0.0;
    double rate = kInvoiceTaxRate;
};
// An amount as people type it: blanks around it, a leading "$", thousands grouped by commas ("$1,500.00");
// nothing when it does not read as a number. parseAmount gives 0 then.
std::optional<double> readAmount(const QString& text);
double parseAmount(const QString& text);
// What the create dialog says under the amount when it cannot make the invoice, or nothing: "Enter an
// amount, such as 150.00", "At least $0.01", "At most $1,000,000.00".
inline constexpr std::int64_t kMaxInvoiceAmountCents = 100'000'000;
std::optional<QString> invoiceAmountProblem(const QString& text);
InvoiceAmounts invoiceAmounts(const QString& amountText, double taxRate = kInvoiceTaxRate);
// How many other invoices carry this invoice's number (numbers made on two devices at once can meet
// after a sync), and what the invoice page says then: "Another invoice has the same number — tell them
// apart by client and date" ("2 other invoices have ...").
int invoicesSharingNumber(const std::vector<RecordPtr<Invoice>>& invoices, const Invoice& invoice);
QString sharedNumberText(int others);
// The invoices made for a job, in list order; the job page's button for one ("Invoice INV-2026-123456 ·
// $105.50 · Paid"), and the question before a second one ("This job already has invoice INV-... .
// Create another invoice for it?").
std::vector<RecordPtr<Invoice>> invoicesOfJob(const std::vector<RecordPtr<Invoice>>& invoices, const QString& jobId);
QString jobInvoiceText(const Invoice& invoice);
QString anotherInvoiceQuestion(const std::vector<RecordPtr<Invoice>>& existing);
// "Are you sure you want to delete invoice #INV-...?", and when payments were
// recorded on it, what goes with them: " Its 2 payments ($150.00) are deleted with it."
QString invoiceDeleteMessage(const Invoice& invoice);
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

// The catalog entry a job's invoice is priced by: the first active entry whose name stands for the job's
// service type ("deep" for a deep clean, "window" for window cleaning ...); null when no entry does.
RecordPtr<CatalogService> catalogEntryFor(ServiceType type, const std::vector<RecordPtr<CatalogService>>& catalog);
// The price a job's invoice starts from: that entry's base price; nothing when there is no entry.
std::optional<double> catalogPriceFor(ServiceType type, const std::vector<RecordPtr<CatalogService>>& catalog);

// Billing a finished job by the hours actually worked, at the entry's rate (its base price over its
// estimated hours): the hours rounded to the minute, the amount to the cent (half away from zero).
struct HoursBilling {
    int minutes = 0;
    double hourlyRate = 0.0; // base price / estimated hours, unrounded
    std::int64_t amountCents = 0;
};
// Nothing when the job lacks a start or an end time (workedMinutes) or the entry has no hours.
std::optional<HoursBilling> hoursBilling(const Job& job, const CatalogService& entry);
// "2.25 h"; "2.25 h × $50.00/h = $112.50"; the line's description "Standard Clean — 2.25 h".
QString billedHoursText(int minutes);
QString hoursBillingText(const HoursBilling& billing);
QString hoursBillingDescription(ServiceType type, const HoursBilling& billing);

} // namespace brightwick
