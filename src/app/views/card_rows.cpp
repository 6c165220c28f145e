/*
 * Turns records into flat card rows of finished text, icon names and colour roles. The client
 * builders for properties, jobs and invoices first pick one client's records out of a full list;
 * the others make a row of every record they are given, so choosing the records is up to the
 * caller. Rows follow the order of the list being walked. Related records come through lookup
 * functions, and fields a builder leaves out keep CardRow's defaults.
 */
#include "views/card_rows.h"

#include "core/time/date_format.h"
#include "core/time/money.h"
#include "views/cleaner_views.h"
#include "views/client_views.h"
#include "views/invoice_views.h"
#include "views/job_views.h"
#include "views/property_views.h"
#include "views/record_names.h"

namespace brightwick {

// The type at the right is the stored name from enumName, not the label from enumLabel. No icon
// colour is set, so the icon takes the default accent role.
std::vector<CardRow> clientPropertyRows(const std::vector<RecordPtr<Property>>& properties, const QString& clientId)
{
    std::vector<CardRow> rows;
    for (const PropertyPtr& property : propertiesOfClient(properties, clientId))
        rows.push_back({.id = property->id,
                        .icon = propertyIconName(property->propertyType),
                        .title = property->name,
                        .lines = {property->fullAddress()},
                        .trailing = enumName(property->propertyType)});
    return rows;
}

// Builds each row in two steps, because the property line is added only if the lookup finds
// something. `propertyOf` must hold a function: calling an empty std::function throws.
std::vector<CardRow> clientJobRows(const std::vector<RecordPtr<Job>>& jobs, const QString& clientId,
                                   const PropertyLookup& propertyOf)
{
    std::vector<CardRow> rows;
    for (const JobPtr& job : jobsOfClient(jobs, clientId)) {
        const bool done = job->status == JobStatus::completed;
        // Completion is tested before the series, so a completed visit of a recurring job shows
        // the check and not the repeat icon.
        CardRow row{.id = job->id,
                    .icon = done                  ? QStringLiteral("check_circle")
                            : job->recurringJobId ? QStringLiteral("event_repeat")
                                                  : QStringLiteral("schedule"),
                    .iconColor = done ? ColorRole::success : ColorRole::accent,
                    .title = clientJobTitle(*job),
                    .lines = {jobScheduleText(*job)}};
        // A job whose property is not found keeps its schedule as the one line, with no
        // placeholder text. The pointer is used just within this pass of the loop.
        if (const Property* property = propertyOf(job->propertyId))
            row.lines << property->name;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<CardRow> clientInvoiceRows(const std::vector<RecordPtr<Invoice>>& invoices, const QString& clientId)
{
    std::vector<CardRow> rows;
    for (const InvoicePtr& invoice : invoicesOfClient(invoices, clientId)) {
        // One colour serves both the icon and the chip, so the two cannot disagree about the
        // status.
        const ColorRole color = clientInvoiceColor(invoice->status);
        // The icon separates paid from everything else; the other statuses share the receipt and
        // differ by colour and chip text.
        const bool paid = invoice->status == InvoiceStatus::paid;
        rows.push_back({.id = invoice->id,
                        .icon = paid ? QStringLiteral("check_circle") : QStringLiteral("receipt"),
                        .iconColor = color,
                        .title = invoice->invoiceNumber,
                        .lines = {clientInvoiceSubtitle(*invoice)},
                        .chip = enumName(invoice->status),
                        .chipColor = color});
    }
    return rows;
}

std::vector<CardRow> noteRows(const std::vector<RecordPtr<Note>>& notes)
{
    std::vector<CardRow> rows;
    // Each note gives exactly one row, so a single allocation is enough.
    rows.reserve(notes.size());
    for (const NotePtr& note : notes)
        rows.push_back({.id = note->id,
                        .icon = QStringLiteral("sticky_note_2"),
                        .title = noteDateText(*note),
                        .lines = {note->text}});
    return rows;
}

namespace {

// The shared shape of a cleaner's job rows; the callers supply what differs, namely the subtitle,
// icon and colour. `client` may be null, in which case clientNameOrUnknown provides the name.
CardRow cleanerJobRow(const Job& job, const Client* client, const QString& subtitle, const QString& icon,
                      ColorRole role)
{
    return {.id = job.id,
            .icon = icon,
            .iconColor = role,
            .title = clientNameOrUnknown(client) + QStringLiteral(" - ") + job.jobNumber,
            .lines = {subtitle}};
}

} // namespace

// Does not check that a job is active: whatever is passed gets a row with the icon and colour of
// its own status. Both lookups run once per job, so their cost is multiplied by the length of the
// list.
std::vector<CardRow> cleanerActiveJobRows(const std::vector<RecordPtr<Job>>& jobs, const ClientLookup& clientOf,
                                          const PropertyLookup& propertyOf)
{
    std::vector<CardRow> rows;
    rows.reserve(jobs.size());
    for (const JobPtr& job : jobs)
        rows.push_back(cleanerJobRow(*job, clientOf(job->clientId),
                                     DateFormat::format(skeleton::yMMMd, job->scheduledDate) + QStringLiteral(" | ") +
                                         propertyNameOrUnknown(propertyOf(job->propertyId)),
                                     enumIcon(job->status), enumColor(job->status)));
    return rows;
}

// The check and the success colour are fixed and the job's status is not read, so the caller must
// pass completed jobs only.
std::vector<CardRow> cleanerCompletedJobRows(const std::vector<RecordPtr<Job>>& jobs, const ClientLookup& clientOf)
{
    std::vector<CardRow> rows;
    rows.reserve(jobs.size());
    for (const JobPtr& job : jobs)
        rows.push_back(cleanerJobRow(*job, clientOf(job->clientId),
                                     DateFormat::format(skeleton::yMMMd, job->scheduledDate),
                                     QStringLiteral("check_circle"), ColorRole::success));
    return rows;
}

// On the card, availability shows only as an icon and a colour, so the spoken text adds it in
// words.
std::vector<CardRow> slotRows(const std::vector<CleanerAvailability>& slots)
{
    std::vector<CardRow> rows;
    rows.reserve(slots.size());
    for (const CleanerAvailability& slot : slots)
        rows.push_back({.id = slot.id,
                        .icon = slot.available ? QStringLiteral("check_circle") : QStringLiteral("cancel"),
                        .iconColor = slot.available ? ColorRole::success : ColorRole::danger,
                        .title = dayName(slot.dayOfWeek),
                        .lines = {slotTimesText(slot)},
                        .spoken = slotText(slot) + (slot.available ? QStringLiteral(", available")
                                                                   : QStringLiteral(", not available"))});
    return rows;
}

std::vector<CardRow> paymentRows(const Invoice& invoice)
{
    std::vector<CardRow> rows;
    rows.reserve(invoice.payments.size());
    for (const Payment& payment : invoice.payments) {
        // This text is both the card's title and the beginning of what is spoken, so a part added
        // here reaches both.
        QString what = DateFormat::format(skeleton::yMMMd, payment.receivedAt) + QStringLiteral(" \u00b7 ") +
                       paymentMethodLabel(payment.paymentMethod);
        // The reference may be absent or present but empty, and both leave the "Ref." part out.
        // The presence test must come first, because the second one dereferences the value.
        if (payment.transactionId && !payment.transactionId->isEmpty())
            what += QStringLiteral(" \u00b7 Ref. ") + *payment.transactionId;
        // The icon is left empty, unlike in the other rows.
        rows.push_back({.id = payment.id,
                        .title = what,
                        .trailing = formatMoney(payment.amount),
                        .spoken = what + QStringLiteral(", ") + formatMoney(payment.amount)});
    }
    return rows;
}

} // namespace brightwick
