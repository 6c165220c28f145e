#pragma once
// Start-up of the application library: window options, then the store.

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace brightwick {

class DocumentsFolder;
class StorageService;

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

private:
    QWidget& m_window;
    const DocumentsFolder& m_documents;
    StartupErrorPresenter m_presentError;
    std::unique_ptr<StorageService> m_store;
};

} // namespace brightwick
