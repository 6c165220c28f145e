#pragma once
// Start-up of the application library, in order: the window options (the window shows while the rest
// runs), the store, the service catalog's defaults, the sync service, the provider container over the
// store and the sync service, and finally the root application (BrightwickApp) in the window. The
// store's large boxes (ten years of jobs) start opening, on threads of their own, once the window has
// painted; once they are open, the sync folder is watched (when sync is on and a folder is set) and the
// record lists are loaded in the background (ProviderContainer::prepareBackgroundLoad): until then each
// list is empty and says that it loads. A box that cannot be opened ends start-up with the same dialog
// either way, before anything is watched or loaded.

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class QThread;
class QWidget;

namespace brightwick {

class DocumentsFolder;
class ProviderContainer;
class StorageService;
class SyncService;
class AppShell;
class Navigator;
class SearchIndex;
class ThemeAnimator;
class UrlOpener;
class FileChooser;

// The platform services the host program hands to the application library. Each may be absent (tests):
// without a URL opener the shell makes no update check, since an offer could not be opened.
struct PlatformServices {
    UrlOpener* urlOpener = nullptr;
    // The scheme, host and port of the update endpoint; empty for the one set at build time.
    QUrl updateBaseUrl;
    // The file dialogs; without one, QFileDialog.
    FileChooser* fileChooser = nullptr;
};

struct WindowOptions {
    QString title = QStringLiteral("Brightwick");
    QSize size{1200, 800};
    QSize minimumSize{600, 400};
};

// Gives the window its title, size and minimum size, centres it on its screen, shows it and focuses it.
void prepareWindow(QWidget& window, const WindowOptions& options = {});
// Brings the window to the front: restored when minimised, raised and given focus.
void bringToFront(QWidget& window);

// Shows a start-up failure to the user (title, text). The program passes a message box; tests record.
using StartupErrorPresenter = std::function<void(const QString& title, const QString& text)>;
// Writes the failure to standard error and shows it in a message box, unless the display is one that
// nobody sees (offscreen, minimal), where a box would wait for ever.
void showStartupErrorDialog(const QString& title, const QString& text);

// The root application: installs the theme of the theme state (and animates every later change over
// 200 ms, text scale included) and shows the navigation shell, under a navigator for pushed pages, as
// the window's content. Destroying it removes the shell and the navigator from the window.
class BrightwickApp final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrightwickApp)

public:
    BrightwickApp(ProviderContainer& container, QWidget& window, PlatformServices platform = {},
                  QObject* parent = nullptr);
    ~BrightwickApp() override;

    Navigator* navigator() const { return m_navigator; }
    AppShell* shell() const { return m_shell; }
    ThemeAnimator& animator() const { return *m_animator; }
    // The search over every record, kept up to date from start-up on; Ctrl+K and the title bars' search
    // buttons open its palette over the window.
    SearchIndex& searchIndex() const { return *m_search; }

private:
    void openSearch(ProviderContainer& container);

    ThemeAnimator* m_animator;
    SearchIndex* m_search;
    Navigator* m_navigator;
    AppShell* m_shell;
    QPointer<QWidget> m_content; // the navigator, while the window has not deleted it
};

class Startup final {
public:
    // The lists start loading after the window's first paint, or after this when none comes.
    static constexpr std::chrono::milliseconds kLoadFallback{500};

    Startup(QWidget& window, const DocumentsFolder& documents,
            StartupErrorPresenter presentError = showStartupErrorDialog, PlatformServices platform = {});
    ~Startup();

    // Runs the start-up steps in order. False when a step failed; the failure has been shown and
    // nothing further was started.
    bool run();
    // Runs once after the window's first paint (after the lists began to load); set before run().
    void setAfterFirstPaint(std::function<void()> action) { m_afterFirstPaint = std::move(action); }
    // Ends the program when a box that went on opening after run() cannot be opened, once the failure
    // has been shown; set before run(). Without one, the event loop exits with 1.
    void setEndAfterFailure(std::function<void()> end) { m_endAfterFailure = std::move(end); }
    // Which box files open after the first paint, on threads of their own (from `apartFrom` bytes), and
    // a call on each such thread before its box opens; set before run(). Tests hold an opening back.
    void setStoreOpening(std::uintmax_t apartFrom, std::function<void(const std::string& boxName)> beforeOpening)
    {
        m_openApartFrom = apartFrom;
        m_beforeOpeningApart = std::move(beforeOpening);
    }

    StorageService* store() const { return m_store.get(); }
    SyncService* syncService() const { return m_sync.get(); }
    ProviderContainer* container() const { return m_container.get(); }
    BrightwickApp* app() const { return m_app.get(); }

private:
    // Writes the recurring series' visits and the day's automatic backup once the lists are loaded and
    // again at each new day.
    void runDailyTasks();
    // Keeps the calendar file for calendar apps: rewritten after changes to what it shows and at each new
    // day, for the life of the process.
    void keepCalendarFile();
    bool openStore();
    void presentStoreFailure(const std::exception& failure);
    void startSync();
    // Once the window has painted: opens the large boxes and waits for them off the event loop.
    void afterFirstPaint();
    // Watches the sync folder and starts the lists' load, or ends start-up when a box failed to open.
    void afterStoreOpened();

    QWidget& m_window;
    const DocumentsFolder& m_documents;
    StartupErrorPresenter m_presentError;
    PlatformServices m_platform;
    std::function<void()> m_afterFirstPaint;
    std::function<void()> m_endAfterFailure;
    std::uintmax_t m_openApartFrom = std::uintmax_t{1} << 20;
    std::function<void(const std::string&)> m_beforeOpeningApart;
    std::unique_ptr<StorageService> m_store;
    std::unique_ptr<SyncService> m_sync;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<BrightwickApp> m_app;  // it goes before the container it works on
    std::unique_ptr<QThread> m_openWaiter; // waits for the boxes still opening; joined first
};

} // namespace brightwick
