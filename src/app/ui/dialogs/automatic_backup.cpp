/*
 * Runs the backup under guarded and turns the outcome into an optional: the path when it was
 * written, nothing once the call has failed.
 */
#include "ui/dialogs/automatic_backup.h"

#include "services/backup_service.h"
#include "ui/widgets/message_bar.h"

namespace brightwick {

std::optional<QString> writeAutomaticBackup(QWidget* origin, BackupService& backups)
{
    QString path;
    if (!guarded(origin, QStringLiteral("Nothing was changed: the automatic backup"),
                 [&] { path = backups.backupNow(BackupKind::beforeChange); }))
        return std::nullopt;
    return path;
}

} // namespace brightwick
