#include "providers/providers.h"

#include "core/theme/theme_provider.h"
#include "platform/folder_watcher.h"
#include "services/calendar_service.h"
#include "services/export_service.h"
#include "services/seed_service.h"
#include "services/sync_runner.h"
#include "services/sync_service.h"

namespace brightwick {

namespace {

template <typename T, typename... Args> T& lazy(std::unique_ptr<T>& slot, Args&&... args)
{
    if (!slot)
        slot = std::make_unique<T>(std::forward<Args>(args)...);
    return *slot;
}

// A holder is handed out only after its first load.
template <typename Notifier, typename Service> Notifier& lazyList(std::unique_ptr<Notifier>& slot, Service& service)
{
    if (!slot) {
        auto notifier = std::make_unique<Notifier>(service);
        notifier->refresh();
        slot = std::move(notifier);
    }
    return *slot;
}

} // namespace

ProviderContainer::ProviderContainer(StorageService& store, SyncService* syncService)
    : m_store(store), m_sync(syncService)
{
}

ProviderContainer::~ProviderContainer() = default;

ClientService& ProviderContainer::clientServiceProvider()
{
    return lazy(m_clientService, m_store);
}
PropertyService& ProviderContainer::propertyServiceProvider()
{
    return lazy(m_propertyService, m_store);
}
JobService& ProviderContainer::jobServiceProvider()
{
    return lazy(m_jobService, m_store);
}
InvoiceService& ProviderContainer::invoiceServiceProvider()
{
    return lazy(m_invoiceService, m_store);
}
CleanerService& ProviderContainer::cleanerServiceProvider()
{
    return lazy(m_cleanerService, m_store);
}
ServiceCatalogService& ProviderContainer::serviceCatalogServiceProvider()
{
    return lazy(m_catalogService, m_store);
}

SyncService& ProviderContainer::syncServiceProvider()
{
    if (!m_sync)
        m_sync = &lazy(m_ownSync, m_store);
    return *m_sync;
}

SyncRunner& ProviderContainer::syncRunnerProvider()
{
    return lazy(m_syncRunner, syncServiceProvider(), m_store);
}

CalendarService& ProviderContainer::calendarServiceProvider()
{
    return lazy(m_calendarService);
}
ExportService& ProviderContainer::exportServiceProvider()
{
    return lazy(m_exportService, m_store);
}
SeedService& ProviderContainer::seedServiceProvider()
{
    return lazy(m_seedService, m_store);
}

NoteService& ProviderContainer::noteServiceProvider()
{
    return lazy(m_noteService, m_store);
}

ClientListNotifier& ProviderContainer::clientListProvider()
{
    return lazyList(m_clients, clientServiceProvider());
}

PropertyListNotifier& ProviderContainer::propertyListProvider()
{
    return lazyList(m_properties, propertyServiceProvider());
}

JobListNotifier& ProviderContainer::jobListProvider()
{
    return lazyList(m_jobs, jobServiceProvider());
}

InvoiceListNotifier& ProviderContainer::invoiceListProvider()
{
    return lazyList(m_invoices, invoiceServiceProvider());
}

CleanerListNotifier& ProviderContainer::cleanerListProvider()
{
    return lazyList(m_cleaners, cleanerServiceProvider());
}

ServiceCatalogNotifier& ProviderContainer::serviceCatalogProvider()
{
    return lazyList(m_catalog, serviceCatalogServiceProvider());
}

NoteListNotifier& ProviderContainer::noteListProvider()
{
    return lazyList(m_notes, noteServiceProvider());
}

ThemeNotifier& ProviderContainer::themeProvider()
{
    return lazy(m_theme);
}

void ProviderContainer::refreshBusinessLists()
{
    clientListProvider().refresh();
    propertyListProvider().refresh();
    jobListProvider().refresh();
    invoiceListProvider().refresh();
    cleanerListProvider().refresh();
    if (m_notes)
        m_notes->refresh();
}

void ProviderContainer::refreshAllLists()
{
    refreshBusinessLists();
    serviceCatalogProvider().refresh();
}

} // namespace brightwick
