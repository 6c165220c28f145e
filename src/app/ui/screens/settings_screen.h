#pragma once
// The "Settings" destination: appearance, data (backup export and import, clearing, demo data), sharing
// through a sync folder with its tools, the calendar link, the update check and the about text, in one
// scrolling column of cards. The screen keeps no data of its own: each control calls a service and the
// screen reads the settings again afterwards (refresh()).
//
// "Sync Now" runs through the provider container's one SyncRunner (it outlives the screen, so a sync goes on
// when the user leaves it): the window keeps painting while the snapshots are read and merged.
// Clearing all data, loading demo data and importing a backup ask first, naming what will be removed,
// and write an automatic backup into the documents folder before they change anything.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "app.h"
#include "core/time/date_time.h"
#include "views/settings_views.h"

class QLabel;
class QScrollArea;
class QSlider;

namespace brightwick {

class CalendarService;
class Navigator;
class ProviderContainer;
class SegmentedControl;
class SettingsRow;
class SyncRunner;
class SyncService;
class ThemeChip;
class ThemedLabel;
class UpdateService;
class UrlOpener;

// What tests put in place of the system's dialogs and services.
struct SettingsSeams {
    // The folder chooser and the backup file chooser: the chosen path, or an empty text when cancelled.
    // `start` is the documents folder. Without them, QFileDialog.
    std::function<QString(QWidget* parent, const QString& start)> chooseFolder;
    std::function<QString(QWidget* parent, const QString& start)> chooseBackupFile;
    // The calendar service; null: the container's.
    CalendarService* calendar = nullptr;
    // The clock of the "Last synced" text; empty: the system clock.
    std::function<DateTime()> clock;
};

class SettingsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)

public:
    SettingsScreen(ProviderContainer& providers, Navigator& navigator, PlatformServices platform = {},
                   SettingsSeams seams = {}, QWidget* parent = nullptr);
    ~SettingsScreen() override;

    // Reads the settings again and brings every row up to date.
    void refresh();

    bool isSyncing() const { return m_isSyncing; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // A row by its objectName ("syncNowRow", "exportDataRow", ...).
    SettingsRow* row(const QString& objectName) const;
    QSlider* scaleSlider() const { return m_scaleSlider; }
    QLabel* scaleLabel() const;
    SegmentedControl* variantControl() const { return m_variant; }
    ThemeChip* themeChip(const QString& familyId) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildHeaderCard();
    void buildAppearance(QWidget* column);
    QWidget* buildDataCard();
    QWidget* buildSyncCard();
    QWidget* buildSyncToolsCard();
    QWidget* buildCalendarCard();
    QWidget* buildUpdatesCard();
    QWidget* buildAboutCard();

    void showDeviceNameDialog(std::function<void(bool named)> then = {});
    void chooseSyncDirectory();
    void openFolderChooser();
    void setSyncEnabled(bool on);
    void syncNow();
    void onSyncFinished(int count);
    void onSyncFailed(const QString& reason);

    void exportData();
    void importData();
    void importChosenFile(const QString& path);
    void clearAllData();
    void loadDemoData();
    // Writes the automatic backup before data is removed: its path, or empty when nothing would go.
    // Throws when it cannot be written (the caller then changes nothing).
    QString automaticBackup(const RecordCounts& removed);
    // The records stored now, of every kind (those a list could not read included: they go too).
    RecordCounts storedRecords();

    void setCalendarSync(bool on);
    void chooseCalendar();
    void checkForUpdates();

    void openSyncLog();
    void openManageDevices();

    void refreshTheme();
    void refreshHeaderIcon();
    QString documentsFolder() const;
    UrlOpener& urlOpener();
    CalendarService& calendar();
    DateTime now() const;

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    PlatformServices m_platform;
    SettingsSeams m_seams;
    std::unique_ptr<UrlOpener> m_ownOpener;
    bool m_isSyncing = false;
    bool m_checkingUpdates = false;
    QScrollArea* m_scroll;
    QLabel* m_headerIcon = nullptr;
    QList<ThemeChip*> m_chips;
    SegmentedControl* m_variant = nullptr;
    QSlider* m_scaleSlider = nullptr;
    ThemedLabel* m_scaleLabel = nullptr;
    SettingsRow* m_dyslexia = nullptr;
    QPointer<UpdateService> m_updates;
};

} // namespace brightwick
