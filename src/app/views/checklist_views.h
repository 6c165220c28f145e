#pragma once
// A job's checklist without widgets: the order the job page shows it in, its progress text, the list a new
// job starts with (a catalog entry's default tasks), and the changes the page makes to it. The changes work
// on the list as stored now (JobService::updateChecklist hands it over), touch only the item named by its
// id, and say whether anything changed; an item that is gone by then changes nothing.

#include <QString>
#include <QStringList>

#include <vector>

#include "models/models.h"
#include "services/record_cache.h"

namespace brightwick {

// The items by their "order", equal orders in stored order.
std::vector<ChecklistItem> checklistInOrder(std::vector<ChecklistItem> items);
// "2 of 5 done".
QString checklistProgressText(const std::vector<ChecklistItem>& items);

// The tasks of a "one task per line" text: each line trimmed, blank lines left out.
QStringList checklistTasksFromText(const QString& text);
// A new checklist from a list of tasks: a new id for each, "order" 0 to n-1, nothing done. Blank tasks are
// left out.
std::vector<ChecklistItem> checklistFromTemplate(const QStringList& tasks);
// The default tasks of the first active catalog entry whose name stands for the service type
// (serviceTypeForName); empty when no entry does.
QStringList defaultChecklistFor(ServiceType type, const std::vector<RecordPtr<CatalogService>>& catalog);

// ---- changes, each on the list as stored

// Ticks or unticks the item.
bool setChecklistItemDone(std::vector<ChecklistItem>& items, const QString& id, bool done);
// Gives the item a new task (trimmed; a blank task changes nothing).
bool renameChecklistItem(std::vector<ChecklistItem>& items, const QString& id, const QString& task);
// Adds an item with the id after the last one ("order" one past the highest); a blank task adds nothing.
bool addChecklistItem(std::vector<ChecklistItem>& items, const QString& id, const QString& task);
// Swaps the item with its neighbour before (`by` -1) or after (+1) in the shown order; nothing at either
// end. The list is then in the shown order with "order" 0 to n-1.
bool moveChecklistItem(std::vector<ChecklistItem>& items, const QString& id, int by);
// Removes the item; the rest keep their shown order with "order" 0 to n-1.
bool removeChecklistItem(std::vector<ChecklistItem>& items, const QString& id);

} // namespace brightwick
