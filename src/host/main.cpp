// The program: reads the command line, passes the start to a copy that already runs over the same data
// folder, else makes the application and its main window, hands the platform services to the
// application library and runs the event loop. Closing the last window quits.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

#include "app.h"
#include "command_line.h"
#include "platform/documents_folder.h"
#include "platform/file_chooser_gui.h"
#include "platform/single_instance.h"
#include "platform/url_opener_gui.h"

namespace {

QStringList rawArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Help and version need no display, so they are answered before the application is made.
std::optional<int> answerWithoutDisplay(const brightwick::CommandLine& cli)
{
    using Action = brightwick::CommandLine::Action;
    if (cli.action == Action::help || cli.action == Action::version) {
        std::fputs(qUtf8Printable(cli.text), stdout);
        return 0;
    }
    return std::nullopt;
}

int refuse(const QString& message)
{
    std::fprintf(stderr, "brightwick: %s\nTry 'brightwick --help'.\n", qUtf8Printable(message));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (const auto done = answerWithoutDisplay(brightwick::parseCommandLine(rawArguments(argc, argv), true)))
        return *done;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brightwick"));
    QApplication::setApplicationVersion(QStringLiteral(BRIGHTWICK_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("app.brightwick.Brightwick"));
    QApplication::setQuitOnLastWindowClosed(true);

    // The toolkit has taken its own options out: what is left must all be ours.
    const brightwick::CommandLine cli = brightwick::parseCommandLine(QApplication::arguments());
    if (cli.action == brightwick::CommandLine::Action::error)
        return refuse(cli.text);

    std::unique_ptr<brightwick::DocumentsFolder> documents;
    if (cli.dataDir.isEmpty()) {
        documents = std::make_unique<brightwick::StandardDocumentsFolder>();
    } else {
        try {
            documents = std::make_unique<brightwick::FixedDocumentsFolder>(brightwick::prepareDataFolder(cli.dataDir));
        } catch (const brightwick::DataFolderError& e) {
            std::fprintf(stderr, "brightwick: %s\n", e.what());
            return 2;
        }
    }

    // A copy over the same data folder that answers comes forward instead; one that holds the folder but
    // does not answer is left to the store's lock, which says so.
    std::optional<brightwick::SingleInstance> instance;
    if (!documents->path().isEmpty()) {
        instance.emplace(brightwick::SingleInstance::serverNameFor(documents->path()));
        if (instance->start() == brightwick::SingleInstance::Start::passedOn)
            return 0;
    }

    QMainWindow window;
    window.setObjectName(QStringLiteral("mainWindow"));
    if (instance)
        QObject::connect(&*instance, &brightwick::SingleInstance::activationRequested, &window,
                         [&window] { brightwick::bringToFront(window); });
    brightwick::DesktopUrlOpener urlOpener;
    brightwick::PlatformServices platform;
    platform.urlOpener = &urlOpener;
    brightwick::DialogFileChooser fileChooser;
    platform.fileChooser = &fileChooser;
    brightwick::Startup startup(window, *documents, brightwick::showStartupErrorDialog, platform);
    startup.setAfterFirstPaint([quit = cli.quitAfterStart] {
        qCInfo(lcInstance) << "window shown";
        if (quit)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    if (!startup.run())
        return 1;
    return QApplication::exec();
}
