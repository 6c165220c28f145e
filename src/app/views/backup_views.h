#pragma once
// What the page of automatic backups shows of each backup, worked out without widgets: the date, the
// records it holds, its kind and size, and whether it is damaged.

#include <vector>

#include "services/backup_service.h"
#include "views/card_rows.h"
#include "views/settings_views.h"

namespace brightwick {

// The records of a backup by kind, as the confirmations name them.
RecordCounts backupRecordCounts(const BackupInfo& backup);
// "1.2 MB", "350 bytes".
QString backupSizeText(qint64 bytes);
// One card per backup, in the order given (newest first), keyed by the file name: "Mon, Jan 4, 2027 at
// 3:10 AM" over "3 clients, 12 jobs and 2 invoices" and "Daily · 1.2 MB"; a damaged one says why, and
// carries the "Damaged" chip.
std::vector<CardRow> backupRows(const std::vector<BackupInfo>& backups);

} // namespace brightwick
