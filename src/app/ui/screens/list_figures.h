#pragma once
// Figures the screens show that take a walk over a whole list (the open-job counts of the cleaners, the
// dashboard's invoice summary and active clients), kept with the list holder they come from
// (ListNotifier::derived): worked out once per announced list rather than on every visit of a screen,
// which is built anew each time. Once start-up's lists are loaded they are worked out in the turns
// right after, one figure a turn, so that the first visit of a screen finds them.
//
//     m_openJobs = openJobCountsOf(providers.jobListProvider());

#include <QHash>
#include <QString>

#include "providers/list_notifiers.h"
#include "views/dashboard_views.h"

namespace brightwick {

class ProviderContainer;

// The number of open jobs of each cleaner id (openJobCounts) of the current job list.
const QHash<QString, int>& openJobCountsOf(const JobListNotifier& jobs);
// The active clients of the current client list (activeClientCount).
int activeClientCountOf(const ClientListNotifier& clients);
// The summary of the current invoice list (summarizeInvoices).
const InvoiceSummary& invoiceSummaryOf(const InvoiceListNotifier& invoices);

// After start-up's background load, when one is under way: gives the freed memory back (glibc), works
// the figures out, and builds the client and property lists' indexes by id, a turn each on the event
// loop of `context`.
void workOutFiguresAfterLoad(ProviderContainer& container, QObject* context);

} // namespace brightwick
