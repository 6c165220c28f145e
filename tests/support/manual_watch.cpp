/*
 * Turns test calls into signals, but only while the timer is active or a folder is set; otherwise
 * they return false.
 */
#include "support/manual_watch.h"

#include <QFileInfo>

namespace brightwick::test {

bool ManualQuietTimer::fire()
{
    if (!m_active)
        return false;
    m_active = false;
    Q_EMIT timeout();
    return true;
}

bool ManualFolderWatcher::start(const QString& folder)
{
    // An empty folder means not watching, so a missing directory makes start() fail and also ends
    // any earlier watch.
    m_folder = QFileInfo(folder).isDir() ? folder : QString();
    return isWatching();
}

bool ManualFolderWatcher::report(const QString& name)
{
    if (!isWatching())
        return false;
    Q_EMIT fileChanged(name);
    return true;
}

bool ManualFolderWatcher::loseChanges()
{
    if (!isWatching())
        return false;
    Q_EMIT changesLost();
    return true;
}

bool ManualFolderWatcher::fail()
{
    if (!isWatching())
        return false;
    // Stopped before the signal, so a handler can start a new watch.
    stop();
    Q_EMIT failed(QStringLiteral("The watched folder went away"));
    return true;
}

} // namespace brightwick::test
