// Notes about clients in the "notes" collection: adding, editing and removing them, entries of other
// shapes left alone, and notes that travel through a backup and through a sync between two devices.
#include <gtest/gtest.h>

#include "providers/providers.h"
#include "services/export_service.h"
#include "services/note_service.h"
#include "services/sync_service.h"
#include "support/sync_devices.h"
#include "support/temp_store.h"

namespace brightwick {
namespace {

// Members are destroyed in reverse order, so temp must stay declared above providers: the
// container is built on its store and has to go first. GoogleTest makes a fresh fixture for each
// test, so no notes carry over from one to the next.
class NoteServiceTest : public ::testing::Test {
protected:
    test::TempStore temp;
    ProviderContainer providers{temp.store()};
};

TEST_F(NoteServiceTest, AddEditRemoveKeepIdAndCreationTimeAndListNewestFirst)
{
    NoteListNotifier& notes = providers.noteListProvider();
    const Note first = notes.add("c1", "Prefers mornings");
    const Note second = notes.add("c1", "Dog in the yard");
    notes.add("c2", "Someone else's");
    ASSERT_EQ(notes.state().size(), 3u);
    const auto ofClient = notesOfClient(notes.state(), "c1");
    ASSERT_EQ(ofClient.size(), 2u);
    // Not strictly greater, because two notes added back to back may carry the same time. The size
    // assertion above ends the test before these indexes could run past the list.
    EXPECT_GE(ofClient[0]->createdAt, ofClient[1]->createdAt);

    const Note edited = notes.updateText(second, "Dog in the yard: call first");
    EXPECT_EQ(edited.id, second.id);
    EXPECT_EQ(edited.createdAt, second.createdAt);
    // Strictly greater, unlike the order check above: an edit has to move updatedAt forward even
    // when it follows the add at once.
    EXPECT_GT(edited.updatedAt, second.updatedAt);
    EXPECT_EQ(notes.find(second.id)->text, "Dog in the yard: call first");

    notes.remove(first.id);
    EXPECT_EQ(notes.find(first.id), nullptr);
    // Three notes were added, two of them for c1; with the first removed, one of c1's is left.
    EXPECT_EQ(notesOfClient(notes.state(), "c1").size(), 1u);
}

TEST_F(NoteServiceTest, EntriesOfOtherShapesStayStoredAndKeysOfOtherBuildsSurviveAnEdit)
{
    StorageService& store = temp.store();
    // This entry has no clientId, text or createdAt, so it is expected in skippedCount() and not
    // in the list. Both entries go straight into the store, before the notifier is first asked
    // for, so its list has to come from what is stored.
    store.put("notes", "foreign", RecordMap::parse(R"({"id":"foreign","body":"not ours","updatedAt":"2025-01-01"})"));
    store.put("notes", "n1", RecordMap::parse(R"({"id":"n1","clientId":"c1","text":"old",
        "createdAt":"2025-01-05T09:00:00.000","updatedAt":"2025-01-05T09:00:00.000","pinned":true})"));
    NoteListNotifier& notes = providers.noteListProvider();
    ASSERT_EQ(notes.state().size(), 1u);
    EXPECT_EQ(notes.skippedCount(), 1);

    notes.updateText(*notes.find("n1"), "new");
    const RecordMap stored = *store.get("notes", "n1");
    EXPECT_EQ(stored["text"], "new");
    // The edit starts from a Note but must write back a key the test put only in the stored JSON,
    // so saving may not simply replace the record with the fields it knows.
    EXPECT_EQ(stored["pinned"], true);
    EXPECT_EQ(stored["createdAt"], "2025-01-05T09:00:00.000");
    EXPECT_EQ((*store.get("notes", "foreign"))["body"], "not ours");
}

TEST_F(NoteServiceTest, NotesSurviveABackupRoundTrip)
{
    NoteListNotifier& notes = providers.noteListProvider();
    const Note note = notes.add("c1", "Key under the mat");
    const Note edited = notes.updateText(note, "Key with the neighbour");
    // Taken after the edit, so the backup has to carry the new text and the later updatedAt.
    const std::string backup = providers.exportServiceProvider().exportToJson();

    test::TempStore other;
    ProviderContainer restored{other.store()};
    NoteListNotifier& restoredNotes = restored.noteListProvider();
    // Reading the list while it is still empty shows that the note found later came from the
    // import; the refresh after the import comes before the list is read again.
    EXPECT_TRUE(restoredNotes.state().empty());
    restored.exportServiceProvider().importFromJson(backup);
    restored.refreshBusinessLists();
    ASSERT_EQ(restoredNotes.state().size(), 1u);
    // Compares the whole note, so a restore that gave it a new id or new times would fail here.
    EXPECT_EQ(*restoredNotes.state().front(), edited);
}

TEST(NoteSync, AddedAndEditedNotesReachTheOtherDevice)
{
    test::SharedFolder folder;
    test::SyncDevice a(folder.path(), "A"), b(folder.path(), "B");
    a.sync().ensureManifest();
    b.sync().ensureManifest();
    ASSERT_TRUE(a.sync().approveDevice(b.id()));
    ProviderContainer onA{a.store(), &a.sync()};
    ProviderContainer onB{b.store(), &b.sync()};

    const Note note = onA.noteListProvider().add("c1", "Alarm code 4321");
    // A goes first because the note has to be in the shared folder before B syncs; the lists are
    // then refreshed before the lookup.
    a.sync().syncNow();
    b.sync().syncNow();
    onB.refreshAllLists();
    ASSERT_NE(onB.noteListProvider().find(note.id), nullptr);
    EXPECT_EQ(onB.noteListProvider().find(note.id)->text, "Alarm code 4321");

    // Edited on B, the later version wins on A.
    const Note edited = onB.noteListProvider().updateText(*onB.noteListProvider().find(note.id), "Alarm code 9876");
    // The order is turned round, since this time the change starts on B.
    b.sync().syncNow();
    a.sync().syncNow();
    onA.refreshAllLists();
    ASSERT_NE(onA.noteListProvider().find(note.id), nullptr);
    EXPECT_EQ(*onA.noteListProvider().find(note.id), edited);
}

TEST(ClientRecordEdits, PropertyUpdateKeepsIdAndCreationTimeAndRemoveAllReloadsOnce)
{
    test::TempStore temp;
    ProviderContainer providers{temp.store()};
    PropertyListNotifier& properties = providers.propertyListProvider();
    const Property home = properties.add("c1", "Home", "1 Elm St", "Portland", "ME", "04101", PropertyType::house);
    const Property cabin = properties.add("c1", "Cabin", "9 Lake Rd", "Bethel", "ME", "04217", PropertyType::house);
    // The copy still holds the old updatedAt, so the later time checked below has to come from
    // update() itself.
    Property changed = home;
    changed.address = "2 Elm St";
    const Property stored = properties.update(changed);
    EXPECT_EQ(stored.id, home.id);
    EXPECT_EQ(stored.createdAt, home.createdAt);
    EXPECT_GT(stored.updatedAt, home.updatedAt);
    EXPECT_EQ(properties.find(home.id)->address, "2 Elm St");

    JobListNotifier& jobs = providers.jobListProvider();
    const Job job = jobs.add("c1", home.id, DateTime::fromLocal(2025, 1, 5), "09:00", ServiceType::deepClean, 2.0);
    int reloads = 0;
    // Connected after the two adds, so only removeAll is counted: two ids, one signal. The job is
    // removed through another notifier and does not add to the count.
    QObject::connect(&properties, &ListNotifier::changed, [&] { ++reloads; });
    properties.removeAll({home.id, cabin.id});
    jobs.removeAll({job.id});
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(properties.state().empty());
    EXPECT_TRUE(jobs.state().empty());
    // Asks the store as well, since an empty list alone would not show that the record is gone.
    EXPECT_FALSE(temp.store().get("jobs", job.id).has_value());
}

} // namespace
} // namespace brightwick
