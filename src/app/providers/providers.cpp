/*
 * Makes each service and list holder on first request, keeps it in its own slot and hands out
 * references to it. A list holder normally reads its records before it is returned; while a
 * background load is unfinished it is returned empty and marked as loading, and the loader fills
 * it through the callbacks from loadTargets(). Data that changes underneath comes back as reloads:
 * a sync import refreshes the lists and then writes due series visits, while an undo refreshes
 * only the collections it restored. prepareBackgroundLoad() has to run before
 * startBackgroundLoad(), because it makes both the loader and the holders that the callbacks use
 * directly.
 */
#include "providers/providers.h"

#include <QtGlobal>

#include "core/theme/theme_provider.h"
#include "platform/folder_watcher.h"
#include "providers/calendar_file_writer.h"
#include "providers/list_loader.h"
#include "services/backup_service.h"
#include "services/calendar_service.h"
#include "services/export_service.h"
#include "services/seed_service.h"
#include "services/sync_runner.h"
#include "services/sync_service.h"

namespace brightwick {

namespace {

// The arguments count only on the call that fills the slot, yet callers evaluate them every time;
// that is why they are plain references or other providers, which are cheap once made. If the
// constructor throws, the slot stays empty and the next call tries again.
template <typename T, typename... Args> T& lazy(std::unique_ptr<T>& slot, Args&&... args)
{
    if (!slot)
        slot = std::make_unique<T>(std::forward<Args>(args)...);
    return *slot;
}

// A holder is handed out only after its first load, or, while a background load runs, marked as loading
// (the load announces its list).
template <typename Notifier, typename Service>
Notifier& lazyList(std::unique_ptr<Notifier>& slot, Service& service, const ListLoader* loader)
{
    if (!slot) {
        // Kept in a local until the load has succeeded: if refresh() throws, the slot stays empty
        // and the next request starts over instead of returning a holder that never loaded.
        auto notifier = std::make_unique<Notifier>(service);
        // Without a loader, or once it is done, the list is read right here on the calling thread.
        if (loader && !loader->isDone())
            notifier->markLoading();
        else
            notifier->refresh();
        slot = std::move(notifier);
    }
    return *slot;
}

// A target of the background load: the holder's record type, decoded as its cache decodes it.
template <typename T> ProviderContainer::LoadTarget loadTarget(const QString& collection, std::function<void()> load)
{
    ProviderContainer::LoadTarget target;
    target.collection = collection;
    // A type_info object lives as long as the program, so the plain pointer stays valid.
    target.type = &typeid(T);
    // The collection name is captured by value because the decoder is called long after this
    // function has returned.
    target.decode = [collection](std::string_view id, std::string_view text, StorageService::Decoded& out) {
        // A record that cannot be decoded is reported in its own result, so the exception does not
        // leave the callback on the worker.
        try {
            out.value = decodeRecord<T>(collection, id, text);
        } catch (const std::exception& e) {
            out.error = e.what();
        }
    };
    target.load = std::move(load);
    return target;
}

} // namespace

// Only a service handed in is wired here. Without one, syncServiceProvider() does the wiring when
// it makes the container's own, so no import can run before the reload is in place.
ProviderContainer::ProviderContainer(StorageService& store, SyncService* syncService)
    : m_store(store), m_sync(syncService)
{
    if (m_sync)
        reloadListsAfterImports();
}

ProviderContainer::~ProviderContainer()
{
    // This body runs before the members are destroyed, so m_sync is still valid here when it
    // points to m_ownSync too.
    if (m_sync) // a sync service of the caller's outlives the lists that the reload reads
        m_sync->setOnDataChanged(nullptr);
}

void ProviderContainer::reloadListsAfterImports()
{
    m_sync->setOnDataChanged([this] { refreshAllLists(); });
}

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
    // A null m_sync means that no service was given and none has been made. Afterwards it points
    // to the one in m_ownSync, so the callback is set once.
    if (!m_sync) {
        m_sync = &lazy(m_ownSync, m_store);
        reloadListsAfterImports();
    }
    return *m_sync;
}

SyncRunner& ProviderContainer::syncRunnerProvider()
{
    return syncServiceProvider().runner();
}

CalendarService& ProviderContainer::calendarServiceProvider()
{
    return lazy(m_calendarService);
}
CalendarFileWriter& ProviderContainer::calendarFileProvider()
{
    // The check stands outside the call so that the four list holders are asked for only when the
    // writer is made; that first call makes and loads those not there yet.
    if (!m_calendarFile)
        m_calendarFile = std::make_unique<CalendarFileWriter>(
            m_store, CalendarFileWriter::Lists{jobListProvider(), clientListProvider(), propertyListProvider(),
                                               serviceCatalogProvider()});
    return *m_calendarFile;
}
ExportService& ProviderContainer::exportServiceProvider()
{
    return lazy(m_exportService, m_store);
}
BackupService& ProviderContainer::backupServiceProvider()
{
    return lazy(m_backupService, m_store);
}
AutoBackup& ProviderContainer::autoBackupProvider()
{
    return lazy(m_autoBackup, backupServiceProvider());
}

void ProviderContainer::noteStart()
{
    const QString key = QStringLiteral("first_started_at");
    // A missing setting marks the first start, and its time is never overwritten afterwards. A
    // second call in the same run would find the setting and turn m_firstStart back to false.
    m_firstStart = !m_store.getSetting(key).has_value();
    if (m_firstStart)
        m_store.setSetting(key, DateTime::now().toLocal().toText());
}

SeedService& ProviderContainer::seedServiceProvider()
{
    return lazy(m_seedService, m_store);
}

NoteService& ProviderContainer::noteServiceProvider()
{
    return lazy(m_noteService, m_store);
}

SeriesService& ProviderContainer::seriesServiceProvider()
{
    return lazy(m_seriesService, m_store, jobServiceProvider(), invoiceServiceProvider());
}

ClientListNotifier& ProviderContainer::clientListProvider()
{
    return lazyList(m_clients, clientServiceProvider(), m_loader.get());
}

PropertyListNotifier& ProviderContainer::propertyListProvider()
{
    return lazyList(m_properties, propertyServiceProvider(), m_loader.get());
}

JobListNotifier& ProviderContainer::jobListProvider()
{
    return lazyList(m_jobs, jobServiceProvider(), m_loader.get());
}

InvoiceListNotifier& ProviderContainer::invoiceListProvider()
{
    return lazyList(m_invoices, invoiceServiceProvider(), m_loader.get());
}

CleanerListNotifier& ProviderContainer::cleanerListProvider()
{
    return lazyList(m_cleaners, cleanerServiceProvider(), m_loader.get());
}

ServiceCatalogNotifier& ProviderContainer::serviceCatalogProvider()
{
    return lazyList(m_catalog, serviceCatalogServiceProvider(), m_loader.get());
}

NoteListNotifier& ProviderContainer::noteListProvider()
{
    return lazyList(m_notes, noteServiceProvider(), m_loader.get());
}

SeriesListNotifier& ProviderContainer::seriesListProvider()
{
    if (!m_series) {
        // Fills m_series, so the callbacks below are attached after the first load and take no
        // part in it.
        lazyList(m_series, seriesServiceProvider(), m_loader.get());
        m_series->setOnVisitsChanged([this] { jobListProvider().refresh(); });
        // Looks at m_jobs directly, since asking jobListProvider() would make and load the jobs
        // just to answer. Null means that the job list is not made yet or still loading, not that
        // there are no jobs.
        m_series->setLoadedJobs([this]() -> const std::vector<RecordPtr<Job>>* {
            return m_jobs && !m_jobs->isLoading() ? &m_jobs->state() : nullptr;
        });
    }
    return *m_series;
}

UndoService& ProviderContainer::undoServiceProvider()
{
    if (!m_undoService)
        m_undoService = std::make_unique<UndoService>(m_store, invoiceServiceProvider());
    return *m_undoService;
}

UndoNotifier& ProviderContainer::undoProvider()
{
    if (!m_undo) {
        m_undo = std::make_unique<UndoNotifier>(undoServiceProvider());
        m_undo->setOnRestored([this](const QStringList& collections) {
            // The lists in the order refreshBusinessLists keeps; only those the restore wrote.
            const auto reload = [&](const char* name, auto refresh) {
                // Compares whole names, so a restore of "recurring_jobs" alone does not reload
                // "jobs".
                if (collections.contains(QLatin1String(name)))
                    refresh();
            };
            reload("clients", [&] { clientListProvider().refresh(); });
            reload("properties", [&] { propertyListProvider().refresh(); });
            reload("jobs", [&] { jobListProvider().refresh(); });
            reload("invoices", [&] { invoiceListProvider().refresh(); });
            reload("cleaners", [&] { cleanerListProvider().refresh(); });
            reload("notes", [&] { noteListProvider().refresh(); });
            reload("recurring_jobs", [&] { seriesListProvider().refresh(); });
        });
    }
    return *m_undo;
}

// A result of 0 can mean that nothing was due or that writing failed; a failure only reaches the
// log, so callers such as refreshAllLists() carry on.
int ProviderContainer::rollSeriesForward(QDate today)
{
    try {
        return seriesListProvider().rollForward(today);
    } catch (const std::exception& e) {
        // The visits are written again at the next chance (the next day, the next import or start).
        qWarning("Writing the visits of recurring series failed: %s", e.what());
        return 0;
    }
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
    seriesListProvider().refresh();
    // The notes are reloaded only if their holder exists; going through noteListProvider() would
    // make it and read every note for nobody.
    if (m_notes)
        m_notes->refresh();
}

void ProviderContainer::refreshAllLists()
{
    refreshBusinessLists();
    serviceCatalogProvider().refresh();
    // A series that came in has visits to write here too: the same records as on its device.
    rollSeriesForward(DateTime::now().toLocal().date());
}

void ProviderContainer::prepareBackgroundLoad()
{
    if (m_loader)
        return;
    // Must be set before the providers below run: lazyList() looks at m_loader to decide between
    // marking a holder as loading and reading its list at once, which would hold up the caller.
    m_loader = std::make_unique<ListLoader>(*this, m_store);
    clientListProvider();
    propertyListProvider();
    jobListProvider();
    invoiceListProvider();
    cleanerListProvider();
    serviceCatalogProvider();
    seriesListProvider();
}

void ProviderContainer::startBackgroundLoad()
{
    if (m_loader)
        m_loader->start();
}

std::vector<ProviderContainer::LoadTarget> ProviderContainer::loadTargets()
{
    // In the order the lists reload after a sync; each holder loads when its records are decoded.
    std::vector<LoadTarget> targets;
    // The callbacks use the slots without a check, which relies on prepareBackgroundLoad() having
    // filled these seven.
    targets.push_back(loadTarget<Client>("clients", [this] { m_clients->refresh(); }));
    targets.push_back(loadTarget<Property>("properties", [this] { m_properties->refresh(); }));
    targets.push_back(loadTarget<Job>("jobs", [this] { m_jobs->refresh(); }));
    targets.push_back(loadTarget<Invoice>("invoices", [this] { m_invoices->refresh(); }));
    targets.push_back(loadTarget<Cleaner>("cleaners", [this] { m_cleaners->refresh(); }));
    targets.push_back(loadTarget<CatalogService>("service_catalog", [this] { m_catalog->refresh(); }));
    targets.push_back(loadTarget<RecurringSeries>("recurring_jobs", [this] { m_series->refresh(); }));
    // The notes holder is not made in advance. If a screen asked for it during the load, it was
    // marked as loading and gets its list here.
    targets.push_back(loadTarget<Note>("notes", [this] {
        if (m_notes)
            m_notes->refresh();
    }));
    return targets;
}

} // namespace brightwick
