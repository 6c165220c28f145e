/*
 * Converts invoices, their line items and their payments between stored JSON maps and structs, and
 * works out what has been paid and what is owed. Reading an invoice hands each nested element to
 * the read function of its own type, and writing emits the keys in a fixed order. The balance
 * figures are derived from the payments, the stored total and the status at every call, so nothing
 * has to be refreshed after a payment is added or removed.
 */
#include "models/invoice.h"

#include "core/time/money.h"

namespace brightwick {

// Only wraps the map in a labelled reader; read does the work and also serves Invoice::fromJson,
// so a new field needs adding in read and in toJson.
InvoiceItem InvoiceItem::fromJson(const RecordMap& map)
{
    return read(json::Reader(map, "line item"));
}

InvoiceItem InvoiceItem::read(const json::Reader& r)
{
    InvoiceItem item;
    item.id = r.text("id");
    item.description = r.text("description");
    // The fallback of 1 matches the member's own default.
    item.quantity = r.integerOr("quantity", 1);
    item.unitPrice = r.real("unitPrice");
    item.total = r.real("total");
    item.order = r.integer("order");
    return item;
}

RecordMap InvoiceItem::toJson() const
{
    json::Writer w(6);
    w.text("id", id)
        .text("description", description)
        .integer("quantity", quantity)
        .real("unitPrice", unitPrice)
        .real("total", total)
        .integer("order", order);
    return w.take();
}

Payment Payment::fromJson(const RecordMap& map)
{
    return read(json::Reader(map, "payment"));
}

Payment Payment::read(const json::Reader& r)
{
    Payment p;
    p.id = r.text("id");
    p.invoiceId = r.text("invoiceId");
    p.amount = r.real("amount");
    // A missing or unknown method becomes "other" instead of failing the read, and toJson then
    // writes "other".
    p.paymentMethod = enumFromJson<PaymentMethod>(r.find("paymentMethod"));
    p.transactionId = r.optText("transactionId");
    p.notes = r.optText("notes");
    p.receivedAt = r.dateTime("receivedAt");
    p.createdBy = r.text("createdBy");
    return p;
}

RecordMap Payment::toJson() const
{
    json::Writer w(8);
    w.text("id", id)
        .text("invoiceId", invoiceId)
        .real("amount", amount)
        .add("paymentMethod", enumToJson(paymentMethod))
        .optText("transactionId", transactionId)
        .optText("notes", notes)
        .dateTime("receivedAt", receivedAt)
        .text("createdBy", createdBy);
    return w.take();
}

Invoice Invoice::fromJson(const RecordMap& map)
{
    const json::Reader r(map, "invoices");
    Invoice inv;
    inv.id = r.text("id");
    inv.invoiceNumber = r.text("invoiceNumber");
    inv.clientId = r.text("clientId");
    inv.jobId = r.optText("jobId");
    inv.lineItems = r.objects<InvoiceItem>("lineItems", &InvoiceItem::read);
    // The three amounts are taken as stored and not checked against the line items.
    inv.subtotal = r.real("subtotal");
    inv.tax = r.real("tax");
    inv.total = r.real("total");
    inv.status = enumFromJson<InvoiceStatus>(r.find("status"));
    inv.dueDate = r.dateTime("dueDate");
    inv.paidAt = r.optDateTime("paidAt");
    inv.sentAt = r.optDateTime("sentAt");
    inv.notes = r.optText("notes");
    inv.payments = r.objects<Payment>("payments", &Payment::read);
    inv.createdAt = r.dateTime("createdAt");
    inv.updatedAt = r.dateTime("updatedAt");
    inv.removedPaymentIds = r.textList("removedPaymentIds");
    inv.restoredPaymentIds = r.textList("restoredPaymentIds");
    return inv;
}

RecordMap Invoice::toJson() const
{
    json::Writer w(16);
    w.text("id", id)
        .text("invoiceNumber", invoiceNumber)
        .text("clientId", clientId)
        .optText("jobId", jobId)
        .objects("lineItems", lineItems)
        .real("subtotal", subtotal)
        .real("tax", tax)
        .real("total", total)
        .add("status", enumToJson(status))
        .dateTime("dueDate", dueDate)
        .optDateTime("paidAt", paidAt)
        .optDateTime("sentAt", sentAt)
        .optText("notes", notes)
        .objects("payments", payments)
        .dateTime("createdAt", createdAt)
        .dateTime("updatedAt", updatedAt);
    // Kept out of the chain above because these keys are conditional; an invoice with both lists
    // empty gets neither.
    if (!removedPaymentIds.isEmpty())
        w.textList("removedPaymentIds", removedPaymentIds);
    if (!restoredPaymentIds.isEmpty())
        w.textList("restoredPaymentIds", restoredPaymentIds);
    return w.take();
}

// Each payment is rounded before adding: two payments of 1.055 give 106 + 106 = 212 cents, while
// rounding their sum 2.11 would give 211. Without payments the result is 0.
std::int64_t Invoice::amountPaidCents() const
{
    std::int64_t sum = 0;
    for (const Payment& payment : payments)
        sum += toCents(payment.amount);
    return sum;
}

// A total of 100.00 with payments of 60.00 and 50.00 gives 10000 - 11000 = -1000. The status test
// comes first, so a cancelled invoice gives 0 even when payments were received.
std::int64_t Invoice::amountDueCents() const
{
    // Nothing is owed on a cancelled invoice.
    if (status == InvoiceStatus::cancelled)
        return 0;
    return toCents(total) - amountPaidCents();
}

double Invoice::amountPaid() const
{
    return fromCents(amountPaidCents());
}

double Invoice::amountDue() const
{
    return fromCents(amountDueCents());
}

} // namespace brightwick
