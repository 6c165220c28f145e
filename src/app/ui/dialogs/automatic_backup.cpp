#include "ui/dialogs/automatic_backup.h"

#include "services/export_service.h"
#include "ui/widgets/message_bar.h"

namespace brightwick {

std::optional<QString> writeAutomaticBackup(QWidget* origin, ExportService& backups)
{
    QString path;
    if (!guarded(origin, QStringLiteral("Nothing was changed: the automatic backup"),
                 [&] { path = backups.exportToFile(); }))
        return std::nullopt;
    return path;
}

} // namespace brightwick
