#pragma once
// The one container of the process: it owns the services, the list holders, the theme state and the runner
// of "Sync Now", makes each on first use and keeps it until the container goes. Start-up hands it the
// opened store and the app's one sync service; tests build their own over a temporary store.

#include <memory>

#include "providers/list_notifiers.h"

namespace brightwick {

class CalendarService;
class ExportService;
class SeedService;
class StorageService;
class SyncRunner;
class SyncService;
class ThemeNotifier;

class ProviderContainer final {
public:
    // The store must be opened and outlive the container. The sync service, when given, is used by
    // syncServiceProvider(); without it the container makes one over the store on first use.
    explicit ProviderContainer(StorageService& store, SyncService* syncService = nullptr);
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    StorageService& storageProvider() const { return m_store; }
    ClientService& clientServiceProvider();
    PropertyService& propertyServiceProvider();
    JobService& jobServiceProvider();
    InvoiceService& invoiceServiceProvider();
    CleanerService& cleanerServiceProvider();
    ServiceCatalogService& serviceCatalogServiceProvider();
    SyncService& syncServiceProvider();
    // The one runner of "Sync Now" over the sync service and the store. It lives as long as the container,
    // so a sync goes on when the screen that started it is gone; its signals reach whoever listens.
    SyncRunner& syncRunnerProvider();
    CalendarService& calendarServiceProvider();
    // Backups go to the folder the store was opened in.
    ExportService& exportServiceProvider();
    SeedService& seedServiceProvider();
    NoteService& noteServiceProvider();

    // The list holders; each has loaded its list before it is first handed out.
    ClientListNotifier& clientListProvider();
    PropertyListNotifier& propertyListProvider();
    JobListNotifier& jobListProvider();
    InvoiceListNotifier& invoiceListProvider();
    CleanerListNotifier& cleanerListProvider();
    ServiceCatalogNotifier& serviceCatalogProvider();
    // The notes about clients; reloaded with the business lists once it has been handed out.
    NoteListNotifier& noteListProvider();

    ThemeNotifier& themeProvider();

    // Reloads the lists that backup import, clearing and demo data change, in this order: clients,
    // properties, jobs, invoices, cleaners, and the notes once they have been handed out.
    void refreshBusinessLists();
    // Reloads every list after a sync import: the five above, then the service catalog.
    void refreshAllLists();

private:
    StorageService& m_store;
    SyncService* m_sync;
    std::unique_ptr<SyncService> m_ownSync;
    std::unique_ptr<ClientService> m_clientService;
    std::unique_ptr<PropertyService> m_propertyService;
    std::unique_ptr<JobService> m_jobService;
    std::unique_ptr<InvoiceService> m_invoiceService;
    std::unique_ptr<CleanerService> m_cleanerService;
    std::unique_ptr<ServiceCatalogService> m_catalogService;
    std::unique_ptr<CalendarService> m_calendarService;
    std::unique_ptr<ExportService> m_exportService;
    std::unique_ptr<SeedService> m_seedService;
    std::unique_ptr<NoteService> m_noteService;
    std::unique_ptr<ClientListNotifier> m_clients;
    std::unique_ptr<PropertyListNotifier> m_properties;
    std::unique_ptr<JobListNotifier> m_jobs;
    std::unique_ptr<InvoiceListNotifier> m_invoices;
    std::unique_ptr<CleanerListNotifier> m_cleaners;
    std::unique_ptr<ServiceCatalogNotifier> m_catalog;
    std::unique_ptr<NoteListNotifier> m_notes;
    std::unique_ptr<ThemeNotifier> m_theme;
    // Last, so it goes first: it holds the sync service's import guard while it runs.
    std::unique_ptr<SyncRunner> m_syncRunner;
};

} // namespace brightwick
