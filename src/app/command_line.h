#pragma once
// The program's command line: --help, --version, --data-dir DIR (a data folder other than the documents
// folder: a portable copy, or a second device on one machine) and --quit-after-start (hidden: quit once
// the window has painted, for the check of an installed package).

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace brightwick {

struct CommandLine {
    enum class Action { run, help, version, error };
    Action action = Action::run;
    QString text;    // help: the help text; version: the version line; error: what is wrong
    QString dataDir; // empty: the documents folder
    bool quitAfterStart = false;
};

// Reads the arguments (the program name first). With `lenient`, options it does not know (the toolkit's
// own, such as -platform, read before the toolkit has taken them out) are not an error.
CommandLine parseCommandLine(const QStringList& arguments, bool lenient = false);

// Makes the data folder ready: creates it when missing, checks that files can be written in it. Answers
// its absolute path, or throws DataFolderError with a message for the user.
QString prepareDataFolder(const QString& path);

class DataFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace brightwick
