#include "ui/screens/list_figures.h"

#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <functional>
#include <vector>

#include "providers/list_loader.h"
#include "providers/providers.h"
#include "views/cleaner_views.h"

namespace brightwick {

namespace {

struct OpenJobCountsTag {};
struct ActiveClientsTag {};
struct InvoiceSummaryTag {};

// Runs each step in a turn of its own on the event loop, while the context lives.
void runTurns(QObject* context, const std::vector<std::function<void()>>& steps)
{
    for (const std::function<void()>& step : steps)
        QTimer::singleShot(0, context, step);
}

} // namespace

const QHash<QString, int>& openJobCountsOf(const JobListNotifier& jobs)
{
    return jobs.derived<OpenJobCountsTag>([&] { return openJobCounts(jobs.state()); });
}

int activeClientCountOf(const ClientListNotifier& clients)
{
    return clients.derived<ActiveClientsTag>([&] { return activeClientCount(clients.state()); });
}

const InvoiceSummary& invoiceSummaryOf(const InvoiceListNotifier& invoices)
{
    return invoices.derived<InvoiceSummaryTag>([&] { return summarizeInvoices(invoices.state()); });
}

void workOutFiguresAfterLoad(ProviderContainer& container, QObject* context)
{
    ProviderContainer* providers = &container;
    const auto start = [providers, context] {
        runTurns(context, {
                              // The load freed the decoding's memory in hundreds of thousands of small pieces: the free
                              // pages among them go back to the system (about 15 MB with ten years of records).
                              [] {
#if defined(__GLIBC__)
                                  malloc_trim(0);
#endif
                              },
                              [providers] { openJobCountsOf(providers->jobListProvider()); },
                              [providers] { invoiceSummaryOf(providers->invoiceListProvider()); },
                              [providers] {
                                  activeClientCountOf(providers->clientListProvider());
                                  providers->clientListProvider().indexById(QString());
                                  providers->propertyListProvider().indexById(QString());
                              },
                          });
    };
    if (ListLoader* loader = container.listLoader(); loader && !loader->isDone())
        QObject::connect(loader, &ListLoader::finished, context, start);
}

} // namespace brightwick
