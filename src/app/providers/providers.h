#pragma once
// The one container of the process: it owns the services, the list holders and the theme state, makes
// each on first use and keeps it until the container goes. Start-up hands it the
// opened store and the app's one sync service; tests build their own over a temporary store.

#include <functional>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "providers/list_notifiers.h"

namespace brightwick {

class AutoBackup;
class BackupService;
class CalendarFileWriter;
class CalendarService;
class ListLoader;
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
    // The one runner of imports and "Sync Now": the sync service's own, which runs the folder watch's
    // imports too. It lives as long as the service, so a sync goes on when the screen that started it is
    // gone; its signals reach whoever listens.
    SyncRunner& syncRunnerProvider();
    CalendarService& calendarServiceProvider();
    // The calendar file for calendar apps over the job, client, property and catalog lists. Start-up makes
    // it follow their changes (CalendarFileWriter::follow); without that it writes only when asked.
    CalendarFileWriter& calendarFileProvider();
    // Backups go to the folder the store was opened in.
    ExportService& exportServiceProvider();
    // The automatic backups (the "Brightwick Backups" folder of the data folder), and the runner of the
    // daily one on a worker thread.
    BackupService& backupServiceProvider();
    AutoBackup& autoBackupProvider();
    SeedService& seedServiceProvider();
    NoteService& noteServiceProvider();
    SeriesService& seriesServiceProvider();
    UndoService& undoServiceProvider();

    // The list holders; each has loaded its list before it is first handed out.
    ClientListNotifier& clientListProvider();
    PropertyListNotifier& propertyListProvider();
    JobListNotifier& jobListProvider();
    InvoiceListNotifier& invoiceListProvider();
    CleanerListNotifier& cleanerListProvider();
    ServiceCatalogNotifier& serviceCatalogProvider();
    // The notes about clients; reloaded with the business lists once it has been handed out.
    NoteListNotifier& noteListProvider();
    // The recurring series; a change to them reloads the jobs too.
    SeriesListNotifier& seriesListProvider();
    // "Undo" of a deletion: puts the records back and reloads the lists they belong to.
    UndoNotifier& undoProvider();
    // Writes the series' visits due from `today` up to the horizon (at start-up once the lists are
    // loaded, at midnight, and after each import). Returns how many were written.
    int rollSeriesForward(QDate today);

    ThemeNotifier& themeProvider();

    // ---- The first start: no start was recorded before this one (setting "first_started_at"). Start-up
    // calls noteStart() once, before the screens are made; it records this start. Without the call (tests)
    // no start is a first one.
    void noteStart();
    bool isFirstStart() const { return m_firstStart; }

    // Reloads the lists that backup import, clearing and demo data change, in this order: clients,
    // properties, jobs, invoices, cleaners, and the notes once they have been handed out.
    void refreshBusinessLists();
    // Reloads every list after a sync import: the five above, then the service catalog.
    void refreshAllLists();

    // ---- Loading at start-up without holding up the window (providers/list_loader.h). prepare makes
    // every list holder now, empty and loading (ListNotifier::isLoading); start, once the window has
    // painted, decodes the records on a worker thread, and each holder announces its list when it is
    // loaded. Holders made meanwhile (the notes) wait for the load too.
    void prepareBackgroundLoad();
    void startBackgroundLoad();
    // Null without a background load.
    ListLoader* listLoader() const { return m_loader.get(); }
    // What the loader loads: each collection, the record type its holder keeps, how a stored text is
    // decoded into one (on the worker), and the holder's load (on the event loop).
    struct LoadTarget {
        QString collection;
        const std::type_info* type = nullptr;
        std::function<void(std::string_view id, std::string_view text, StorageService::Decoded& out)> decode;
        std::function<void()> load;
    };
    std::vector<LoadTarget> loadTargets();

private:
    // After an import that changed records, every list is read again: wired once, with the sync service.
    void reloadListsAfterImports();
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
    std::unique_ptr<BackupService> m_backupService;
    std::unique_ptr<AutoBackup> m_autoBackup; // before the service it writes through goes
    bool m_firstStart = false;
    std::unique_ptr<SeedService> m_seedService;
    std::unique_ptr<NoteService> m_noteService;
    std::unique_ptr<SeriesService> m_seriesService;
    std::unique_ptr<UndoService> m_undoService;
    std::unique_ptr<ClientListNotifier> m_clients;
    std::unique_ptr<PropertyListNotifier> m_properties;
    std::unique_ptr<JobListNotifier> m_jobs;
    std::unique_ptr<InvoiceListNotifier> m_invoices;
    std::unique_ptr<CleanerListNotifier> m_cleaners;
    std::unique_ptr<ServiceCatalogNotifier> m_catalog;
    std::unique_ptr<NoteListNotifier> m_notes;
    std::unique_ptr<SeriesListNotifier> m_series;
    std::unique_ptr<UndoNotifier> m_undo;
    std::unique_ptr<ThemeNotifier> m_theme;
    std::unique_ptr<CalendarFileWriter> m_calendarFile; // before the lists it reads go
    std::unique_ptr<ListLoader> m_loader;               // before the holders it fills go
};

} // namespace brightwick
