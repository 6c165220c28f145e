#pragma once
// Start-up of the application library, in order: the window options (the window shows while the rest
// runs), the store, the service catalog's defaults, the sync service (watching the sync folder when
// sync is on and a folder is set), and the provider container over the store and the sync service.

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace brightwick {

class DocumentsFolder;
class ProviderContainer;
class StorageService;
class SyncService;

struct WindowOptions {
    QString title = QStringLiteral("Brightwick");
    QSize size{1200, 800};
    QSize minimumSize{600, 400};
};

// Gives the window its title, size and minimum size, centres it on its screen, shows it and focuses it.
void prepareWindow(QWidget& window, const WindowOptions& options = {});

// Shows a start-up failure to the user (title, text). The program passes a message box; tests record.
using StartupErrorPresenter = std::function<void(const QString& title, const QString& text)>;
void showStartupErrorDialog(const QString& title, const QString& text);

class Startup final {
public:
    Startup(QWidget& window, const DocumentsFolder& documents,
            StartupErrorPresenter presentError = showStartupErrorDialog);
    ~Startup();

    // Runs the start-up steps in order. False when a step failed; the failure has been shown and
    // nothing further was started.
    bool run();

    StorageService* store() const { return m_store.get(); }
    SyncService* syncService() const { return m_sync.get(); }
    ProviderContainer* container() const { return m_container.get(); }

private:
    bool openStore();
    void startSync();

    QWidget& m_window;
    const DocumentsFolder& m_documents;
    StartupErrorPresenter m_presentError;
    std::unique_ptr<StorageService> m_store;
    std::unique_ptr<SyncService> m_sync;
    std::unique_ptr<ProviderContainer> m_container;
};

} // namespace brightwick
