/*
 * Exercises StorageService against real box files in temporary folders: records kept by collection
 * and id, text settings, and what is thrown when a box, a value or a key is unusable. Most tests
 * take an already open store from TempStore and call reopen() to prove that what memory showed had
 * also reached the files. Tests about opening build a StorageService over a FixedDocumentsFolder
 * themselves, since they need to control init() and its options. Box files are written from
 * outside only while no store has them open. No folder is shared between tests.
 */
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>

#include "core/storage/storage_service.h"
#include "platform/documents_folder.h"
#include "support/box_bytes.h"
#include "support/io_faults.h"
#include "support/temp_store.h"

using namespace brightwick;
using test::TempStore;

TEST(StorageService, CreatesTheBoxesInTheDocumentsFolder)
{
    TempStore t;
    for (const QString& name : StorageService::boxNames())
        EXPECT_TRUE(QFile::exists(t.path() + "/" + name + ".box")) << name.toStdString();
    // Settings have a box of their own but are not a collection: the name "settings" is refused in
    // UnknownCollectionsAreRefusedByExactName.
    EXPECT_EQ(StorageService::collectionNames().size(), 8);
    t.store().init(); // a second init is harmless
    EXPECT_TRUE(t.store().isInitialized());
}

TEST(StorageService, RecordsRoundTripInIdOrderAndPutReplaces)
{
    TempStore t;
    auto& s = t.store();
    EXPECT_TRUE(s.getAll("jobs").empty());
    // "b" goes in before "a", so finding "a" first in getAll() shows id order and not insertion
    // order. The extra fields are there to vanish: the second put of "b" must replace the whole
    // record, not merge into it.
    s.put("jobs", "b", RecordMap{{"id", "b"}, {"price", 120.0}, {"n", 2}, {"note", nullptr}});
    s.put("jobs", "a", RecordMap{{"id", "a"}});
    s.put("jobs", "b", RecordMap{{"id", "b"}, {"second", true}});
    EXPECT_EQ(*s.getText("jobs", "a"), R"({"id":"a"})");
    auto all = s.getAll("jobs");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["id"], "a");
    EXPECT_EQ(all[1].dump(), R"({"id":"b","second":true})");

    // Field "a" comes last on purpose: the stored text must keep the order in which fields were
    // given, not sort them. 120.0 must also keep its fraction, or it would read back as an
    // integer.
    s.put("clients", "c", RecordMap{{"id", "c"}, {"price", 120.0}, {"n", 2}, {"z", nullptr}, {"a", 1}});
    EXPECT_EQ(*s.getText("clients", "c"), R"({"id":"c","price":120.0,"n":2,"z":null,"a":1})");
    EXPECT_TRUE(s.get("clients", "c")->at("price").is_number_float());
    EXPECT_TRUE(s.get("clients", "c")->at("n").is_number_integer());

    s.remove("jobs", "a");
    // Removing an id that was never stored is not an error.
    s.remove("jobs", "never-there");
    EXPECT_FALSE(s.get("jobs", "a").has_value());
    t.reopen();
    EXPECT_EQ(t.store().getAll("jobs").size(), 1u);
    EXPECT_EQ(t.store().getAll("clients").size(), 1u);
    t.store().clear("jobs");
    EXPECT_TRUE(t.store().getAll("jobs").empty());
}

TEST(StorageService, UnknownCollectionsAreRefusedByExactName)
{
    TempStore t;
    // Each name is a near miss: another box's name, a capital letter, nothing at all, a trailing
    // space. Names are neither trimmed nor matched without regard to case.
    for (const char* name : {"settings", "Clients", "", "jobs "}) {
        // A try block instead of EXPECT_THROW, because the message is compared as well: it must
        // repeat the refused name exactly, trailing space included.
        try {
            t.store().getAll(name);
            FAIL() << name;
        } catch (const UnknownCollectionError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Unknown collection: ") + name);
        }
        EXPECT_THROW(t.store().put(name, "x", RecordMap::object()), UnknownCollectionError);
    }
}

TEST(StorageService, SettingsAreTextInKeyOrder)
{
    TempStore t;
    auto& s = t.store();
    EXPECT_FALSE(s.getSetting("sync_enabled").has_value());
    s.setSetting("taxRate", "0.055");
    s.setSetting("businessName", "");
    s.setSettings({{"sync_enabled", "true"}, {"Zeta", "z"}});
    EXPECT_EQ(s.getSetting("businessName"), QString(""));
    const auto all = s.getAllSettings();
    // Order follows character codes, so the capital Z (90) comes before the small b (98); an
    // alphabetical order ignoring case would put "Zeta" last.
    EXPECT_EQ(all.keys(), (QStringList{"Zeta", "businessName", "sync_enabled", "taxRate"}));
    s.removeSetting("Zeta");
    t.reopen();
    EXPECT_EQ(t.store().getAllSettings().size(), 3);
    EXPECT_EQ(t.store().getSetting("taxRate"), QString("0.055"));
}

TEST(StorageService, UnreadableValuesFailToDecodeAndStayStored)
{
    TempStore t;
    t.store().put("jobs", "ok", RecordMap{{"id", "ok"}});
    // The store has to let go of its boxes first, since an open box is locked against a second
    // opener. The block below likewise ends the direct handle before reopen().
    t.close();
    {
        auto box = box::Box::open(t.path().toStdString(), "jobs", [](const std::string&) {});
        // Valid JSON, but an array where a record must be an object; the next value is not JSON at
        // all. The variable hides the namespace of the same name, yet box::BoxKey still resolves
        // because a name before :: is never looked up as a variable.
        box->put(box::BoxKey::text("bad"), "[1,2]");
        box->put(box::BoxKey::text("worse"), "not json");
    }
    t.reopen();
    // One undecodable value fails the whole getAll() instead of being skipped, while get() of a
    // good neighbour still works.
    EXPECT_THROW(t.store().getAll("jobs"), RecordDecodeError);
    EXPECT_THROW(t.store().get("jobs", "worse"), RecordDecodeError);
    EXPECT_EQ(t.store().get("jobs", "ok")->dump(), R"({"id":"ok"})");
    // getText() returns the stored text without decoding it, so a damaged value can still be read
    // out.
    EXPECT_EQ(*t.store().getText("jobs", "bad"), "[1,2]");
}

TEST(StorageService, UseBeforeInitAndAnUnusableFolderFail)
{
    QTemporaryDir tmp;
    FixedDocumentsFolder docs(tmp.path());
    StorageService unopened(docs);
    // Constructing the service opens nothing; until init() has succeeded, every use tried here
    // throws.
    EXPECT_THROW(unopened.getAll("jobs"), StoreNotOpenError);
    EXPECT_THROW(unopened.getSetting("x"), StoreNotOpenError);

    // A documents "folder" that is a file cannot hold the boxes.
    QFile file(tmp.path() + "/plain-file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    FixedDocumentsFolder notAFolder(tmp.path() + "/plain-file");
    StorageService store(notAFolder);
    EXPECT_THROW(store.init(), box::BoxIoError);
    EXPECT_FALSE(store.isInitialized());
}

// Large boxes may go on opening on threads of their own after init() returns: a first use of one waits
// for it, and a box that cannot be opened throws its failure at every use and from finishOpening(),
// while the other boxes serve as usual and the damaged file is left as it was.
TEST(StorageService, BoxesLeftOpeningAreWaitedForAtTheirUseAndThrowWhatOpeningThrew)
{
    QTemporaryDir tmp;
    FixedDocumentsFolder docs(tmp.path());
    {
        StorageService store(docs);
        store.init();
        store.put("jobs", "j1", RecordMap{{"id", "j1"}});
        store.put("clients", "c1", RecordMap{{"id", "c1"}});
        store.setSetting("theme", "dark");
    }
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    StorageService::OpenOptions options;
    options.apartFrom = 0; // every box file opens apart
    options.waitForAll = false;
    // The hook runs before a box is opened apart and holds only jobs back. The wait is bounded to
    // ten seconds so that a failing test ends instead of hanging.
    options.beforeOpeningApart = [released](const std::string& name) {
        if (name == "jobs")
            released.wait_for(std::chrono::seconds(10));
    };
    {
        StorageService store(docs);
        store.init(options);
        EXPECT_TRUE(store.isInitialized());
        EXPECT_TRUE(store.isOpening()); // the jobs box is held back
        EXPECT_EQ(store.getSetting("theme"), QString("dark"));
        EXPECT_EQ(store.count("clients"), 1u);
        // Still opening after settings and clients were read: those uses waited for their own
        // boxes, not for jobs.
        EXPECT_TRUE(store.isOpening());
        // Must come before the count below, which waits for the jobs box and would otherwise sit
        // until the hook's ten seconds ran out.
        release.set_value();
        EXPECT_EQ(store.count("jobs"), 1u);
        store.finishOpening();
        EXPECT_FALSE(store.isOpening());
        store.put("jobs", "j2", RecordMap{{"id", "j2"}});
        EXPECT_EQ(store.count("jobs"), 2u);
    }

    // The value's first byte is 0x20, which is the 32 in the "unknown typeId: 32" expected below.
    const std::string unreadable = test::rawFrame(test::textKeyBytes("k"), "\x20");
    {
        QFile file(tmp.path() + "/jobs.box");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(unreadable.data(), static_cast<qint64>(unreadable.size()));
    }
    options.beforeOpeningApart = {};
    options.holdApart = true; // held until openApart(), or until a use of one of them
    {
        StorageService store(docs);
        store.init(options);
        EXPECT_EQ(store.count("clients"), 1u);
        // Twice, because the failure must be kept and thrown again at later uses, not just at the
        // first.
        for (int i = 0; i < 2; ++i) {
            try {
                store.getAll("jobs");
                ADD_FAILURE() << "the damaged box was used";
            } catch (const box::BoxFormatError& e) {
                EXPECT_NE(std::string(e.what()).find("unknown typeId: 32"), std::string::npos) << e.what();
            }
        }
        EXPECT_THROW(store.finishOpening(), box::BoxFormatError);
        // A box that failed counts as finished, so the store does not stay in the opening state.
        EXPECT_FALSE(store.isOpening());
        EXPECT_EQ(store.getSetting("theme"), QString("dark"));
    }
    {
        StorageService closedWhileHeld(docs); // its held boxes are not opened: closing does not wait for ever
        closedWhileHeld.init(options);
    }
    // Waiting for every box, init() throws the failure itself and the store stays closed.
    options.waitForAll = true;
    StorageService store(docs);
    // holdApart is still set, but nobody calls openApart() here: waiting for all boxes must open
    // the held ones itself.
    EXPECT_THROW(store.init(options), box::BoxFormatError);
    EXPECT_FALSE(store.isInitialized());
    QFile file(tmp.path() + "/jobs.box");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Byte for byte the same after all the failed openings: none of them repaired, cut or replaced
    // the file.
    EXPECT_EQ(file.readAll().toStdString(), unreadable);
}

TEST(StorageService, SecondStoreOnTheSameFolderIsRefused)
{
    TempStore t;
    StorageService second(t.documents());
    EXPECT_THROW(second.init(), box::BoxLockedError);
}

TEST(StorageService, IdsTooLongForAKeyAreNeverStoredAndReadAsAbsent)
{
    TempStore t;
    auto& s = t.store();
    const QString longId(256, QChar('x'));
    const QString longUtf8 = QString(86, QChar(0x00E9));     // 86 two-byte characters: 172 bytes, fits
    // Length is counted in UTF-8 bytes, not characters: this id has half the characters of longId
    // but the same 256 bytes, and is refused too.
    const QString tooLongUtf8 = QString(128, QChar(0x00E9)); // 256 bytes
    s.put("jobs", "short", RecordMap{{"id", "short"}});

    for (const QString& id : {longId, tooLongUtf8}) {
        // Reads and removals treat such an id as simply absent, as nothing can be stored under it;
        // only writes throw.
        EXPECT_FALSE(s.get("jobs", id));
        EXPECT_FALSE(s.getText("jobs", id));
        EXPECT_NO_THROW(s.remove("jobs", id));
        EXPECT_FALSE(s.getSetting(id));
        EXPECT_NO_THROW(s.removeSetting(id));
        EXPECT_THROW(s.put("jobs", id, RecordMap{{"id", id.toStdString()}}), box::KeyTooLongError);
        EXPECT_THROW(s.setSetting(id, "v"), box::KeyTooLongError);
    }
    s.put("jobs", longUtf8, RecordMap{{"id", longUtf8.toStdString()}});
    EXPECT_TRUE(s.get("jobs", longUtf8));
    // "short" and the 172-byte id; the refused puts left nothing behind.
    EXPECT_EQ(s.count("jobs"), 2u);
}

TEST(StorageService, RecordsWithANumberThatIsNotFiniteAreRefused)
{
    TempStore t;
    auto& s = t.store();
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        // The bad number sits one level down, so a check of the top-level fields alone would miss
        // it. JSON has no notation for NaN or infinity.
        RecordMap record{{"id", "j"}, {"nested", {{"rate", bad}}}};
        EXPECT_THROW(s.put("jobs", "j", record), RecordEncodeError);
        EXPECT_THROW(s.putMany("jobs", {{"j", record}}), RecordEncodeError);
    }
    EXPECT_EQ(s.count("jobs"), 0u);
    // Close to the largest double but finite, so it is accepted and reads back exactly.
    s.put("jobs", "j", RecordMap{{"id", "j"}, {"rate", 1e308}});
    EXPECT_EQ(s.get("jobs", "j")->at("rate"), 1e308);
}

TEST(StorageService, StoredTextNestedTooDeepFailsToDecode)
{
    // The brackets balance and the text is valid JSON, so depth alone is the reason for refusal;
    // it must end in an exception, not in an exhausted stack.
    const std::string deep = "{\"a\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
    EXPECT_THROW(StorageService::decode(deep), RecordDecodeError);
}

TEST(StorageService, ReplacingCollectionsChangesEverythingOrNothing)
{
    TempStore t;
    auto& s = t.store();
    s.put("clients", "c-old", RecordMap{{"id", "c-old"}});
    s.put("jobs", "j-old", RecordMap{{"id", "j-old"}});
    s.setSettings({{"kept", "yes"}, {"changed", "before"}});

    // A refused record in the second collection: nothing changes.
    const std::vector<CollectionContent> refused{
        {"clients", {{"c-new", RecordMap{{"id", "c-new"}}}}},
        {"jobs", {{"j-new", RecordMap{{"id", "j-new"}, {"hours", std::nan("")}}}}},
    };
    // The clients part is valid and listed first, so finding c-old afterwards shows that it was
    // not replaced before the jobs record was refused.
    EXPECT_THROW(s.replaceCollections(refused, {{"changed", "after"}}), RecordEncodeError);
    EXPECT_TRUE(s.get("clients", "c-old"));
    EXPECT_EQ(s.getSetting("changed"), "before");

    // A write that fails part way: nothing changes, in memory or on disk.
    {
        test::IoFaults faults;
        // Reports a full disk when the jobs.boxc file is synced. The enclosing block ends the
        // lifetime of the faults before the store is checked and reopened.
        faults.failWhere(io::Call::SyncData, "jobs.boxc", ENOSPC);
        const std::vector<CollectionContent> good{
            {"clients", {{"c-new", RecordMap{{"id", "c-new"}}}}},
            {"jobs", {{"j-new", RecordMap{{"id", "j-new"}}}}},
        };
        EXPECT_THROW(s.replaceCollections(good, {{"changed", "after"}}), box::BoxIoError);
    }
    // The first pass checks what the running store holds in memory, the second what a fresh store
    // reads from disk. No .boxc file may remain in either.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(t.store().get("clients", "c-old"));
        EXPECT_FALSE(t.store().get("clients", "c-new"));
        EXPECT_TRUE(t.store().get("jobs", "j-old"));
        EXPECT_EQ(t.store().getSetting("changed"), "before");
        EXPECT_FALSE(QDir(t.path()).entryList({"*.boxc"}, QDir::Files).size());
        t.reopen();
    }

    // When everything can be written, everything is replaced; the settings not named stay.
    t.store().replaceCollections({{"clients", {{"c-new", RecordMap{{"id", "c-new"}}}}}, {"jobs", {}}},
                                 {{"changed", "after"}});
    t.reopen();
    EXPECT_EQ(t.store().count("clients"), 1u);
    EXPECT_TRUE(t.store().get("clients", "c-new"));
    // A collection listed with no records is emptied, not passed over.
    EXPECT_EQ(t.store().count("jobs"), 0u);
    EXPECT_EQ(t.store().getSetting("changed"), "after");
    EXPECT_EQ(t.store().getSetting("kept"), "yes");
}
