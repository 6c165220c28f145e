#pragma once
// Watches one folder, not its sub-folders, for files that appear or change in it. A file counts as
// changed when it is created, written to, or moved (renamed) into the folder: file-sharing tools and
// careful writers deliver a file by writing a temporary and renaming it into place. Deletions, moves out
// of the folder and changes to sub-folders are not reported.

#include <QObject>
#include <QString>

#include <memory>

namespace brightwick {

class FolderWatcher : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~FolderWatcher() override = default;

    // Starts watching the folder, ending any earlier watch. False when the folder cannot be watched (it
    // does not exist, or the system refuses); nothing is watched then.
    virtual bool start(const QString& folder) = 0;
    // Ends the watch; no signal arrives after it. Harmless when nothing is watched.
    virtual void stop() = 0;
    virtual bool isWatching() const = 0;

Q_SIGNALS:
    // A file directly in the folder was created, written or moved in; name is the file's name only.
    // One change may be reported several times.
    void fileChanged(const QString& name);
    // The system dropped events: any file may have changed.
    void changesLost();
    // The watch ended by itself (the folder was removed or moved, its volume went away). The watcher has
    // stopped when this arrives.
    void failed(const QString& reason);
};

// The system's watcher: inotify on Linux, elsewhere QFileSystemWatcher with a listing compare.
std::unique_ptr<FolderWatcher> makeSystemFolderWatcher(QObject* parent = nullptr);

// The folder watch's quiet period: a one-shot timer that each qualifying change (re)starts. The system's
// timer is a QTimer; tests give a timer they fire themselves, so that no test waits in real time.
class QuietTimer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~QuietTimer() override = default;

    // Starts the timer anew, dropping a pending timeout.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
    virtual void setInterval(int milliseconds) = 0;

Q_SIGNALS:
    void timeout();
};

// A single-shot QTimer.
std::unique_ptr<QuietTimer> makeSystemQuietTimer(int milliseconds, QObject* parent = nullptr);

} // namespace brightwick
