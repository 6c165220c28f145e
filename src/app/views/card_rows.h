#pragma once
// The cards of the detail pages' lists, worked out without widgets: a client's properties, jobs, invoices
// and notes, a cleaner's jobs and weekly slots, an invoice's payments. Each is a CardRow keyed by the
// record's id, so the page's list model (CardRowModel) brings its rows to them in place.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "models/color_role.h"
#include "models/models.h"
#include "models/note.h"
#include "services/record_cache.h"

namespace brightwick {

// One card whose texts are worked out when the list is built.
struct CardRow {
    QString id{};
    QString icon{};
    ColorRole iconColor = ColorRole::accent;
    QString title{};
    QStringList lines{};
    QString trailing{};
    QString chip{};
    ColorRole chipColor = ColorRole::accent;
    QString spoken{}; // what a screen reader says of the card; empty: its texts, joined

    const QString& key() const { return id; }
    bool operator==(const CardRow&) const = default;
};

// The property a job refers to, or null (a lookup in the property list).
using PropertyLookup = std::function<const Property*(const QString& propertyId)>;
// The client a job refers to, or null.
using ClientLookup = std::function<const Client*(const QString& clientId)>;

// A client's page. Properties: the type's icon, the name, the address, the type at the right. Jobs: a
// check in `success` once completed, else a clock (the repeat icon for a visit of a recurring series); "JOB-… - Deep
// Clean", when it is, and the property's name. Invoices: the number, "Due: … | $150.00" and the status chip, coloured
// by status.
std::vector<CardRow> clientPropertyRows(const std::vector<RecordPtr<Property>>& properties, const QString& clientId);
std::vector<CardRow> clientJobRows(const std::vector<RecordPtr<Job>>& jobs, const QString& clientId,
                                   const PropertyLookup& propertyOf);
std::vector<CardRow> clientInvoiceRows(const std::vector<RecordPtr<Invoice>>& invoices, const QString& clientId);
// A client's notes, newest first as the note list keeps them: the date line ("… · edited …") as the
// title and the text as the one line.
std::vector<CardRow> noteRows(const std::vector<RecordPtr<Note>>& notes);

// A cleaner's page: "<client> - JOB-…" over the day (and, for active jobs, "| <property>"), in the status
// colour for active jobs and a check in `success` for completed ones.
std::vector<CardRow> cleanerActiveJobRows(const std::vector<RecordPtr<Job>>& jobs, const ClientLookup& clientOf,
                                          const PropertyLookup& propertyOf);
std::vector<CardRow> cleanerCompletedJobRows(const std::vector<RecordPtr<Job>>& jobs, const ClientLookup& clientOf);
// Weekly slots: the day's name, a check in `success` (available) or a cross in `danger`, the times
// ("Mon", "09:00 - 17:00"); spoken "Mon 09:00 - 17:00, available".
std::vector<CardRow> slotRows(const std::vector<CleanerAvailability>& slots);

// An invoice's payments in the order recorded: "Jan 5, 2025 · Card · Ref. 1042" and the amount received at
// the right ("$50.00").
std::vector<CardRow> paymentRows(const Invoice& invoice);

} // namespace brightwick
