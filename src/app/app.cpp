#include "app.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <utility>

#include "core/storage/storage_service.h"
#include "core/theme/theme_provider.h"
#include "core/time/date_format.h"
#include "platform/documents_folder.h"
#include "platform/folder_watcher.h"
#include "platform/secret_store.h"
#include "providers/calendar_file_writer.h"
#include "providers/list_loader.h"
#include "providers/providers.h"
#include "providers/search_index.h"
#include "services/backup_service.h"
#include "services/collection_services.h"
#include "services/sync_publisher.h"
#include "services/sync_service.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/list_figures.h"
#include "ui/screens/search_pages.h"
#include "ui/widgets/day_watch.h"
#include "ui/widgets/first_paint_watch.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/search_palette.h"
#include "ui/widgets/theme_animator.h"

namespace brightwick {

void prepareWindow(QWidget& window, const WindowOptions& options)
{
    window.setWindowTitle(options.title);
    window.setMinimumSize(options.minimumSize);
    window.resize(options.size);
    if (QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen()) {
        window.setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, options.size, screen->availableGeometry()));
    }
    bringToFront(window);
}

void bringToFront(QWidget& window)
{
    if (window.isMinimized())
        window.showNormal();
    window.show();
    window.raise();
    window.activateWindow();
}

void showStartupErrorDialog(const QString& title, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal"))
        return;
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Close);
    box.setObjectName(QStringLiteral("startupErrorDialog"));
    box.exec();
}

BrightwickApp::BrightwickApp(ProviderContainer& container, QWidget& window, PlatformServices platform, QObject* parent)
    : QObject(parent), m_animator(new ThemeAnimator(this)),
      m_search(new SearchIndex(container.clientListProvider(), container.propertyListProvider(),
                               container.jobListProvider(), container.invoiceListProvider(),
                               container.cleanerListProvider(), container.noteListProvider(),
                               SearchIndex::Threading::worker, this))
{
    // The theme goes on before the first widget is made, so every widget starts in its colours and size.
    m_animator->follow(container.themeProvider());

    auto* navigator = new Navigator;
    m_navigator = navigator;
    m_content = navigator;
    m_shell = new AppShell(container, *navigator, std::move(platform));
    navigator->setRoot(m_shell);
    connect(navigator, &Navigator::searchRequested, this, [this, &container] { openSearch(container); });
    if (auto* main = qobject_cast<QMainWindow*>(&window)) {
        main->setCentralWidget(navigator);
    } else {
        auto* layout = window.layout();
        if (layout == nullptr) {
            layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(navigator);
    }
    navigator->show();
}

BrightwickApp::~BrightwickApp()
{
    // Does nothing when the window has already deleted the navigator, since the pointer is null
    // then.
    delete m_content.data();
}

void BrightwickApp::openSearch(ProviderContainer& container)
{
    for (const SearchPalette* open : m_navigator->window()->findChildren<SearchPalette*>(Qt::FindDirectChildrenOnly))
        if (open->isVisible())
            return; // one palette at a time
    ClientListNotifier& clients = container.clientListProvider();
    SearchRowContext context{
        .clientOf = [&clients](const QString& id) { return clients.find(id).get(); },
        .day = [](const DateTime& day) { return DateFormat::format(skeleton::yMMMd, day); },
    };
    auto* palette = new SearchPalette(*m_search, std::move(context), m_navigator->window());
    Navigator* navigator = m_navigator;
    connect(palette, &SearchPalette::openRequested, navigator,
            [&container, navigator](SearchKind kind, const QString& id) {
                openSearchHit(container, *navigator, kind, id);
            });
    openModal(palette);
}

// The window and the documents folder are held by reference and must outlive this object.
Startup::Startup(QWidget& window, const DocumentsFolder& documents, StartupErrorPresenter presentError,
                 PlatformServices platform)
    : m_window(window), m_documents(documents), m_presentError(std::move(presentError)), m_platform(std::move(platform))
{
}

Startup::~Startup()
{
    if (m_openWaiter)
        m_openWaiter->wait();
}

namespace {

// Runs an action once, after the first paint of a widget (on the next turn of the event loop), or after
// `fallback` when no paint comes (a window that is never shown).
class AfterFirstPaint final : public FirstPaintWatch {
public:
    AfterFirstPaint(QWidget* watched, std::function<void()> action, std::chrono::milliseconds fallback)
        : FirstPaintWatch(
              watched, [this] { QTimer::singleShot(0, this, [this] { run(); }); }, watched),
          m_action(std::move(action))
    {
        QTimer::singleShot(fallback, this, [this] { run(); });
    }

private:
    void run()
    {
        // The action is emptied before it is called, so it runs once even when both the paint and
        // the fallback timer get here.
        if (m_action)
            std::exchange(m_action, {})();
        deleteLater();
    }

    std::function<void()> m_action;
};

} // namespace

bool Startup::run()
{
    prepareWindow(m_window);
    if (!openStore())
        return false;
    startSync();
    m_container = std::make_unique<ProviderContainer>(*m_store, m_sync.get());
    try {
        m_container->noteStart();
    } catch (const std::exception& e) {
        qWarning("Cannot record the start: %s", e.what());
    }
    // The lists fill in the background: the window shows at once, its lists saying that they load.
    m_container->prepareBackgroundLoad();
    ProviderContainer& container = *m_container;
    m_app = std::make_unique<BrightwickApp>(container, m_window, m_platform);
    new AfterFirstPaint(
        m_app->shell(), [this] { afterFirstPaint(); }, kLoadFallback);
    workOutFiguresAfterLoad(container, m_app->shell());
    runDailyTasks();
    keepCalendarFile();
    return true;
}

void Startup::runDailyTasks()
{
    // Once the lists are loaded (the visits already stored are known then), and at each new day: the
    // series' visits, then the day's backup on a worker thread when the day has none yet.
    ProviderContainer& container = *m_container;
    AutoBackup& backup = container.autoBackupProvider();
    QPointer<AppShell> shell = m_app->shell();
    QObject::connect(&backup, &AutoBackup::failed, shell, [shell](const QString& reason) {
        MessageBar::show(shell, QStringLiteral("The automatic backup failed: ") + reason);
    });
    const auto roll = [&container, &backup] {
        container.rollSeriesForward(DateTime::now().toLocal().date());
        backup.runDailyIfDue();
    };
    auto* watch = new DayWatch(m_app->shell(), [] { return DateTime::now(); });
    QObject::connect(watch, &DayWatch::dayChanged, watch, [watch, roll] {
        roll();
        watch->arm();
    });
    watch->arm();
    if (ListLoader* loader = container.listLoader(); loader && !loader->isDone())
        QObject::connect(loader, &ListLoader::finished, watch, roll);
    else
        roll();
}

void Startup::keepCalendarFile()
{
    // The lists' first load announces them, which writes the file (the window of days has moved since the
    // last run); every later change does the same, and so does each new day.
    CalendarFileWriter& file = m_container->calendarFileProvider();
    file.follow();
    auto* watch = new DayWatch(m_app->shell(), [] { return DateTime::now(); });
    QObject::connect(watch, &DayWatch::dayChanged, watch, [watch, &file] {
        file.scheduleWrite();
        watch->arm();
    });
    watch->arm();
}

bool Startup::openStore()
{
    auto store = std::make_unique<StorageService>(m_documents);
    try {
        StorageService::OpenOptions options;
        options.apartFrom = m_openApartFrom;
        options.waitForAll = false;
        options.holdApart = true;
        options.beforeOpeningApart = m_beforeOpeningApart;
        store->init(options);
        ServiceCatalogService(*store).seedDefaults();
    } catch (const std::exception& e) {
        presentStoreFailure(e);
        return false;
    }
    m_store = std::move(store);
    return true;
}

void Startup::presentStoreFailure(const std::exception& failure)
{
    m_presentError(QStringLiteral("Brightwick cannot start"),
                   QStringLiteral("Brightwick could not open its data store, so it will close without "
                                  "changing any data.\n\n%1")
                       .arg(QString::fromStdString(failure.what())));
}

void Startup::startSync()
{
    m_sync = std::make_unique<SyncService>(*m_store);
    // The device's signing key: in the desktop's secret store, else in a file only the user can read.
    m_sync->setSecretStores(
        {std::make_shared<KeychainSecretStore>(), std::make_shared<FileSecretStore>(m_store->directory())});
}

void Startup::afterFirstPaint()
{
    m_store->openApart();
    if (!m_store->isOpening()) {
        afterStoreOpened();
        return;
    }
    // The wait happens on a thread of its own; what opening threw is thrown again on the event loop.
    m_openWaiter.reset(QThread::create([store = m_store.get()] {
        try {
            store->finishOpening();
        } catch (const std::exception&) {
        }
    }));
    m_openWaiter->setObjectName(QStringLiteral("storeOpening"));
    QObject::connect(m_openWaiter.get(), &QThread::finished, m_app->shell(), [this] { afterStoreOpened(); });
    m_openWaiter->start();
}

void Startup::afterStoreOpened()
{
    try {
        m_store->finishOpening();
    } catch (const std::exception& e) {
        presentStoreFailure(e);
        if (m_endAfterFailure)
            m_endAfterFailure();
        else
            QCoreApplication::exit(1);
        return;
    }
    if (m_store->getSetting(QStringLiteral("sync_enabled")) == QStringLiteral("true") &&
        m_store->getSetting(QStringLiteral("sync_directory")).has_value())
        m_sync->startWatching();
    m_container->startBackgroundLoad();
    // Once the lists hold the records, the box files' bytes need not stay in the program's own memory; once
    // an import, a publication or a backup has read them all again, their pages go again.
    const auto letBoxBytesGo = [store = m_store.get()] { store->mapLoadedBytes(); };
    if (ListLoader* loader = m_container->listLoader(); loader && !loader->isDone())
        QObject::connect(loader, &ListLoader::finished, m_app->shell(), letBoxBytesGo);
    else
        letBoxBytesGo();
    QObject::connect(m_sync.get(), &SyncService::importFinished, m_app->shell(), letBoxBytesGo);
    QObject::connect(&m_sync->publisher(), &SyncPublisher::published, m_app->shell(), letBoxBytesGo);
    QObject::connect(&m_container->autoBackupProvider(), &AutoBackup::finished, m_app->shell(), letBoxBytesGo);
    if (m_afterFirstPaint)
        std::exchange(m_afterFirstPaint, {})();
}

} // namespace brightwick
