#pragma once
// The automatic backup that comes before every bulk change of stored data (restoring a backup, clearing,
// demo data, importing clients from a spreadsheet): a backup of the kind "before a change", written into
// the backups folder, read back and kept by the rotation (BackupService::backupNow) before anything
// changes. A backup that cannot be written stops the change: the bar over `origin` says "Nothing was
// changed: the automatic backup failed: <reason>".

#include <QString>

#include <optional>

class QWidget;

namespace brightwick {

class BackupService;

// Writes the backup; answers its path, or nothing (after the bar) when it could not be written.
std::optional<QString> writeAutomaticBackup(QWidget* origin, BackupService& backups);

} // namespace brightwick
