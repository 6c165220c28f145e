/*
 * Turns the system's file notifications into fileChanged signals, and supplies the one-shot timer
 * for quiet periods. The watcher is chosen at compile time: on Linux a socket notifier drains an
 * inotify descriptor, elsewhere the folder's listing is compared with the previous one. In both,
 * start() begins with stop(), and stop() raises a generation count, by which a loop that is
 * emitting signals notices that a receiver ended or restarted the watch. A watch that ends by
 * itself is stopped before failed goes out, so a receiver can call start() from that signal.
 */
#include "platform/folder_watcher.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <vector>

#ifdef Q_OS_LINUX
#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>
#else
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#endif

namespace brightwick {

namespace {

#ifdef Q_OS_LINUX

// inotify on the folder itself. IN_MOVED_TO covers files renamed into place; IN_MODIFY and IN_CLOSE_WRITE
// cover writes in place (reported repeatedly while a file is written: callers debounce).
class InotifyFolderWatcher final : public FolderWatcher {
public:
    explicit InotifyFolderWatcher(QObject* parent) : FolderWatcher(parent) {}
    ~InotifyFolderWatcher() override { stop(); }

    bool start(const QString& folder) override
    {
        stop();
        if (!QFileInfo(folder).isDir())
            return false;
        // Non-blocking, so that the read loop in readEvents ends with EAGAIN once the queue is
        // empty instead of stalling the event loop.
        const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0)
            return false;
        const QByteArray path = QFile::encodeName(folder);
        // IN_ONLYDIR makes the system refuse a path that stopped being a folder after the check
        // above.
        const int wd = ::inotify_add_watch(fd, path.constData(),
                                           IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF |
                                               IN_MOVE_SELF | IN_ONLYDIR);
        // m_fd is not set yet, so stop() would not close this descriptor; it has to be closed
        // here.
        if (wd < 0) {
            ::close(fd);
            return false;
        }
        m_fd = fd;
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &InotifyFolderWatcher::readEvents);
        return true;
    }

    void stop() override
    {
        ++m_generation;
        if (m_notifier) {
            // The notifier is switched off before the descriptor is closed, because the system may
            // hand the same number to another file.
            m_notifier->setEnabled(false);
            m_notifier->deleteLater(); // may be inside its own signal
            m_notifier = nullptr;
        }
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    bool isWatching() const override { return m_fd >= 0; }

private:
    void readEvents()
    {
        // Names are collected first and reported once reading is over, since a receiver that calls
        // stop() would close the descriptor in the middle of the loop.
        std::vector<QString> names;
        bool lost = false;
        bool ended = false;
        // Room for at least 64 events with names of the greatest length; inotify refuses a read
        // whose buffer cannot hold the next event.
        alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0) {
                // An interrupted read is tried again and EAGAIN means the queue is drained; any
                // other error ends the watch.
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0 && errno != EAGAIN)
                    ended = true;
                break;
            }
            for (ssize_t at = 0; at < got;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const char* name = buffer + at + sizeof(inotify_event);
                // The length includes the zero bytes that pad the name, so it is used to step to
                // the next event, while strnlen below finds where the name itself ends.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
                if (event.mask & IN_Q_OVERFLOW)
                    lost = true;
                // IN_IGNORED says that the system has removed the watch, so no more events would
                // come.
                if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED))
                    ended = true;
                if (event.len > 0 && !(event.mask & IN_ISDIR) &&
                    (event.mask & (IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO)))
                    names.push_back(QFile::decodeName(QByteArray(name, int(::strnlen(name, event.len)))));
            }
        }
        // A receiver may stop or restart the watch; nothing of this batch is reported after that.
        const auto generation = m_generation;
        for (const QString& name : names) {
            Q_EMIT fileChanged(name);
            if (generation != m_generation)
                return;
        }
        if (lost) {
            Q_EMIT changesLost();
            if (generation != m_generation)
                return;
        }
        // Handled last, so that changes read in the same batch are still reported before the
        // failure.
        if (ended) {
            stop();
            Q_EMIT failed(QStringLiteral("The watched folder went away"));
        }
    }

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    quint64 m_generation = 0;
};

#else

// Portable form: QFileSystemWatcher tells that something in the folder changed; a compare of the folder
// listing (size and modification time per file) tells which files.
class ListingFolderWatcher final : public FolderWatcher {
public:
    explicit ListingFolderWatcher(QObject* parent) : FolderWatcher(parent) {}
    ~ListingFolderWatcher() override { stop(); }

    bool start(const QString& folder) override
    {
        stop();
        if (!QFileInfo(folder).isDir())
            return false;
        m_folder = folder;
        m_watcher = new QFileSystemWatcher(this);
        if (!m_watcher->addPath(folder)) {
            // Releases the watcher just created, so that isWatching() is false again.
            stop();
            return false;
        }
        // Files already present form the baseline and are not reported.
        m_listing = listing();
        // Each file is watched as well, because a write in place does not change the folder
        // itself.
        for (auto it = m_listing.cbegin(); it != m_listing.cend(); ++it)
            m_watcher->addPath(m_folder + QLatin1Char('/') + it.key());
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ListingFolderWatcher::rescan);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ListingFolderWatcher::rescan);
        return true;
    }

    void stop() override
    {
        ++m_generation;
        if (m_watcher) {
            // Disconnected at once, since deleteLater leaves the object alive until control is
            // back in the event loop.
            m_watcher->disconnect(this);
            m_watcher->deleteLater();
            m_watcher = nullptr;
        }
        m_listing.clear();
    }

    bool isWatching() const override { return m_watcher != nullptr; }

private:
    struct Stamp {
        qint64 size = 0;
        qint64 modified = 0;
        bool operator==(const Stamp&) const = default;
    };

    QHash<QString, Stamp> listing() const
    {
        QHash<QString, Stamp> out;
        // Hidden and system files are included; sub-folders are not.
        const auto entries = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& info : entries)
            out.insert(info.fileName(), {info.size(), info.lastModified().toMSecsSinceEpoch()});
        return out;
    }

    void rescan()
    {
        // Checked first, because a folder that is gone would list as empty and look like one
        // without changes.
        if (!QFileInfo(m_folder).isDir()) {
            stop();
            Q_EMIT failed(QStringLiteral("The watched folder went away"));
            return;
        }
        auto now = listing();
        std::vector<QString> changed;
        // Only names in the new listing are visited, so deletions go unreported. If a.txt grew
        // from 10 to 12 bytes, b.txt is new and c.txt is gone, a.txt and b.txt are reported.
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const auto before = m_listing.constFind(it.key());
            if (before == m_listing.cend()) {
                changed.push_back(it.key());
                m_watcher->addPath(m_folder + QLatin1Char('/') + it.key());
            } else if (!(before.value() == it.value())) {
                changed.push_back(it.key());
            }
        }
        // Stored before any signal goes out: a receiver that restarts the watch gets a fresh
        // listing, which a later assignment would overwrite.
        m_listing = std::move(now);
        const auto generation = m_generation;
        for (const QString& name : changed) {
            Q_EMIT fileChanged(name);
            if (generation != m_generation)
                return;
        }
    }

    QString m_folder;
    QFileSystemWatcher* m_watcher = nullptr;
    QHash<QString, Stamp> m_listing;
    quint64 m_generation = 0;
};

#endif

class SystemQuietTimer final : public QuietTimer {
public:
    SystemQuietTimer(int milliseconds, QObject* parent) : QuietTimer(parent)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(milliseconds);
        connect(&m_timer, &QTimer::timeout, this, &QuietTimer::timeout);
    }
    // Starting a QTimer that is already running begins its interval again, which gives the restart
    // that QuietTimer promises.
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }
    void setInterval(int milliseconds) override { m_timer.setInterval(milliseconds); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<QuietTimer> makeSystemQuietTimer(int milliseconds, QObject* parent)
{
    return std::make_unique<SystemQuietTimer>(milliseconds, parent);
}

// When a parent is given, the returned pointer must be destroyed before it: that detaches the
// object, whereas a parent destroyed first would delete the object as its child.
std::unique_ptr<FolderWatcher> makeSystemFolderWatcher(QObject* parent)
{
#ifdef Q_OS_LINUX
    return std::make_unique<InotifyFolderWatcher>(parent);
#else
    return std::make_unique<ListingFolderWatcher>(parent);
#endif
}

} // namespace brightwick
