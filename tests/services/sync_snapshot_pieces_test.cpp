// The snapshot text made in pieces on worker threads (what the export in one piece writes) against the
// text built in one pass: the same bytes for awkward stored texts, the same failures, and an export whose
// file is the plain text signed.
#include <QDir>

#include <gtest/gtest.h>

#include "services/sync_folder.h"
#include "services/sync_service.h"
#include "services/sync_signing.h"
#include "support/io_faults.h"
#include "support/sync_devices.h"
#include "support/temp_store.h"

namespace brightwick::test {
namespace {

// Texts a box may hold, written as they are: compact as the store encodes, loosely spaced as an older
// build or a hand may have written them, and every shape the indenter has to get right.
const std::vector<std::string> kAwkwardTexts = {
    R"({"id":"a","nested":{"empty":{},"list":[],"deep":[[1,[2,{}]],{"a":null}],"emptyInList":[{},[],[[]]]}})",
    R"({"id":"b","text":"quote \" backslash \\ slash \/ tab \t newline \n return \r \b \f","key \"q\"":"\\"})",
    R"({"id":"c","unicode":"caf\u00e9 \u0001 \ud83d\ude00 ✓ Zoë 日本","raw":"\u005c\u0022"})",
    R"({"id":"d","numbers":[120.0,-0.5,1e+300,0,-7,3.25e-05,1E-7,-0.0],"flags":[true,false,null]})",
    "{ \"id\" : \"e\" ,\n\t\"spaced\" : [ 1 , { \"x\" : [ ] } , \"s p a c e\" ] ,\r\n \"o\" : { } }",
    R"({"id":"f","brackets in text":"[{,:}]","colon":":","comma":","})",
    R"({})",
    R"({"id":"h","deeper":[[[[[[[[[["ten"]]]]]]]]]]})",
};

void storeRawTexts(TempStore& t, const std::string& collection, const std::vector<std::string>& texts)
{
    t.close();
    {
        auto box = box::Box::open(t.path().toStdString(), collection, [](const std::string&) {});
        std::vector<box::BoxWrite> batch;
        for (std::size_t n = 0; n < texts.size(); ++n)
            batch.push_back({box::BoxKey::text(collection + "-" + std::to_string(n)), texts[n]});
        box->write(std::move(batch));
    }
    t.reopen();
}

RecordMap header()
{
    return RecordMap{{"deviceId", "device-1"},
                     {"deviceName", "Zoë's \"desk\""},
                     {"exportedAt", "2025-03-14T09:05:07.250Z"},
                     {"version", "1.0.8"}};
}

// Enough notes (about 800 KB) that their list is cut into several pieces, with the awkward texts among them.
std::vector<std::string> manyNotes()
{
    std::vector<std::string> texts;
    for (int n = 0; n < 4000; ++n) {
        if (n % 500 == 0)
            texts.insert(texts.end(), kAwkwardTexts.begin(), kAwkwardTexts.end());
        texts.push_back(R"({"id":"note-)" + std::to_string(n) + R"(","body":"line one\nline \"two\"","tags":["a",)" +
                        R"({"b":[]}],"n":)" + std::to_string(n) + R"(,"padding":"................................"})");
    }
    return texts;
}

TEST(SyncSnapshotPieces, JoinedTheyAreThePlainTextWhateverTheNumberOfWorkers)
{
    TempStore t;
    storeRawTexts(t, "notes", manyNotes());
    storeRawTexts(t, "jobs", kAwkwardTexts);                // a short list between empty ones
    storeRawTexts(t, "recurring_jobs", {kAwkwardTexts[1]}); // the last collection, one record
    t.store().recordDeletions(
        {{"clients", "gone \"1\"", "2025-03-13T08:00:00.000Z"}, {"jobs", "gone-2", "2025-03-13"}});

    for (const bool withDeletions : {true, false}) {
        if (!withDeletions)
            t.store().forgetDeletions({{"clients", "gone \"1\""}, {"jobs", "gone-2"}});
        const std::string plain = syncfolder::buildSnapshotText(t.store(), header());
        ASSERT_NO_THROW(RecordMap::parse(plain));
        for (const unsigned workers : {1u, 2u, 3u, 8u}) {
            SCOPED_TRACE(testing::Message() << "workers " << workers << ", deletions " << withDeletions);
            syncfolder::SnapshotPieces pieces(t.store(), header(), workers);
            EXPECT_GT(pieces.count(), 4u);
            EXPECT_EQ(pieces.size(), plain.size());
            EXPECT_EQ(pieces.join(), plain);
        }
    }

    // Deletions alone, with texts the quick path leaves to nlohmann: the text is what dump(2) writes.
    TempStore deleting;
    deleting.store().recordDeletions({{"clients", "Zoë \"1\" \\ \t", "2025-03-13T08:00:00.000Z"},
                                      {"jobs", "gone-2", "2025-03-13T08:00:00.000Z\xff"},
                                      {"notes", "plain", "2025-03-13T08:00:00.000Z"}});
    const std::string deletions = syncfolder::buildSnapshotText(deleting.store(), header());
    EXPECT_EQ(deletions, RecordMap::parse(deletions).dump(2));
    EXPECT_EQ(RecordMap::parse(deletions)["deletions"].size(), 3u);
    EXPECT_EQ(syncfolder::SnapshotPieces(deleting.store(), header()).join(), deletions);

    // An empty store, and a header without fields.
    TempStore empty;
    for (const RecordMap& fields : {header(), RecordMap::object()}) {
        syncfolder::SnapshotPieces pieces(empty.store(), fields);
        EXPECT_EQ(pieces.join(), syncfolder::buildSnapshotText(empty.store(), fields));
    }
}

TEST(SyncSnapshotPieces, AStoredTextThatIsNotJsonFailsAsThePlainBuildDoes)
{
    TempStore t;
    std::vector<std::string> texts = manyNotes();
    texts.insert(texts.begin() + 2000, "not json");
    storeRawTexts(t, "notes", texts);
    EXPECT_THROW(syncfolder::buildSnapshotText(t.store(), header()), RecordDecodeError);
    syncfolder::SnapshotPieces pieces(t.store(), header(), 3);
    EXPECT_THROW(pieces.join(), RecordDecodeError);
    // Dropped with pieces not yet read: the workers end.
    syncfolder::SnapshotPieces unread(t.store(), header(), 3);
}

TEST(SyncSnapshotPieces, TheExportWritesThePlainTextSignedAndAFailedWriteLeavesTheEarlierFile)
{
    SharedFolder folder;
    SyncDevice a(folder.path(), "Front desk");
    std::vector<std::pair<QString, RecordMap>> clients;
    for (int n = 0; n < 3000; ++n) {
        const std::string id = "c-" + std::to_string(n);
        clients.emplace_back(QString::fromStdString(id), clientRecord(id, "2025-03-14T09:05:07.250", "Zoë \"Z\" \\ ✓"));
    }
    a.store().putMany("clients", clients);
    a.put("notes", RecordMap::parse(kAwkwardTexts[0]));
    a.put("notes", RecordMap::parse(kAwkwardTexts[2]));
    a.sync().exportData();

    const QString path = folder.file(SyncService::snapshotFileName(a.id()));
    const std::string written = readFileBytes(path.toStdString());
    const auto sealed = syncsign::sealedSnapshot(written);
    ASSERT_TRUE(sealed);
    const RecordMap doc = RecordMap::parse(written);
    RecordMap fields = RecordMap::object();
    for (const char* key : {"deviceId", "deviceName", "exportedAt", "version"})
        fields[key] = doc[key];
    EXPECT_EQ(std::string(sealed->body) + "\n}", syncfolder::buildSnapshotText(a.store(), fields));
    ASSERT_TRUE(a.sync().signingKey());
    EXPECT_TRUE(syncsign::verifySnapshotDigest(crypto::Sha256::of(sealed->body), sealed->signature,
                                               a.sync().signingKey()->publicKeyText()));

    // A write that fails (while pieces may still be being built): the earlier snapshot stays, no temporary.
    a.put("notes", noteRecord("n", "2025-03-14T10:00:00.000"));
    IoFaults faults;
    faults.failNth(io::Call::Write, 1, ENOSPC);
    EXPECT_THROW(a.sync().exportData(), SyncError);
    EXPECT_EQ(readFileBytes(path.toStdString()), written);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // with journal and manifest

    // The same when the flush of the body and its stand-in closing fails, or when the signature cannot be
    // written over the stand-in (the last write of an export, counted in one that succeeds).
    faults.clear();
    const std::size_t from = faults.calls().size();
    a.sync().exportData();
    const std::string rewritten = readFileBytes(path.toStdString());
    ASSERT_TRUE(syncsign::sealedSnapshot(rewritten));
    // Which call of each kind, counted over the whole export, was the body's flush and the last write of
    // the snapshot's temporary.
    const std::string temporary = "." + SyncService::snapshotFileName(a.id()).toStdString() + ".tmp-";
    int syncs = 0, writes = 0, bodyFlush = 0, signatureWrite = 0, snapshotWrites = 0;
    for (std::size_t n = from; n < faults.calls().size(); ++n) {
        const IoFaults::Made& made = faults.calls()[n];
        const bool ofSnapshot = made.path.filename().string().rfind(temporary, 0) == 0;
        if (made.call == io::Call::SyncData && ++syncs && ofSnapshot && bodyFlush == 0)
            bodyFlush = syncs;
        if (made.call == io::Call::Write && ++writes && ofSnapshot) {
            signatureWrite = writes;
            ++snapshotWrites;
        }
    }
    ASSERT_GT(bodyFlush, 0);
    ASSERT_GE(snapshotWrites, 3); // the body, the stand-in and the signature over it
    for (const auto& [call, nth] :
         {std::pair{io::Call::SyncData, bodyFlush}, std::pair{io::Call::Write, signatureWrite}}) {
        faults.clear();
        faults.failNth(call, nth, EIO);
        EXPECT_THROW(a.sync().exportData(), SyncError) << io::callName(call);
        EXPECT_EQ(readFileBytes(path.toStdString()), rewritten);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }
}

} // namespace
} // namespace brightwick::test
