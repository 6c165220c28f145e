// Notes about clients: their record map, and the keys of other builds kept through a rewrite.
#include <gtest/gtest.h>

#include "models/note.h"

namespace brightwick {
namespace {

// Builds a new map on each call, so a test may erase or overwrite keys without touching the next
// one. The keys pinned and colour are the ones Note has no field for.
RecordMap noteMap()
{
    return RecordMap::parse(R"({"id":"n1","clientId":"c1","text":"Gate code 1234",
        "createdAt":"2025-01-05T09:00:00.000","updatedAt":"2025-01-06T10:30:00.250",
        "pinned":true,"colour":{"name":"amber"}})");
}

TEST(NoteRecord, ReadsItsKeysAndWritesThemFirstWithTheOthersKept)
{
    const Note note = Note::fromJson(noteMap());
    EXPECT_EQ(note.id, "n1");
    EXPECT_EQ(note.clientId, "c1");
    EXPECT_EQ(note.text, "Gate code 1234");
    EXPECT_EQ(note.updatedAt.toIsoString(), "2025-01-06T10:30:00.250");

    const RecordMap written = note.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items())
        keys.push_back(key);
    // Comparing vectors checks order too: the five keys of the note come first, then the others in
    // the order they were read.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "clientId", "text", "createdAt", "updatedAt", "pinned", "colour"}));
    EXPECT_EQ(written["colour"]["name"], "amber");
    EXPECT_EQ(Note::fromJson(written), note);
}

TEST(NoteRecord, FailsWithoutARequiredKeyOrWithAnotherKind)
{
    for (const char* key : {"id", "clientId", "text", "createdAt", "updatedAt"}) {
        SCOPED_TRACE(key);
        RecordMap missing = noteMap();
        missing.erase(key);
        EXPECT_THROW(Note::fromJson(missing), RecordFormatError);
        RecordMap wrongKind = noteMap();
        // All five keys hold text, the two times included, so a number is the wrong kind for each.
        wrongKind[key] = 5;
        EXPECT_THROW(Note::fromJson(wrongKind), RecordFormatError);
    }
}

} // namespace
} // namespace brightwick
