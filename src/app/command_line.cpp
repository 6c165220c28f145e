/*
 * Turns the argument list into a CommandLine value and makes a chosen data folder ready for use.
 * Parsing prints nothing and does not end the program: the caller acts on the action and text it
 * gets back. Help and version are answered before errors. The folder is only read as text during
 * parsing; prepareDataFolder touches the disk and reports failure by throwing.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace brightwick {

CommandLine parseCommandLine(const QStringList& arguments, bool lenient)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Brightwick: clients, jobs and invoices of a small cleaning "
                                                    "business, kept on this computer."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Keep the data in <folder> instead of the documents folder (created when missing)."),
        QStringLiteral("folder"));
    parser.addOption(dataDir);
    QCommandLineOption quitAfterStart(QStringLiteral("quit-after-start"),
                                      QStringLiteral("Quit once the window has painted."));
    quitAfterStart.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(quitAfterStart);

    CommandLine out;
    // parse() only reports the outcome, where process() would print and exit by itself. The
    // failure is tested further down, so that --help still answers beside a mistyped option.
    const bool parsed = parser.parse(arguments);
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        out.action = CommandLine::Action::help;
        out.text = parser.helpText();
        // Read before the application exists, the text does not know the program's name.
        out.text.replace(QStringLiteral("<executable_name>"), QStringLiteral("brightwick"));
        return out;
    }
    if (parser.isSet(version)) {
        out.action = CommandLine::Action::version;
        out.text = QStringLiteral("Brightwick " BRIGHTWICK_VERSION "\n");
        return out;
    }
    // Only unknown names are forgiven by lenient: --data-dir without its value, alone on the line,
    // is still an error.
    if (!parsed && !(lenient && parser.unknownOptionNames().size() > 0)) {
        out.action = CommandLine::Action::error;
        out.text = parser.errorText();
        return out;
    }
    if (!parser.positionalArguments().isEmpty()) {
        out.action = CommandLine::Action::error;
        out.text = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
        return out;
    }
    out.dataDir = parser.value(dataDir);
    // An absent option and an empty value both read as an empty string, which means the documents
    // folder. So "--data-dir=" is refused instead of quietly using that folder.
    if (parser.isSet(dataDir) && out.dataDir.isEmpty()) {
        out.action = CommandLine::Action::error;
        out.text = QStringLiteral("--data-dir needs a folder.");
    }
    out.quitAfterStart = parser.isSet(quitAfterStart);
    return out;
}

QString prepareDataFolder(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const auto refuse = [&absolute](const QString& why) {
        return DataFolderError(
            QStringLiteral("Brightwick cannot keep its data in %1: %2").arg(absolute, why).toStdString());
    };
    const QFileInfo info(absolute);
    if (info.exists() && !info.isDir())
        throw refuse(QStringLiteral("it is a file, not a folder."));
    if (!QDir().mkpath(absolute))
        throw refuse(QStringLiteral("the folder cannot be created."));
    // Creating a real file tests the write itself, not just permission flags. It is removed when
    // probe leaves scope, on return and on throw alike.
    QTemporaryFile probe(absolute + QStringLiteral("/.brightwick-write-check-XXXXXX"));
    if (!probe.open())
        throw refuse(QStringLiteral("files cannot be written there (%1).").arg(probe.errorString()));
    return absolute;
}

} // namespace brightwick
