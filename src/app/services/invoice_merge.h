#pragma once
// Two versions of one invoice meeting in a sync. Payments live inside the invoice record, so keeping the
// later version whole would lose a payment recorded on the other device between two syncs. Instead the
// later version keeps its fields and takes the payments of both, by payment id, less those that either
// version removed ("removedPaymentIds", the union of both, less the ids the later version lists in
// "restoredPaymentIds" and not as removed: a payment put back by an undo); its status and "paidAt" follow the merged
// payments. When that adds to what the later version holds, the result is dated `now` (at least a
// millisecond after both versions), so that builds comparing time stamps only take it in as well.
//
//     if (auto merged = mergeInvoiceVersions(stored, incoming, storedTime, incomingTime, now))
//         store(*merged);

#include <optional>

#include "core/json/record_reader.h"
#include "core/time/date_time.h"

namespace brightwick {

// The record to store, or none when the stored version stands as it is. A version whose payments lack
// ids, or that does not read as an invoice, falls back to the later version whole (the stored one on a tie).
std::optional<RecordMap> mergeInvoiceVersions(const RecordMap& stored, const RecordMap& incoming,
                                              const DateTime& storedTime, const DateTime& incomingTime,
                                              const DateTime& now);

} // namespace brightwick
