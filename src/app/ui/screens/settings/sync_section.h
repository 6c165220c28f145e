#pragma once
// "DATA SHARING": the sync card (device name, sync folder, the watch switch, "Last synced", "Sync Now")
// and the sync tools card (the sync log and the devices of the group, each a page pushed above the shell).
//
// "Sync Now" runs through the provider container's one SyncRunner, so a sync goes on when the user
// leaves the screen and the window keeps painting while the snapshots are read and merged; the section
// shows the runner's state and, while it is shown, the result.

#include <functional>
#include <optional>

#include "ui/screens/settings/settings_section.h"

namespace brightwick {

class Navigator;
class ProviderContainer;
class SettingsRow;
class SyncRunner;

class SyncSection final : public SettingsSection {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncSection)

public:
    // Uses the folder chooser and the clock of the seams.
    SyncSection(ProviderContainer& providers, Navigator& navigator, const SettingsSeams& seams,
                QWidget* parent = nullptr);

    // Reads the sync settings again: the name, the folder, the switch, the last sync and which rows work.
    void refresh() override;

    // True while the runner of "Sync Now" runs.
    bool isSyncing() const;

    SettingsRow* deviceNameRow() const { return m_name; }       // objectName "deviceNameRow"
    SettingsRow* syncDirectoryRow() const { return m_folder; }  // "syncDirectoryRow"
    SettingsRow* enableSyncRow() const { return m_enable; }     // "enableSyncRow"
    SettingsRow* lastSyncedRow() const { return m_lastSynced; } // "lastSyncedRow"
    SettingsRow* syncNowRow() const { return m_syncNow; }       // "syncNowRow"
    SettingsRow* syncLogRow() const { return m_log; }           // "syncLogRow"
    SettingsRow* manageDevicesRow() const { return m_devices; } // "manageDevicesRow"

private:
    // Asks for the device name; `then` learns whether the device has a name afterwards.
    void askDeviceName(std::function<void(bool named)> then = {});
    void chooseSyncDirectory();
    void openFolderChooser();
    void setSyncEnabled(bool on);
    void syncNow();
    void syncFinished(int count);
    void syncFailed(const QString& reason);
    void openSyncLog();
    void openManageDevices();

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    SyncRunner& m_runner;
    SettingsSeams::PathChooser m_chooseFolder;
    std::function<DateTime()> m_clock;
    SettingsRow* m_name;
    SettingsRow* m_folder;
    SettingsRow* m_enable;
    SettingsRow* m_lastSynced;
    SettingsRow* m_syncNow;
    SettingsRow* m_log;
    SettingsRow* m_devices;
};

} // namespace brightwick
