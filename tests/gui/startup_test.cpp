#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <utility>

#include "app.h"
#include "core/storage/storage_service.h"
#include "models/client.h"
#include "platform/documents_folder.h"
#include "providers/calendar_file_writer.h"
#include "providers/list_loader.h"
#include "providers/providers.h"
#include "services/backup_service.h"
#include "services/collection_services.h"
#include "services/sync_service.h"
#include "support/box_bytes.h"
#include "support/manual_timer_gui.h"
#include "support/sync_devices.h"
#include "support/temp_store.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/clients_screen.h"
#include "ui/screens/dashboard/stat_card.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/screens/invoices_screen.h"
#include "ui/screens/jobs_screen.h"
#include "ui/screens/properties_screen.h"
#include "ui/widgets/first_paint_watch.h"
#include "ui/widgets/list_screen_frame.h"
#include "ui/widgets/loading_state.h"
#include "ui/widgets/timer_source.h"

using namespace brightwick;

namespace {

// Keeps the last title and text and counts the calls, so a test can tell one dialog from none or
// from several.
struct ShownError {
    int count = 0;
    QString title;
    QString text;
};

// A store with `count` clients, and sync on into `syncFolder` when one is given.
void storeClients(const DocumentsFolder& documents, int count, const std::optional<QString>& syncFolder = {})
{
    StorageService store(documents);
    store.init();
    ClientService clients(store);
    for (int i = 0; i < count; ++i)
        clients.create("Client", QString::number(i), "", "", ClientType::residential);
    if (syncFolder) {
        store.setSetting("sync_enabled", "true");
        store.setSetting("sync_directory", *syncFolder);
    }
}

// Runs start-up and waits for its lists' load.
::testing::AssertionResult runUntilLoaded(Startup& startup)
{
    if (!startup.run())
        return ::testing::AssertionFailure() << "start-up failed";
    QSignalSpy loaded(startup.container()->listLoader(), &ListLoader::finished);
    if (!loaded.wait(10000))
        return ::testing::AssertionFailure() << "the lists did not load";
    return ::testing::AssertionSuccess();
}

// Writes a jobs box of one frame with a good checksum and a value type the store cannot read; gives its bytes.
std::string writeUnreadableJobsBox(const QString& folder)
{
    const std::string frame = test::rawFrame(test::textKeyBytes("k"), "\x20");
    QFile file(folder + "/jobs.box");
    if (!file.open(QIODevice::WriteOnly) || file.write(frame.data(), static_cast<qint64>(frame.size())) < 0)
        ADD_FAILURE() << "cannot write " << file.fileName().toStdString();
    return frame;
}

// Stands in for the dialog, so a failing start-up can be checked without a window that waits for a
// click. The returned function holds a reference to shown, which must therefore outlive the
// Startup that receives it; the tests get this by declaring shown first.
StartupErrorPresenter recordInto(ShownError& shown)
{
    return [&shown](const QString& title, const QString& text) {
        ++shown.count;
        shown.title = title;
        shown.text = text;
    };
}

} // namespace

TEST(Startup, PreparesTheWindowAndOpensTheStore)
{
    QTemporaryDir tmp;
    FixedDocumentsFolder documents(tmp.path());
    QMainWindow window;
    ShownError shown;
    Startup startup(window, documents, recordInto(shown));
    ASSERT_TRUE(startup.run());
    EXPECT_EQ(shown.count, 0);
    EXPECT_EQ(window.windowTitle(), "Brightwick");
    EXPECT_EQ(window.size(), QSize(1200, 800));
    EXPECT_EQ(window.minimumSize(), QSize(600, 400));
    EXPECT_TRUE(window.isVisible());
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(startup.store(), nullptr);
    EXPECT_TRUE(startup.store()->isInitialized());
    // Finding a box file under the temporary path shows that the store was opened in the folder
    // passed in, not in the user's own documents.
    EXPECT_TRUE(QFile::exists(tmp.path() + "/service_catalog.box"));
}

TEST(Startup, AStoreInUseEndsStartUpWithADialogNamingTheFile)
{
    QTemporaryDir tmp;
    FixedDocumentsFolder documents(tmp.path());
    // This store stays open until the test ends, so its files are still held when Startup tries to
    // open the same folder.
    StorageService running(documents);
    running.init();
    running.setSetting("sync_enabled", "true");

    QMainWindow window;
    ShownError shown;
    Startup startup(window, documents, recordInto(shown));
    EXPECT_FALSE(startup.run());
    // A failed run leaves no store behind, so callers must check the result of run() before using
    // the pointer.
    EXPECT_EQ(startup.store(), nullptr);
    ASSERT_EQ(shown.count, 1);
    EXPECT_TRUE(shown.text.contains("in use by another running copy")) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(tmp.path() + "/settings.box")) << shown.text.toStdString();
    // The refused start must not disturb the copy that is already running: the setting written
    // before it is still readable.
    EXPECT_EQ(running.getSetting("sync_enabled"), QString("true"));
}

TEST(Startup, AnUnreadableFrameEndsStartUpAndLeavesTheFile)
{
    QTemporaryDir tmp;
    FixedDocumentsFolder documents(tmp.path());
    {
        StorageService store(documents);
        store.init();
    }
    const std::string frame = writeUnreadableJobsBox(tmp.path());
    QFile file(tmp.path() + "/jobs.box");

    QMainWindow window;
    ShownError shown;
    Startup startup(window, documents, recordInto(shown));
    EXPECT_FALSE(startup.run());
    ASSERT_EQ(shown.count, 1);
    EXPECT_TRUE(shown.text.contains("Cannot read, unknown typeId: 32")) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(tmp.path() + "/jobs.box")) << shown.text.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), frame);
}

TEST(Startup, FillsTheCatalogAndWatchesTheSyncFolderOnlyWhenSyncIsOn)
{
    struct Case {
        const char* name;
        // No value means that the setting is never written, which differs from writing some other
        // text.
        std::optional<QString> enabled;
        bool setFolder;
        // Matters only when setFolder is true; it chooses between a real folder and a path that
        // was never created.
        bool folderExists;
        bool watching;
    };
    // Watching needs the exact text "true" and a folder that exists. "TRUE" and "1" both come with
    // a good folder, so only the spelling can keep them from watching.
    const Case cases[] = {
        {"first start", std::nullopt, false, false, false},
        {"enabled without folder", QString("true"), false, false, false},
        {"capitalised", QString("TRUE"), true, true, false},
        {"digit", QString("1"), true, true, false},
        {"enabled with folder", QString("true"), true, true, true},
        {"folder gone", QString("true"), true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        QTemporaryDir shared;
        FixedDocumentsFolder documents(tmp.path());
        // The first case skips this block, so Startup meets an empty folder with no box files at
        // all. In the others the store closes at the end of the block, before Startup opens it.
        if (c.enabled || c.setFolder) {
            StorageService store(documents);
            store.init();
            if (c.enabled)
                store.setSetting("sync_enabled", *c.enabled);
            if (c.setFolder)
                store.setSetting("sync_directory", c.folderExists ? shared.path() : tmp.path() + "/gone");
        }
        QMainWindow window;
        // FAIL() leaves only the lambda, not the test, but it marks the test as failed if a dialog
        // is asked for.
        Startup startup(window, documents, [](const QString&, const QString&) { FAIL(); });
        ASSERT_TRUE(startup.run());
        // The spy can be attached after run() because finished arrives only once the event loop
        // turns, which first happens in wait().
        QSignalSpy loaded(startup.container()->listLoader(), &ListLoader::finished);
        ASSERT_TRUE(loaded.wait(10000));
        EXPECT_EQ(startup.container()->serviceCatalogProvider().state().size(), 7u);
        // The container and Startup must hand out the same service object; with two, the watcher
        // and the screens would work on different instances.
        EXPECT_EQ(&startup.container()->syncServiceProvider(), startup.syncService());
        EXPECT_EQ(startup.syncService()->isWatching(), c.watching);
    }
}

// The window shows at once; the lists fill in the background, and until they do the dashboard and the
// list screens say that they load rather than that there is nothing.
TEST(Startup, TheListsLoadAfterTheWindowShowsAndSayTheyAreLoadingMeanwhile)
{
    QTemporaryDir tmp;
    FixedDocumentsFolder documents(tmp.path());
    storeClients(documents, 30);
    QMainWindow window;
    Startup startup(window, documents, [](const QString&, const QString&) { FAIL(); });
    ASSERT_TRUE(startup.run());
    ProviderContainer& container = *startup.container();
    ASSERT_NE(container.listLoader(), nullptr);
    QSignalSpy loaded(container.listLoader(), &ListLoader::finished);

    // Nothing was decoded before the window could paint: every list is empty and loading.
    EXPECT_TRUE(container.clientListProvider().isLoading());
    EXPECT_TRUE(container.clientListProvider().state().empty());
    EXPECT_TRUE(container.jobListProvider().isLoading());
    auto* dashboardLoading = window.findChild<LoadingState*>("dashboardLoadingState");
    ASSERT_NE(dashboardLoading, nullptr);
    EXPECT_TRUE(dashboardLoading->isLoading());
    EXPECT_FALSE(dashboardLoading->isHidden());
    // Figures not known yet are not shown as zeros, nor the jobs as none.
    auto* dashboard = window.findChild<DashboardScreen*>();
    ASSERT_NE(dashboard, nullptr);
    for (const DashboardScreen::Figure figure :
         {DashboardScreen::Figure::todaysJobs, DashboardScreen::Figure::activeClients,
          DashboardScreen::Figure::outstanding, DashboardScreen::Figure::overdue})
        EXPECT_EQ(dashboard->statCard(figure)->value(), QString("—"));
    auto* upcomingEmpty = window.findChild<QLabel*>("upcomingJobsEmptyText");
    ASSERT_NE(upcomingEmpty, nullptr);
    EXPECT_EQ(upcomingEmpty->text(), "Loading jobs…");
    startup.app()->shell()->setCurrentIndex(AppShell::clients);
    auto* frame = window.findChild<ListScreenFrame*>();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->showsLoading());
    EXPECT_FALSE(frame->showsList());

    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_FALSE(container.clientListProvider().isLoading());
    EXPECT_EQ(container.clientListProvider().state().size(), 30u);
    EXPECT_EQ(container.serviceCatalogProvider().state().size(), 7u);
    EXPECT_TRUE(frame->showsList());
    EXPECT_FALSE(frame->showsLoading());
    startup.app()->shell()->setCurrentIndex(AppShell::dashboard);
    dashboardLoading = window.findChild<LoadingState*>("dashboardLoadingState");
    ASSERT_NE(dashboardLoading, nullptr);
    EXPECT_TRUE(dashboardLoading->isHidden());
    dashboard = window.findChild<DashboardScreen*>();
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->statCard(DashboardScreen::Figure::activeClients)->value(), "0"); // none has a job
    EXPECT_EQ(dashboard->statCard(DashboardScreen::Figure::outstanding)->value(), "$0.00");
    EXPECT_EQ(window.findChild<QLabel*>("upcomingJobsEmptyText")->text(), "No upcoming jobs");
}

// Once the lists are loaded, a large box's bytes are a mapping of its file (the system may let them go):
// the records read the same, and the store still writes and reads.
TEST(Startup, OnceTheListsAreLoadedALargeBoxIsAMappingOfItsFile)
{
    QTemporaryDir tmp;
    FixedDocumentsFolder documents(tmp.path());
    const QString padding(1500, QChar('x'));
    {
        StorageService store(documents);
        store.init();
        std::vector<std::pair<QString, RecordMap>> clients;
        for (int i = 0; i < 3000; ++i) {
            Client client;
            client.id = QString("c%1").arg(i);
            client.firstName = "Client";
            client.lastName = QString::number(i) + padding;
            client.createdAt = client.updatedAt = DateTime::now();
            clients.emplace_back(client.id, client.toJson());
        }
        store.putMany("clients", clients);
    }
    const auto mapsClients = [&] {
        QFile maps("/proc/self/maps");
        return maps.open(QIODevice::ReadOnly) &&
               maps.readAll().contains(QFileInfo(tmp.path() + "/clients.box").canonicalFilePath().toUtf8());
    };
    QMainWindow window;
    Startup startup(window, documents, [](const QString&, const QString&) { FAIL(); });
    ASSERT_TRUE(runUntilLoaded(startup));
    ProviderContainer& container = *startup.container();
    EXPECT_TRUE(mapsClients());
    ASSERT_EQ(container.clientListProvider().state().size(), 3000u);
    StorageService& store = *startup.store();
    EXPECT_EQ(Client::fromJson(*store.get("clients", "c2999")).lastName, "2999" + padding);

    Client changed = Client::fromJson(*store.get("clients", "c7"));
    changed.firstName = "Changed";
    ClientService(store).update(changed);
    EXPECT_EQ(Client::fromJson(*store.get("clients", "c7")).firstName, "Changed");
    EXPECT_EQ(Client::fromJson(*store.get("clients", "c8")).lastName, "8" + padding);
}

// Ten years of jobs take a while to open: the window paints while such a box still opens on its own
// thread, and only once it is open is the sync folder watched and are the lists loaded.
TEST(Startup, TheWindowPaintsWhileALargeBoxStillOpens)
{
    QTemporaryDir tmp;
    QTemporaryDir shared;
    FixedDocumentsFolder documents(tmp.path());
    storeClients(documents, 3, shared.path());
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    QMainWindow window;
    Startup startup(window, documents, [](const QString&, const QString&) { FAIL(); });
    // Every box but the settings and the catalog, which start-up itself reads, is held back: a use of one
    // before it opens would wait here.
    startup.setStoreOpening(0, [released](const std::string& name) {
        if (name != "settings" && name != "service_catalog")
            released.wait_for(std::chrono::seconds(10));
    });
    ASSERT_TRUE(startup.run());
    auto* shell = startup.app()->shell();
    bool painted = false;
    FirstPaintWatch seen(shell, [&] { painted = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return painted; }, 5000));
    QTest::qWait(20); // a few turns after the paint: nothing waits for the box that is held back
    EXPECT_TRUE(startup.store()->isOpening());
    ProviderContainer& container = *startup.container();
    EXPECT_TRUE(container.clientListProvider().isLoading());
    EXPECT_FALSE(startup.syncService()->isWatching());

    QSignalSpy loaded(container.listLoader(), &ListLoader::finished);
    release.set_value();
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_FALSE(startup.store()->isOpening());
    EXPECT_EQ(container.clientListProvider().state().size(), 3u);
    EXPECT_TRUE(startup.syncService()->isWatching());
}

// A large box that cannot be opened ends start-up with the same dialog as a small one, after the window
// has painted; nothing is watched or loaded, and the file is left as it was.
TEST(Startup, ALargeBoxThatCannotBeOpenedEndsStartUpOnceTheWindowHasPainted)
{
    QTemporaryDir tmp;
    QTemporaryDir shared;
    FixedDocumentsFolder documents(tmp.path());
    storeClients(documents, 0, shared.path());
    const std::string unreadable = writeUnreadableJobsBox(tmp.path());
    QFile file(tmp.path() + "/jobs.box");

    QMainWindow window;
    ShownError shown;
    int ended = 0;
    Startup startup(window, documents, recordInto(shown));
    startup.setStoreOpening(0, {});
    startup.setEndAfterFailure([&] { ++ended; });
    ASSERT_TRUE(startup.run());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 5000));
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(shown.count, 1);
    EXPECT_EQ(shown.title, "Brightwick cannot start");
    EXPECT_TRUE(shown.text.contains("so it will close without changing any data")) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains("Cannot read, unknown typeId: 32")) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(tmp.path() + "/jobs.box")) << shown.text.toStdString();
    EXPECT_TRUE(startup.container()->clientListProvider().isLoading());
    EXPECT_FALSE(startup.syncService()->isWatching());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), unreadable);
}

// After a restart with sync on, what the folder watch imports reaches every list and every list screen
// within the quiet period, without "Sync Now" or a visit to the settings.
TEST(Startup, WhatTheWatchImportsAfterARestartReachesEveryList)
{
    QTemporaryDir tmp;
    test::SharedFolder shared;
    FixedDocumentsFolder documents(tmp.path());
    {
        StorageService store(documents);
        store.init();
        SyncService sync(store);
        sync.setDeviceName("Front desk");
        sync.setSyncDirectory(shared.path());
        sync.setSyncEnabled(true);
        sync.ensureManifest(); // this device founds the group
    }
    QMainWindow window;
    Startup startup(window, documents, [](const QString&, const QString&) { FAIL(); });
    ASSERT_TRUE(runUntilLoaded(startup));
    ProviderContainer& container = *startup.container();
    ASSERT_TRUE(startup.syncService()->isWatching());
    AppShell* shell = startup.app()->shell();
    shell->setCurrentIndex(AppShell::clients); // the screen on show while the import runs

    // Another device joins, is approved, and publishes a client with a property, a job and an invoice.
    test::SyncDevice peer(shared.path(), "Van");
    const Client client =
        ClientService(peer.store()).create("Ada", "Lovelace", "ada@example.com", "1", ClientType::residential);
    const Property home = PropertyService(peer.store())
                              .create(client.id, "Home", "1 Elm St", "Portland", "ME", "04101", PropertyType::house);
    const Job job = JobService(peer.store())
                        .create(client.id, home.id, ServiceType::standardClean, DateTime::fromLocal(2025, 3, 14, 9),
                                "09:00-11:00", 2.0);
    const Invoice invoice =
        InvoiceService(peer.store()).create(client.id, DateTime::fromLocal(2025, 4, 1), {}, 100, 0, 100, job.id);
    peer.sync().ensureManifest();
    ASSERT_TRUE(startup.syncService()->approveDevice(peer.id()));
    peer.sync().exportData();

    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            auto* clients = window.findChild<ClientsScreen*>();
            return clients && clients->model()->rowCount() == 1;
        },
        20000));
    // Every other list shows it as well.
    const auto rowsOf = [&](int destination) {
        shell->setCurrentIndex(destination);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the screen left goes
        if (auto* screen = window.findChild<PropertiesScreen*>())
            return screen->model()->rowCount();
        if (auto* screen = window.findChild<JobsScreen*>())
            return screen->model()->rowCount();
        if (auto* screen = window.findChild<InvoicesScreen*>())
            return screen->model()->rowCount();
        return -1;
    };
    EXPECT_EQ(rowsOf(AppShell::properties), 1);
    EXPECT_EQ(rowsOf(AppShell::jobs), 1);
    EXPECT_EQ(rowsOf(AppShell::invoices), 1);
    EXPECT_NE(container.clientListProvider().find(client.id), nullptr);
    EXPECT_NE(container.propertyListProvider().find(home.id), nullptr);
    EXPECT_NE(container.jobListProvider().find(job.id), nullptr);
    EXPECT_NE(container.invoiceListProvider().find(invoice.id), nullptr);
}

// A series whose visits were not written yet (it came from a backup, or the program was closed for
// weeks) has them written once the lists are loaded, and they are in the job list.
TEST(Startup, TheSeriesRollForwardOnceTheListsAreLoaded)
{
    QTemporaryDir tmp;
    FixedDocumentsFolder documents(tmp.path());
    const QDate today = DateTime::now().toLocal().date();
    {
        StorageService store(documents);
        store.init();
        RecurringSeries series;
        series.id = "series-1";
        series.clientId = "c1";
        series.propertyId = "p1";
        series.scheduledTime = "09:00-11:00";
        series.rule.weekdays = {today.dayOfWeek()};
        series.startDate = today.addDays(-30);
        series.createdAt = series.updatedAt = DateTime::now();
        store.put("recurring_jobs", series.id, series.toJson());
    }
    QMainWindow window;
    Startup startup(window, documents, [](const QString&, const QString&) { FAIL(); });
    ASSERT_TRUE(runUntilLoaded(startup));
    ProviderContainer& container = *startup.container();
    QCoreApplication::processEvents();
    std::vector<QDate> days;
    for (const auto& job : container.jobListProvider().state())
        if (job->recurringJobId == QStringLiteral("series-1"))
            days.push_back(job->scheduledDate.date());
    std::sort(days.begin(), days.end());
    ASSERT_EQ(days.size(), 9u); // today and the eight weeks after it: none in the past
    EXPECT_EQ(days.front(), today);
    EXPECT_EQ(container.seriesListProvider().state().size(), 1u);
}

TEST(Startup, TheCalendarFileFollowsTheListsAndEachNewDayFromStartUp)
{
    QTemporaryDir tmp;
    QTemporaryDir calendars;
    FixedDocumentsFolder documents(tmp.path());
    {
        StorageService store(documents);
        store.init();
        store.setSetting(CalendarFileWriter::kEnabledKey, "true");
        store.setSetting(CalendarFileWriter::kDirectoryKey, calendars.path());
    }
    test::ManualTimerSource timers; // the day watch's timers
    QMainWindow window;
    TimerSource::install(&window, &timers);
    Startup startup(window, documents, [](const QString&, const QString&) { FAIL(); });
    ASSERT_TRUE(startup.run());
    ProviderContainer& container = *startup.container();
    CalendarFileWriter& file = container.calendarFileProvider();
    EXPECT_FALSE(file.hasPendingWrite()); // nothing from lists that still load
    QSignalSpy loaded(container.listLoader(), &ListLoader::finished);
    ASSERT_TRUE(loaded.wait(10000));
    QCoreApplication::processEvents();
    // The load announced the lists: a write is due (the window of days moved since the last run).
    EXPECT_TRUE(file.hasPendingWrite());
    Q_EMIT file.timer().timeout();
    EXPECT_TRUE(QFile::exists(file.filePath()));

    // A change through a list holder, without the settings screen ever made.
    file.timer().stop();
    const Job job = container.jobListProvider().add("c", "p", DateTime::now().dateOnly(), "09:00-10:00",
                                                    ServiceType::standardClean, 1.0);
    EXPECT_TRUE(file.hasPendingWrite());
    Q_EMIT file.timer().timeout();
    EXPECT_NE(test::readFileBytes(file.filePath().toStdString()).find(job.id.toStdString()), std::string::npos);

    // The next day moves the window on.
    file.timer().stop();
    timers.advance(std::chrono::hours(25));
    EXPECT_TRUE(file.hasPendingWrite());
}

TEST(Startup, TheDailyBackupIsMadeOncePerDayAtStartAndTheFirstStartIsRecorded)
{
    QTemporaryDir tmp;
    FixedDocumentsFolder documents(tmp.path());
    {
        StorageService store(documents);
        store.init();
        ClientService(store).create("Ada", "Lovelace", "ada@example.com", "555", ClientType::residential);
    }
    DateTime now = DateTime::fromLocal(2027, 1, 4, 8, 0);
    struct Run {
        DateTime at;
        bool firstStart;
        int dailyBackups; // after the start
    };
    for (const Run& run :
         {Run{DateTime::fromLocal(2027, 1, 4, 8, 0), true, 1}, Run{DateTime::fromLocal(2027, 1, 4, 17, 0), false, 1},
          Run{DateTime::fromLocal(2027, 1, 5, 7, 0), false, 2}}) {
        SCOPED_TRACE(run.at.toIsoString());
        now = run.at;
        QMainWindow window;
        Startup startup(window, documents, [](const QString&, const QString&) { FAIL(); });
        ASSERT_TRUE(startup.run());
        ProviderContainer& container = *startup.container();
        EXPECT_EQ(container.isFirstStart(), run.firstStart);
        container.backupServiceProvider().setClock([&now] { return now; }); // before the lists have loaded
        QSignalSpy loaded(container.listLoader(), &ListLoader::finished);
        ASSERT_TRUE(loaded.wait(10000));
        container.autoBackupProvider().waitForIdle();
        const QStringList daily = QDir(container.backupServiceProvider().folder())
                                      .entryList({QStringLiteral("Brightwick-daily-*.json")}, QDir::Files);
        EXPECT_EQ(daily.size(), run.dailyBackups);
        EXPECT_TRUE(
            daily.contains(BackupService::fileName({BackupKind::daily, DateTime::fromLocal(2027, 1, 4, 8, 0), 1})));
    }
}

TEST(Startup, AWindowLeftOpenAcrossMidnightMakesTheNewDaysBackup)
{
    QTemporaryDir tmp;
    FixedDocumentsFolder documents(tmp.path());
    QMainWindow window;
    test::ManualTimerSource timers;
    TimerSource::install(&window, &timers); // the day watch's midnight timer and its look at the clock
    DateTime now = DateTime::fromLocal(2027, 1, 4, 22, 0);
    Startup startup(window, documents, [](const QString&, const QString&) { FAIL(); });
    ASSERT_TRUE(startup.run());
    ProviderContainer& container = *startup.container();
    container.backupServiceProvider().setClock([&now] { return now; });
    QSignalSpy loaded(container.listLoader(), &ListLoader::finished);
    ASSERT_TRUE(loaded.wait(10000));
    container.autoBackupProvider().waitForIdle();
    const QDir folder(container.backupServiceProvider().folder());
    ASSERT_EQ(folder.entryList({QStringLiteral("Brightwick-daily-*.json")}, QDir::Files).size(), 1);

    now = DateTime::fromLocal(2027, 1, 5, 0, 0, 1);
    timers.advance(std::chrono::hours(25)); // past the next local midnight, whenever the test runs
    container.autoBackupProvider().waitForIdle();
    EXPECT_EQ(folder.entryList({QStringLiteral("Brightwick-daily-*.json")}, QDir::Files),
              (QStringList{"Brightwick-daily-2027-01-04T22-00-00.json", "Brightwick-daily-2027-01-05T00-00-01.json"}));
}
