// The program: makes the application and its main window, hands the platform services to the
// application library and runs the event loop. Closing the last window quits.
#include <QApplication>
#include <QMainWindow>

#include "app.h"
#include "platform/documents_folder.h"
#include "platform/file_chooser_gui.h"
#include "platform/url_opener_gui.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brightwick"));
    QApplication::setApplicationVersion(QStringLiteral(BRIGHTWICK_VERSION));
    QApplication::setQuitOnLastWindowClosed(true);

    QMainWindow window;
    window.setObjectName(QStringLiteral("mainWindow"));
    brightwick::StandardDocumentsFolder documents;
    brightwick::DesktopUrlOpener urlOpener;
    brightwick::PlatformServices platform;
    platform.urlOpener = &urlOpener;
    brightwick::DialogFileChooser fileChooser;
    platform.fileChooser = &fileChooser;
    brightwick::Startup startup(window, documents, brightwick::showStartupErrorDialog, platform);
    if (!startup.run())
        return 1;
    return QApplication::exec();
}
