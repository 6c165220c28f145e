// A job's checklist without widgets: its shown order and progress, the list a new job starts with, and the
// changes the job page makes to the list as stored.
#include <QSet>
#include <gtest/gtest.h>

#include "views/checklist_views.h"

namespace brightwick {
namespace {

// The task text is derived from the id, so "a" gets "Task a" and a check can tell whether an edit
// reached the wrong item. Notes stay unset until a test fills them in.
ChecklistItem item(const QString& id, int order, bool done = false)
{
    return ChecklistItem{.id = id, .task = "Task " + id, .completed = done, .order = order};
}

// "id:order" of each item in list order, with "+" for a ticked one.
QStringList shape(const std::vector<ChecklistItem>& items)
{
    QStringList out;
    for (const ChecklistItem& i : items)
        out << i.id + ":" + QString::number(i.order) + (i.completed ? "+" : "");
    return out;
}

RecordPtr<CatalogService> entry(const QString& name, QStringList tasks, bool active = true)
{
    return std::make_shared<const CatalogService>(
        CatalogService{.name = name, .active = active, .defaultChecklist = std::move(tasks)});
}

TEST(ChecklistViewsTest, ShownOrderAndProgress)
{
    // Stored out of order, two with the same order (another device added one meanwhile): by order, ties in
    // stored order.
    const std::vector<ChecklistItem> stored = {item("c", 2, true), item("a", 0), item("x", 1, true), item("b", 1)};
    // "x" and "b" both have order 1 and must keep their stored sequence, so the sort has to be
    // stable. Breaking the tie by id would put "b" first and fail here.
    EXPECT_EQ(shape(checklistInOrder(stored)), QStringList({"a:0", "x:1+", "b:1", "c:2+"}));
    EXPECT_EQ(checklistProgressText(stored), "2 of 4 done");
    EXPECT_EQ(checklistProgressText({}), "0 of 0 done");
}

TEST(ChecklistViewsTest, ChangesTouchOnlyTheNamedItemAndRenumberAfterMovesAndRemovals)
{
    // Shown order b, c, a (orders 1, 3, 5); "a" carries notes that every change keeps.
    std::vector<ChecklistItem> base = {item("a", 5), item("b", 1, true), item("c", 3)};
    base[0].notes = "Use the blue cloth";
    using Edit = std::function<bool(std::vector<ChecklistItem>&)>;
    // The `after` column is in list order, not shown order. A refused edit leaves a, b, c in place
    // with orders 5, 1, 3, while a move or removal leaves the vector itself in shown order,
    // numbered from 0 without gaps. Moving "c" up turns b, c, a into c, b, a, hence "c:0", "b:1+",
    // "a:2"; moving "b" down gives the same list. Adding does not renumber: the highest order is
    // 5, so the new item gets 6.
    const struct {
        const char* what;
        Edit edit;
        // What the edit must return. Ticking an item that is already ticked counts as no change,
        // so the caller can tell that the list is the same as before.
        bool changed;
        QStringList after;
    } cases[] = {
        {"tick", [](auto& l) { return setChecklistItemDone(l, "c", true); }, true, {"a:5", "b:1+", "c:3+"}},
        {"untick", [](auto& l) { return setChecklistItemDone(l, "b", false); }, true, {"a:5", "b:1", "c:3"}},
        {"tick a ticked one",
         [](auto& l) { return setChecklistItemDone(l, "b", true); },
         false,
         {"a:5", "b:1+", "c:3"}},
        {"tick a gone one",
         [](auto& l) { return setChecklistItemDone(l, "gone", true); },
         false,
         {"a:5", "b:1+", "c:3"}},
        {"add after the highest",
         [](auto& l) { return addChecklistItem(l, "n", " Oven "); },
         true,
         {"a:5", "b:1+", "c:3", "n:6"}},
        {"add blank", [](auto& l) { return addChecklistItem(l, "n", "  "); }, false, {"a:5", "b:1+", "c:3"}},
        {"move up", [](auto& l) { return moveChecklistItem(l, "c", -1); }, true, {"c:0", "b:1+", "a:2"}},
        {"move down", [](auto& l) { return moveChecklistItem(l, "b", 1); }, true, {"c:0", "b:1+", "a:2"}},
        {"move the first up", [](auto& l) { return moveChecklistItem(l, "b", -1); }, false, {"a:5", "b:1+", "c:3"}},
        {"move the last down", [](auto& l) { return moveChecklistItem(l, "a", 1); }, false, {"a:5", "b:1+", "c:3"}},
        {"move by two", [](auto& l) { return moveChecklistItem(l, "b", 2); }, false, {"a:5", "b:1+", "c:3"}},
        {"move a gone one", [](auto& l) { return moveChecklistItem(l, "gone", 1); }, false, {"a:5", "b:1+", "c:3"}},
        {"remove", [](auto& l) { return removeChecklistItem(l, "c"); }, true, {"b:0+", "a:1"}},
        {"remove a gone one", [](auto& l) { return removeChecklistItem(l, "gone"); }, false, {"a:5", "b:1+", "c:3"}},
    };
    for (const auto& c : cases) {
        // The cases edit a fresh copy, so no row depends on the edits of the rows before it.
        std::vector<ChecklistItem> items = base;
        EXPECT_EQ(c.edit(items), c.changed) << c.what;
        EXPECT_EQ(shape(items), c.after) << c.what;
        // Moves and removals shift positions, so "a" is looked up by id rather than taken from
        // index 0.
        const auto a = std::find_if(items.begin(), items.end(), [](const ChecklistItem& i) { return i.id == "a"; });
        // Stops the test before the iterator is dereferenced if an edit dropped "a".
        ASSERT_NE(a, items.end()) << c.what;
        EXPECT_EQ(a->notes, std::optional<QString>("Use the blue cloth")) << c.what;
        EXPECT_EQ(a->task, "Task a") << c.what;
    }

    // An empty list has no highest order to build on, so its first item gets 0.
    std::vector<ChecklistItem> added;
    EXPECT_TRUE(addChecklistItem(added, "first", "Windows"));
    EXPECT_EQ(shape(added), QStringList{"first:0"});
    EXPECT_EQ(added[0].task, "Windows");
}

TEST(ChecklistViewsTest, RenameTrimsAndRefusesBlankOrUnchangedTasks)
{
    std::vector<ChecklistItem> items = {item("a", 0, true), item("b", 1)};
    EXPECT_TRUE(renameChecklistItem(items, "a", "  Kitchen floors "));
    EXPECT_EQ(items[0].task, "Kitchen floors");
    EXPECT_TRUE(items[0].completed);
    EXPECT_EQ(items[1].task, "Task b");
    // The stored text is already the trimmed one, so the same words count as unchanged.
    EXPECT_FALSE(renameChecklistItem(items, "a", "Kitchen floors"));
    EXPECT_FALSE(renameChecklistItem(items, "a", " \t"));
    EXPECT_FALSE(renameChecklistItem(items, "gone", "Windows"));
    EXPECT_EQ(items[0].task, "Kitchen floors");
}

TEST(ChecklistViewsTest, ANewJobStartsFromTheDefaultTasksOfItsService)
{
    // Splitting at "\n" alone would leave the "\r" of a Windows line end on "Baths", so trimming
    // has to take it off together with the spaces. Lines that are blank after trimming are
    // dropped: five lines give three tasks.
    EXPECT_EQ(checklistTasksFromText("Kitchen\n\n   Baths  \r\n \nFloors"),
              QStringList({"Kitchen", "Baths", "Floors"}));
    EXPECT_TRUE(checklistTasksFromText(" \n\n").isEmpty());

    // The blank task is dropped before numbering, so "Baths" gets order 1, not the 2 of its place
    // in the template.
    const std::vector<ChecklistItem> items = checklistFromTemplate({"Kitchen", " ", " Baths "});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].task, "Kitchen");
    EXPECT_EQ(items[1].task, "Baths");
    EXPECT_EQ(items[0].order, 0);
    EXPECT_EQ(items[1].order, 1);
    EXPECT_FALSE(items[0].completed || items[1].completed);
    EXPECT_FALSE(items[0].notes.has_value());
    EXPECT_FALSE(items[0].id.isEmpty());
    EXPECT_NE(items[0].id, items[1].id);
    // Two jobs from one template get ids of their own.
    EXPECT_NE(checklistFromTemplate({"Kitchen"})[0].id, checklistFromTemplate({"Kitchen"})[0].id);
    EXPECT_TRUE(checklistFromTemplate({}).empty());

    // The inactive "Deep Clean" stands first, so "Old list" would come back if inactive entries
    // were not skipped. "Deep Clean Plus" shares the beginning of the name, and its task must not
    // be added to the result for deepClean.
    const std::vector<RecordPtr<CatalogService>> catalog = {
        entry("Deep Clean", {"Old list"}, false), entry("Deep Clean", {"Ovens", "Baseboards"}),
        entry("Deep Clean Plus", {"Never reached"}), entry("Regular Clean", {}), entry("Window Cleaning", {"Sills"})};
    EXPECT_EQ(defaultChecklistFor(ServiceType::deepClean, catalog), QStringList({"Ovens", "Baseboards"}));
    EXPECT_EQ(defaultChecklistFor(ServiceType::windowCleaning, catalog), QStringList{"Sills"});
    EXPECT_TRUE(defaultChecklistFor(ServiceType::standardClean, catalog).isEmpty());  // an entry without tasks
    EXPECT_TRUE(defaultChecklistFor(ServiceType::carpetCleaning, catalog).isEmpty()); // no entry
}

} // namespace
} // namespace brightwick
