#pragma once
// "DATA": export a backup, import one, the automatic backups (a page listing them, each with "Restore"),
// every list as spreadsheet (CSV) files and clients imported from one (ui/screens/csv_actions.h), clear all
// data, load the demo data.
//
// The ways to lose records (importing or restoring a backup, clearing, demo data) ask first, naming what
// will go (every kind of record, the notes and the service catalog included), and when anything at all
// would go they write an automatic backup into "Brightwick Backups" before they change anything; a backup
// that cannot be written or does not read back stops them. One flow (replaceData) does this for all of
// them, and every list is reloaded afterwards. A backup file is read and parsed before anything is asked,
// so a file that is no backup is refused at once.

#include <functional>
#include <memory>

#include "ui/screens/settings/settings_section.h"
#include "views/settings_views.h"

namespace brightwick {

class FileChooser;
class Navigator;
class ProviderContainer;
class SettingsRow;
class UrlOpener;

class DataSection final : public SettingsSection {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataSection)

public:
    // `chooseBackupFile` replaces the file chooser of "Import Data" (QFileDialog when empty); `opener`
    // shows the folder of an exported backup; the page of automatic backups is pushed on `navigator`; `files`
    // chooses the folder and file of the spreadsheet export and import (QFileDialog when null).
    DataSection(ProviderContainer& providers, Navigator& navigator, UrlOpener& opener,
                SettingsSeams::PathChooser chooseBackupFile, FileChooser* files = nullptr, QWidget* parent = nullptr);

    SettingsRow* exportRow() const { return m_export; }       // objectName "exportDataRow"
    SettingsRow* importRow() const { return m_import; }       // "importDataRow"
    SettingsRow* backupsRow() const { return m_backups; }     // "automaticBackupsRow"
    SettingsRow* csvExportRow() const { return m_csvExport; } // "csvExportRow"
    SettingsRow* csvImportRow() const { return m_csvImport; } // "csvImportRow"
    SettingsRow* clearRow() const { return m_clear; }         // "clearDataRow"
    SettingsRow* demoRow() const { return m_demo; }           // "demoDataRow"

    // Asks to load the demo data (the dashboard's first start offers it too).
    void loadDemoData();
    // Restores a backup file as importing it does: read first, then asked with the counts, backed up first.
    void importFile(const QString& path);
    // Pushes the page of automatic backups.
    void openBackups();

Q_SIGNALS:
    // Stored records and settings were replaced (an import takes over the backup's settings too).
    void dataReplaced();

private:
    // A change that replaces stored data, as the confirmation and the flow after it need it.
    struct Replacement {
        QString title;
        QString question;
        QString confirmText;
        QString action;     // a failure reads "<action> failed: <reason>"
        QString backupSaid; // between the message of success and the automatic backup's path
        // What the change would remove, counted again when the user confirms.
        std::function<RecordCounts()> removed;
        // Makes the change and answers the message of success.
        std::function<QString()> change;
    };

    void exportData();
    void importData();
    void clearAllData();
    // Asks; on yes backs up when anything would go, makes the change and reloads every list.
    void replaceData(std::shared_ptr<const Replacement> replacement);
    void replaceConfirmed(const Replacement& replacement);
    // The records stored now, of every kind (those a list could not read included: they go too).
    RecordCounts storedRecords();

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    UrlOpener& m_opener;
    SettingsSeams::PathChooser m_chooseBackupFile;
    SettingsRow* m_export;
    SettingsRow* m_import;
    SettingsRow* m_backups;
    SettingsRow* m_clear;
    SettingsRow* m_demo;
    FileChooser* m_files;
    SettingsRow* m_csvExport;
    SettingsRow* m_csvImport;
};

} // namespace brightwick
