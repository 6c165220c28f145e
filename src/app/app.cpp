#include "app.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

#include "core/storage/storage_service.h"
#include "core/theme/theme_provider.h"
#include "platform/documents_folder.h"
#include "platform/folder_watcher.h"
#include "platform/secret_store.h"
#include "providers/list_loader.h"
#include "providers/providers.h"
#include "services/collection_services.h"
#include "services/sync_service.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/list_figures.h"
#include "ui/widgets/day_watch.h"
#include "ui/widgets/navigator.h"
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
    if (window.isMinimized())
        window.showNormal();
    window.show();
    window.raise();
    window.activateWindow();
}

void showStartupErrorDialog(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Close);
    box.setObjectName(QStringLiteral("startupErrorDialog"));
    box.exec();
}

BrightwickApp::BrightwickApp(ProviderContainer& container, QWidget& window, PlatformServices platform, QObject* parent)
    : QObject(parent), m_animator(new ThemeAnimator(this))
{
    // The theme goes on before the first widget is made, so every widget starts in its colours and size.
    m_animator->follow(container.themeProvider());

    auto* navigator = new Navigator;
    m_navigator = navigator;
    m_content = navigator;
    m_shell = new AppShell(container, *navigator, std::move(platform));
    navigator->setRoot(m_shell);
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
    delete m_content.data();
}

Startup::Startup(QWidget& window, const DocumentsFolder& documents, StartupErrorPresenter presentError,
                 PlatformServices platform)
    : m_window(window), m_documents(documents), m_presentError(std::move(presentError)), m_platform(std::move(platform))
{
}

Startup::~Startup() = default;

namespace {

// Runs an action once, after the first paint of a widget (on the next turn of the event loop), or after
// `fallback` when no paint comes (a window that is never shown).
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget* watched, std::function<void()> action, std::chrono::milliseconds fallback)
        : QObject(watched), m_action(std::move(action))
    {
        watched->installEventFilter(this);
        QTimer::singleShot(fallback, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_scheduled) {
            m_scheduled = true;
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void run()
    {
        if (m_action)
            std::exchange(m_action, {})();
        deleteLater();
    }

    std::function<void()> m_action;
    bool m_scheduled = false;
};

} // namespace

bool Startup::run()
{
    prepareWindow(m_window);
    if (!openStore())
        return false;
    startSync();
    m_container = std::make_unique<ProviderContainer>(*m_store, m_sync.get());
    // The lists fill in the background: the window shows at once, its lists saying that they load.
    m_container->prepareBackgroundLoad();
    ProviderContainer& container = *m_container;
    m_app = std::make_unique<BrightwickApp>(*m_container, m_window, m_platform);
    new AfterFirstPaint(
        m_app->shell(), [&container] { container.startBackgroundLoad(); }, kLoadFallback);
    workOutFiguresAfterLoad(container, m_app->shell());
    rollSeriesForwardDaily();
    return true;
}

void Startup::rollSeriesForwardDaily()
{
    // Once the lists are loaded (the visits already stored are known then), and at each new day.
    ProviderContainer& container = *m_container;
    const auto roll = [&container] { container.rollSeriesForward(DateTime::now().toLocal().date()); };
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

bool Startup::openStore()
{
    auto store = std::make_unique<StorageService>(m_documents);
    try {
        store->init();
        ServiceCatalogService(*store).seedDefaults();
    } catch (const std::exception& e) {
        m_presentError(QStringLiteral("Brightwick cannot start"),
                       QStringLiteral("Brightwick could not open its data store, so it will close without "
                                      "changing any data.\n\n%1")
                           .arg(QString::fromStdString(e.what())));
        return false;
    }
    m_store = std::move(store);
    return true;
}

void Startup::startSync()
{
    m_sync = std::make_unique<SyncService>(*m_store);
    // The device's signing key: in the desktop's secret store, else in a file only the user can read.
    m_sync->setSecretStores(
        {std::make_shared<KeychainSecretStore>(), std::make_shared<FileSecretStore>(m_store->directory())});
    if (m_store->getSetting(QStringLiteral("sync_enabled")) == QStringLiteral("true") &&
        m_store->getSetting(QStringLiteral("sync_directory")).has_value())
        m_sync->startWatching();
}

} // namespace brightwick
