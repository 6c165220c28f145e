#pragma once
// An invoice billing one client, optionally for one job, with its line items and the payments received.
// "subtotal", "tax" and "total" hold what the invoice's maker computed; they are never recomputed here.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/json/record_reader.h"
#include "core/time/date_time.h"
#include "models/enums.h"

namespace brightwick {

// One billed line.
struct InvoiceItem {
    QString id{};
    QString description{};
    int quantity = 1;
    double unitPrice = 0.0;
    double total = 0.0; // the line total as stored
    int order = 0;      // position of the line

    // Throws RecordFormatError.
    static InvoiceItem fromJson(const RecordMap& map);
    static InvoiceItem read(const json::Reader& reader);
    RecordMap toJson() const;

    friend bool operator==(const InvoiceItem&, const InvoiceItem&) = default;
};

// One amount received against an invoice.
struct Payment {
    QString id{};
    QString invoiceId{};
    double amount = 0.0;
    PaymentMethod paymentMethod = PaymentMethod::other;
    std::optional<QString> transactionId{};
    std::optional<QString> notes{};
    DateTime receivedAt{};
    QString createdBy{}; // who recorded the payment

    // Throws RecordFormatError.
    static Payment fromJson(const RecordMap& map);
    static Payment read(const json::Reader& reader);
    RecordMap toJson() const;

    friend bool operator==(const Payment&, const Payment&) = default;
};

struct Invoice {
    QString id{};
    QString invoiceNumber{};
    QString clientId{};
    std::optional<QString> jobId{};
    std::vector<InvoiceItem> lineItems{};
    double subtotal = 0.0;
    double tax = 0.0;
    double total = 0.0;
    InvoiceStatus status = InvoiceStatus::draft;
    DateTime dueDate{};
    std::optional<DateTime> paidAt{};
    std::optional<DateTime> sentAt{};
    std::optional<QString> notes{};
    std::vector<Payment> payments{};
    DateTime createdAt{};
    DateTime updatedAt{};
    // The ids of payments deleted from this invoice, so that a sync that meets a version still holding
    // one does not bring it back ("removedPaymentIds", written after "updatedAt" and only when not empty).
    QStringList removedPaymentIds{};
    // The ids of payments put back after their deletion (an undo): a sync that meets a version still
    // listing one as removed keeps it ("restoredPaymentIds", after "removedPaymentIds", only when not
    // empty). Removing the payment again takes its id out.
    QStringList restoredPaymentIds{};

    // Throws RecordFormatError.
    static Invoice fromJson(const RecordMap& map);
    RecordMap toJson() const;

    // In whole cents (core/time/money.h: every amount rounded to cents as shown, then summed): the sum of
    // the payments, and "total" less it (negative when more was paid than billed; nothing on a cancelled
    // invoice). The doubles are the same
    // figures, exact to the cent.
    std::int64_t amountPaidCents() const;
    std::int64_t amountDueCents() const;
    double amountPaid() const;
    double amountDue() const;

    friend bool operator==(const Invoice&, const Invoice&) = default;
};

} // namespace brightwick
