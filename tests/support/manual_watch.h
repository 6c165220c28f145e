#pragma once
// Test stand-ins for the folder watch: a quiet-period timer that fires only when the test says so, and
// a folder watcher whose reports the test makes. With them the watch's tests never wait in real time.

#include <QString>

#include "platform/folder_watcher.h"

namespace brightwick::test {

class ManualQuietTimer final : public QuietTimer {
public:
    explicit ManualQuietTimer(int milliseconds = 2000) : m_interval(milliseconds) {}

    void start() override
    {
        m_active = true;
        ++m_starts;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    int interval() const override { return m_interval; }
    void setInterval(int milliseconds) override { m_interval = milliseconds; }

    // The quiet period ends: the timeout arrives when the timer is active. False when it was not.
    bool fire();
    // How often the timer was (re)started.
    int starts() const { return m_starts; }

private:
    int m_interval;
    bool m_active = false;
    int m_starts = 0;
};

class ManualFolderWatcher final : public FolderWatcher {
public:
    bool start(const QString& folder) override;
    void stop() override { m_folder.clear(); }
    bool isWatching() const override { return !m_folder.isEmpty(); }
    const QString& folder() const { return m_folder; }

    // Reports, as the system would, while watching; false (and nothing) when not watching.
    bool report(const QString& name);
    bool loseChanges();
    bool fail();

private:
    QString m_folder;
};

} // namespace brightwick::test
