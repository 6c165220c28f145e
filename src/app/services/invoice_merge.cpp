/*
 * Merges two versions of an invoice in one pass and answers the record to store, or none when the
 * stored one may stand. The later version is the base; the payments and removal lists of both are
 * combined by id, and the status and paid date are worked out again from the result. Wherever the
 * payments or the merged record cannot be read, it falls back to keeping the later version whole.
 */
#include "services/invoice_merge.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "models/invoice.h"
#include "services/collection_services.h"

namespace brightwick {

namespace {

constexpr const char* kPayments = "payments";
constexpr const char* kRemoved = "removedPaymentIds";
constexpr const char* kRestored = "restoredPaymentIds";

// An id that is missing, or is not text, reads as empty, which paymentsOf takes as a reason to
// refuse the whole list.
std::string paymentId(const RecordMap& payment)
{
    if (!payment.is_object())
        return {};
    const auto id = payment.find("id");
    return id != payment.end() && id->is_string() ? id->get<std::string>() : std::string();
}

// The payments of a version, or none when they are not a list of objects with ids.
std::optional<std::vector<const RecordMap*>> paymentsOf(const RecordMap& invoice)
{
    // The pointers lead into the invoice passed in, so that record must outlive them and stay
    // unchanged.
    std::vector<const RecordMap*> out;
    const auto list = invoice.find(kPayments);
    // No list means no payments and can still be merged; a list of another shape answers nullopt,
    // which ends the merge.
    if (list == invoice.end() || list->is_null())
        return out;
    if (!list->is_array())
        return std::nullopt;
    for (const RecordMap& payment : *list) {
        if (paymentId(payment).empty())
            return std::nullopt;
        out.push_back(&payment);
    }
    return out;
}

// Adds to the set rather than replacing it, so calling it for both versions gives their union.
// Entries that are not text are ignored.
void addRemoved(const RecordMap& invoice, std::set<std::string>& removed, const char* key = kRemoved)
{
    const auto list = invoice.find(key);
    if (list == invoice.end() || !list->is_array())
        return;
    for (const RecordMap& id : *list)
        if (id.is_string())
            removed.insert(id.get<std::string>());
}

std::string receivedAtOf(const RecordMap& payment)
{
    const auto at = payment.find("receivedAt");
    return at != payment.end() && at->is_string() ? at->get<std::string>() : std::string();
}

} // namespace

std::optional<RecordMap> mergeInvoiceVersions(const RecordMap& stored, const RecordMap& incoming,
                                              const DateTime& storedTime, const DateTime& incomingTime,
                                              const DateTime& now)
{
    // On equal times the stored version wins, so taking in the same version again writes nothing.
    const bool incomingWins = incomingTime > storedTime;
    const RecordMap& winner = incomingWins ? incoming : stored;
    const RecordMap& other = incomingWins ? stored : incoming;
    // The outcome without a merge: the incoming version if it is later, otherwise none, which
    // leaves the store alone.
    const auto plain = [&]() -> std::optional<RecordMap> {
        return incomingWins ? std::optional<RecordMap>(incoming) : std::nullopt;
    };
    const auto winnerPayments = paymentsOf(winner);
    const auto otherPayments = paymentsOf(other);
    if (!winnerPayments || !otherPayments)
        return plain();

    std::set<std::string> removed;
    addRemoved(winner, removed);
    addRemoved(other, removed);
    // A payment the later version put back after its removal (an undo) stays, whatever the other version
    // still lists as removed; one the later version lists as both removed and put back stays removed.
    std::set<std::string> winnerRestored;
    addRemoved(winner, winnerRestored, kRestored);
    std::set<std::string> winnerRemoved;
    addRemoved(winner, winnerRemoved);
    for (const std::string& id : winnerRestored)
        if (!winnerRemoved.contains(id))
            removed.erase(id);
    std::set<std::string> winnerIds;
    for (const RecordMap* payment : *winnerPayments)
        winnerIds.insert(paymentId(*payment));

    // The later version's payments that nobody removed, then those only the other version holds.
    std::vector<const RecordMap*> merged;
    // Set when the merged payments differ from the later version's own, either by one dropped or
    // by one gained.
    bool changed = false;
    for (const RecordMap* payment : *winnerPayments) {
        if (removed.contains(paymentId(*payment)))
            changed = true;
        else
            merged.push_back(payment);
    }
    for (const RecordMap* payment : *otherPayments) {
        const std::string id = paymentId(*payment);
        if (winnerIds.contains(id) || removed.contains(id))
            continue;
        // Remembering the id keeps a payment listed twice in the other version from being added
        // twice.
        winnerIds.insert(id);
        merged.push_back(payment);
        changed = true;
    }
    // A longer removal list is worth storing even with the same payments: without it a third
    // version could bring the removed payment back.
    if (!changed && removed == winnerRemoved)
        return plain();

    // A copy, because the merged pointers still lead into the two versions while the result's
    // payments are replaced.
    RecordMap result = winner;
    // One order whatever device merges: by the time received, then by id.
    std::stable_sort(merged.begin(), merged.end(), [](const RecordMap* a, const RecordMap* b) {
        // The times are compared as text; a payment without one has an empty text and sorts first.
        const std::string at = receivedAtOf(*a);
        const std::string bt = receivedAtOf(*b);
        return at != bt ? at < bt : paymentId(*a) < paymentId(*b);
    });
    RecordMap payments = RecordMap::array();
    for (const RecordMap* payment : merged)
        payments.push_back(*payment);
    result[kPayments] = std::move(payments);
    RecordMap removedList = RecordMap::array();
    for (const std::string& id : removed)
        removedList.push_back(id);
    if (!removed.empty())
        result[kRemoved] = std::move(removedList);
    else
        result.erase(kRemoved);

    // Status and "paidAt" as the merged payments give them.
    Invoice invoice;
    try {
        invoice = Invoice::fromJson(result);
    } catch (const RecordFormatError&) {
        return plain();
    }
    const InvoiceStatus status = statusForPayments(invoice);
    result["status"] = enumToJson(status);
    if (status == InvoiceStatus::paid) {
        // The later version may hold no paid date, for instance when the payment that settles the
        // invoice came from the other one. That version's date is used first, then the latest
        // receipt: payments of March 3 and March 7 give March 7.
        if (!invoice.paidAt) {
            std::optional<DateTime> paidAt;
            try {
                paidAt = Invoice::fromJson(other).paidAt;
            } catch (const RecordFormatError&) {
            }
            if (!paidAt) {
                for (const Payment& payment : invoice.payments)
                    if (!paidAt || payment.receivedAt > *paidAt)
                        paidAt = payment.receivedAt;
            }
            if (paidAt)
                result["paidAt"] = paidAt->toIsoString();
        }
    } else {
        result.erase("paidAt");
    }
    // With versions at 10:00:03.000 and 10:00:05.000 and a clock at 10:00:04.000, the result is
    // dated 10:00:05.001, so a slow clock cannot make it look older than its sources.
    const DateTime later = std::max(storedTime, incomingTime).addMicroseconds(1000);
    result["updatedAt"] = std::max(now, later).toIsoString();
    return result;
}

} // namespace brightwick
