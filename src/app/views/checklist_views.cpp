/*
 * Edits a checklist held as a plain vector, in which an item is found by its id and shown by its
 * "order" value, not by its place in the vector. An editing function that returns false has left
 * the list as it was. Moving and removing renumber the items from 0, while adding only continues
 * after the highest order.
 */
#include "views/checklist_views.h"

#include <algorithm>

#include "services/collection_services.h"

namespace brightwick {

namespace {

std::vector<ChecklistItem>::iterator itemWithId(std::vector<ChecklistItem>& items, const QString& id)
{
    return std::find_if(items.begin(), items.end(), [&](const ChecklistItem& item) { return item.id == id; });
}

// The list in its shown order, "order" 0 to n-1.
void renumber(std::vector<ChecklistItem>& items)
{
    // Sorting must come before numbering, or the items would be numbered by their place in the
    // vector.
    items = checklistInOrder(std::move(items));
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].order = static_cast<int>(i);
}

} // namespace

std::vector<ChecklistItem> checklistInOrder(std::vector<ChecklistItem> items)
{
    // The stable sort keeps items with equal orders in their vector sequence, so ties do not
    // shuffle between calls.
    std::stable_sort(items.begin(), items.end(),
                     [](const ChecklistItem& a, const ChecklistItem& b) { return a.order < b.order; });
    return items;
}

QString checklistProgressText(const std::vector<ChecklistItem>& items)
{
    const auto done =
        std::count_if(items.begin(), items.end(), [](const ChecklistItem& item) { return item.completed; });
    return QStringLiteral("%1 of %2 done").arg(done).arg(items.size());
}

QStringList checklistTasksFromText(const QString& text)
{
    QStringList tasks;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the "\r" of Windows line ends, and lines left empty are dropped.
        const QString task = line.trimmed();
        if (!task.isEmpty())
            tasks.append(task);
    }
    return tasks;
}

std::vector<ChecklistItem> checklistFromTemplate(const QStringList& tasks)
{
    std::vector<ChecklistItem> items;
    // Going through addChecklistItem skips blank tasks without leaving a gap: "A", "" and "B" get
    // orders 0 and 1.
    for (const QString& task : tasks)
        addChecklistItem(items, newRecordId(), task);
    return items;
}

QStringList defaultChecklistFor(ServiceType type, const std::vector<RecordPtr<CatalogService>>& catalog)
{
    // The first active entry of the type decides, even if its checklist is empty; later matches
    // are not tried.
    for (const auto& entry : catalog)
        if (entry->active && serviceTypeForName(entry->name) == type)
            return entry->defaultChecklist;
    return {};
}

bool setChecklistItemDone(std::vector<ChecklistItem>& items, const QString& id, bool done)
{
    const auto item = itemWithId(items, id);
    // An item already in the wanted state counts as no change.
    if (item == items.end() || item->completed == done)
        return false;
    item->completed = done;
    return true;
}

bool renameChecklistItem(std::vector<ChecklistItem>& items, const QString& id, const QString& task)
{
    const QString trimmed = task.trimmed();
    const auto item = itemWithId(items, id);
    if (item == items.end() || trimmed.isEmpty() || item->task == trimmed)
        return false;
    item->task = trimmed;
    return true;
}

bool addChecklistItem(std::vector<ChecklistItem>& items, const QString& id, const QString& task)
{
    const QString trimmed = task.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Starting at -1 gives the first item order 0. The highest order is used, not the item count:
    // after 0 and 4 comes 5, where the count would give 2 and place the item before the last one.
    int last = -1;
    for (const ChecklistItem& item : items)
        last = std::max(last, item.order);
    items.push_back(ChecklistItem{.id = id, .task = trimmed, .completed = false, .order = last + 1});
    return true;
}

bool moveChecklistItem(std::vector<ChecklistItem>& items, const QString& id, int by)
{
    if (by != -1 && by != 1)
        return false;
    // The move is made on a sorted copy, so `by` means one place as shown.
    std::vector<ChecklistItem> shown = checklistInOrder(items);
    const auto item = itemWithId(shown, id);
    if (item == shown.end())
        return false;
    const auto at = item - shown.begin();
    const auto to = at + by;
    // The first item cannot move up nor the last one down.
    if (to < 0 || to >= static_cast<std::ptrdiff_t>(shown.size()))
        return false;
    std::swap(shown[static_cast<std::size_t>(at)], shown[static_cast<std::size_t>(to)]);
    // The swap carries the old order values along: moving c up in a, b, c leaves 0, 2, 1, and
    // without renumbering the next sort would undo the move.
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i].order = static_cast<int>(i);
    items = std::move(shown);
    return true;
}

bool removeChecklistItem(std::vector<ChecklistItem>& items, const QString& id)
{
    const auto item = itemWithId(items, id);
    if (item == items.end())
        return false;
    items.erase(item);
    // Closes the gap: removing the middle of 0, 1, 2 leaves 0, 2, which becomes 0, 1.
    renumber(items);
    return true;
}

} // namespace brightwick
