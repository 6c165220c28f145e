// The sync group's manifest: founding, requests, approval and the administrator's operations.
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include "services/sync_service.h"
#include "support/sync_devices.h"

namespace brightwick::test {
namespace {

std::vector<std::string> keysOf(const RecordMap& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

class SyncManifest : public ::testing::Test {
protected:
    std::string manifestBytes() { return readFileBytes(m_folder.file("sync-manifest.json").toStdString()); }
    RecordMap manifest() { return RecordMap::parse(manifestBytes()); }
    void writeManifestBytes(const std::string& bytes)
    {
        writeFileBytes(m_folder.file("sync-manifest.json").toStdString(), bytes);
    }

    SharedFolder m_folder;
};

TEST_F(SyncManifest, LifeCycleOfTheGroup)
{
    SyncDevice a(m_folder.path(), "Office");
    SyncDevice b(m_folder.path()); // no name
    SyncDevice c(m_folder.path(), "Van");
    const std::string ida = a.id().toStdString(), idb = b.id().toStdString(), idc = c.id().toStdString();

    // Founding: the first device is the only administrator and the only approved device.
    EXPECT_FALSE(a.sync().readManifest());
    a.sync().ensureManifest();
    RecordMap m = manifest();
    // The keys every build reads, then the signed membership (with the founder's own statement) and the
    // device's public key, which builds without signatures keep as keys they do not know.
    EXPECT_EQ(keysOf(m),
              (std::vector<std::string>{"createdBy", "adminDevices", "devices", "pendingDevices", "signedMembership"}));
    EXPECT_EQ(m["createdBy"], ida);
    EXPECT_EQ(m["adminDevices"], RecordMap::array({ida}));
    EXPECT_EQ(keysOf(m["devices"][ida]), (std::vector<std::string>{"name", "role", "lastSeen", "publicKey"}));
    EXPECT_EQ(m["signedMembership"].size(), 1u);
    EXPECT_EQ(m["signedMembership"][0]["statement"], "found");
    EXPECT_EQ(m["devices"][ida]["name"], "Office");
    EXPECT_EQ(m["devices"][ida]["role"], "admin");
    EXPECT_TRUE(DateTime::parse(m["devices"][ida]["lastSeen"].get<std::string>())->isUtc());
    EXPECT_EQ(m["pendingDevices"], RecordMap::object());
    EXPECT_EQ(a.sync().readManifest(), m);

    // A second device asks to join; asking again keeps the first request time.
    b.sync().ensureManifest();
    const RecordMap request = manifest()["pendingDevices"][idb];
    EXPECT_EQ(keysOf(request), (std::vector<std::string>{"name", "requestedAt", "publicKey"}));
    EXPECT_EQ(request["name"], "Unnamed Device");
    b.sync().setClock([] { return DateTime::now().addSecs(60); }); // a later registration
    b.sync().ensureManifest();
    EXPECT_EQ(manifest()["pendingDevices"][idb], request);
    EXPECT_FALSE(b.sync().isApproved());
    EXPECT_FALSE(b.sync().isAdmin());
    EXPECT_TRUE(a.sync().isAdmin());

    // Approving an id that is not pending changes nothing.
    const std::string before = manifestBytes();
    EXPECT_FALSE(a.sync().approveDevice("nobody"));
    EXPECT_EQ(manifestBytes(), before);

    // Approval: a member whose last sighting is its request time.
    EXPECT_TRUE(a.sync().approveDevice(b.id()));
    m = manifest();
    EXPECT_FALSE(m["pendingDevices"].contains(idb));
    EXPECT_EQ(m["devices"][idb],
              RecordMap({{"name", "Unnamed Device"}, {"role", "member"}, {"lastSeen", request["requestedAt"]}}));
    EXPECT_TRUE(b.sync().isApproved());
    EXPECT_FALSE(b.sync().isAdmin());

    // A member cannot manage the group.
    c.sync().ensureManifest();
    const std::string withC = manifestBytes();
    EXPECT_FALSE(b.sync().approveDevice(c.id()));
    EXPECT_FALSE(b.sync().rejectDevice(c.id()));
    EXPECT_FALSE(b.sync().promoteToAdmin(b.id()));
    EXPECT_FALSE(b.sync().removeDevice(a.id()));
    EXPECT_EQ(manifestBytes(), withC);

    // Rejecting drops the request; rejecting an id that is not pending still rewrites the same content.
    EXPECT_TRUE(a.sync().rejectDevice(c.id()));
    EXPECT_FALSE(manifest()["pendingDevices"].contains(idc));
    const RecordMap afterReject = manifest();
    EXPECT_TRUE(a.sync().rejectDevice("nobody"));
    EXPECT_EQ(manifest(), afterReject);

    // Promoting twice lists the device once.
    EXPECT_TRUE(a.sync().promoteToAdmin(b.id()));
    EXPECT_TRUE(a.sync().promoteToAdmin(b.id()));
    m = manifest();
    EXPECT_EQ(m["adminDevices"], RecordMap::array({ida, idb}));
    EXPECT_EQ(m["devices"][idb]["role"], "admin");
    EXPECT_TRUE(b.sync().isAdmin());

    // Removing an administrator takes it out of both; its next registration is a request.
    EXPECT_TRUE(b.sync().removeDevice(a.id()));
    m = manifest();
    EXPECT_FALSE(m["devices"].contains(ida));
    EXPECT_EQ(m["adminDevices"], RecordMap::array({idb}));
    EXPECT_FALSE(a.sync().isApproved());
    a.sync().ensureManifest();
    EXPECT_TRUE(manifest()["pendingDevices"].contains(ida));
    EXPECT_FALSE(manifest()["devices"].contains(ida));
}

TEST_F(SyncManifest, ExportRefreshesTheDevicesNameAndLastSeen)
{
    SyncDevice a(m_folder.path(), "Office");
    a.sync().exportData();
    const std::string id = a.id().toStdString();
    const RecordMap first = manifest()["devices"][id];
    a.sync().setClock([] { return DateTime::now().addSecs(60); }); // the next export, a minute later
    a.sync().setDeviceName("Back office");
    a.sync().exportData();
    const RecordMap second = manifest()["devices"][id];
    EXPECT_EQ(second["name"], "Back office");
    EXPECT_EQ(second["role"], "admin");
    EXPECT_GT(*DateTime::parse(second["lastSeen"].get<std::string>()),
              *DateTime::parse(first["lastSeen"].get<std::string>()));
    EXPECT_EQ(keysOf(second), (std::vector<std::string>{"name", "role", "lastSeen", "publicKey"}));
}

TEST_F(SyncManifest, KeepsKeyOrderAndKeysItDoesNotKnow)
{
    SyncDevice a(m_folder.path(), "Office");
    const std::string id = a.id().toStdString();
    RecordMap written = RecordMap::object();
    written["formatVersion"] = 2;
    written["pendingDevices"] = {{"p-1", {{"requestedAt", "2025-01-01T00:00:00.000Z"}}}};
    written["devices"] = RecordMap::object();
    written["devices"][id] = {{"lastSeen", "2025-01-01T00:00:00.000Z"}, {"colour", "teal"}, {"role", "admin"}};
    written["adminDevices"] = {id};
    written["policy"] = {{"autoApprove", false}};
    writeManifestBytes(written.dump(2));

    a.sync().ensureManifest();
    RecordMap m = manifest();
    EXPECT_EQ(keysOf(m), keysOf(written));
    EXPECT_EQ(m["policy"], written["policy"]);
    EXPECT_EQ(keysOf(m["devices"][id]), (std::vector<std::string>{"lastSeen", "colour", "role", "name", "publicKey"}));

    // A pending entry without a name or time is approved with the fallbacks.
    EXPECT_TRUE(a.sync().approveDevice("p-1"));
    m = manifest();
    EXPECT_EQ(m["devices"]["p-1"]["name"], "Unknown Device");
    EXPECT_EQ(m["devices"]["p-1"]["lastSeen"], "2025-01-01T00:00:00.000Z");
    EXPECT_EQ(keysOf(m), keysOf(written));

    // A missing "pendingDevices" is added at the end.
    m.erase("pendingDevices");
    writeManifestBytes(m.dump(2));
    SyncDevice b(m_folder.path(), "Van");
    b.sync().ensureManifest();
    EXPECT_EQ(keysOf(manifest()).back(), "pendingDevices");
}

TEST_F(SyncManifest, AnUnreadableManifestIsNeverReplaced)
{
    SyncDevice a(m_folder.path(), "Office");
    a.put("notes", noteRecord("mine", "2025-03-14T10:00:00.000"));
    for (const std::string& bytes :
         {std::string("{\n  \"createdBy\": \"x\",\n  \"adminDev"), std::string("[1, 2]"), std::string("")}) {
        writeManifestBytes(bytes);
        EXPECT_FALSE(a.sync().readManifest());
        EXPECT_TRUE(a.sync().isApproved());
        EXPECT_TRUE(a.sync().isAdmin());
        EXPECT_THROW(a.sync().ensureManifest(), ManifestUnreadableError);
        EXPECT_FALSE(a.sync().approveDevice("someone"));
        EXPECT_FALSE(a.sync().rejectDevice("someone"));
        EXPECT_THROW(a.sync().exportData(), ManifestUnreadableError);
        EXPECT_EQ(manifestBytes(), bytes);
        EXPECT_FALSE(a.sync().lastSynced());
    }
    // Snapshots of every device are merged while the manifest cannot be read.
    RecordMap doc = RecordMap::object();
    doc["deviceId"] = "anyone";
    doc["notes"] = {noteRecord("theirs", "2025-03-14T10:00:00.000")};
    writeFileBytes(m_folder.file("brightwick_anyone.json").toStdString(), doc.dump(2));
    EXPECT_EQ(a.sync().importData(), 1);
}

TEST_F(SyncManifest, KeysOfTheWrongKindFailTheOperation)
{
    SyncDevice a(m_folder.path(), "Office");
    writeManifestBytes(R"({"adminDevices": {}, "devices": []})");
    EXPECT_THROW(a.sync().isApproved(), SyncError);
    EXPECT_THROW(a.sync().isAdmin(), SyncError);
    EXPECT_THROW(a.sync().ensureManifest(), SyncError);
    EXPECT_THROW(a.sync().exportData(), SyncError);
    EXPECT_FALSE(QFile::exists(m_folder.file(SyncService::snapshotFileName(a.id()))));

    // An import passes every snapshot over.
    writeFileBytes(m_folder.file("brightwick_other.json").toStdString(),
                   R"({"deviceId": "other", "notes": [{"id": "n"}]})");
    EXPECT_EQ(a.sync().importData(), 0);
    EXPECT_EQ(a.sync().lastImport().snapshotsPassedOver, 1);
}

TEST_F(SyncManifest, WithoutAFolderTheNewManifestIsOnlyReturned)
{
    SyncDevice a(QString{}, "Office");
    const RecordMap m = a.sync().ensureManifest();
    EXPECT_EQ(m["createdBy"], a.id().toStdString());
    EXPECT_FALSE(a.sync().readManifest());
    EXPECT_TRUE(a.sync().isApproved());
}

} // namespace
} // namespace brightwick::test

namespace brightwick::test {
namespace {

RecordMap member(const std::string& seen)
{
    return RecordMap{{"name", "D"}, {"role", "member"}, {"lastSeen", seen}};
}

RecordMap request(const std::string& at)
{
    return RecordMap{{"name", "D"}, {"requestedAt", at}};
}

TEST(ManifestConflictCopy, CarriesWhatOnlyTheCopyHoldsAndKeepsTheManifestsRemovals)
{
    const std::string t1 = "2026-12-01T10:00:00.000Z", t2 = "2026-12-02T10:00:00.000Z", t3 = "2026-12-03T10:00:00.000Z";
    // The newer manifest: "b" approved, "gone" removed at t2, "q" pending, "old" removed at t1.
    RecordMap manifest{{"createdBy", "a"},
                       {"adminDevices", {"a"}},
                       {"devices", {{"a", member(t1)}, {"b", member(t2)}}},
                       {"pendingDevices", {{"q", request(t1)}}},
                       {"removedDevices", {{"gone", t2}, {"old", t1}}},
                       {"extra", 1}};
    // The conflict copy: "q" approved and promoted, "gone" still a member as of t1, a new request "r", a
    // request of "b" from before its approval, "old" approved again at t3 after its removal, and "b"
    // removed at t1 (before the manifest's entry of b was seen at t2, so b stays).
    const RecordMap copy{{"adminDevices", {"a", "q"}},
                         {"devices", {{"a", member(t1)}, {"q", member(t2)}, {"gone", member(t1)}, {"old", member(t3)}}},
                         {"pendingDevices", {{"r", request(t2)}, {"b", request(t1)}}},
                         {"removedDevices", {{"b", t1}}}};

    ASSERT_TRUE(manifest::mergeConflictCopy(manifest, copy));
    EXPECT_EQ(keysOf(manifest["devices"]), (std::vector<std::string>{"a", "b", "q", "old"}));
    EXPECT_EQ(manifest["devices"]["q"]["role"], "admin");
    EXPECT_EQ(manifest["adminDevices"], RecordMap::array({"a", "q"}));
    EXPECT_EQ(keysOf(manifest["pendingDevices"]), (std::vector<std::string>{"r"}));
    EXPECT_EQ(manifest["removedDevices"], (RecordMap{{"gone", t2}, {"old", t1}, {"b", t1}}));
    EXPECT_EQ(manifest["extra"], 1);
    // Folding the same copy again changes nothing.
    EXPECT_FALSE(manifest::mergeConflictCopy(manifest, copy));

    // A removal only the copy made takes the device out, unless the manifest saw it later.
    RecordMap later{{"adminDevices", {"a", "c"}}, {"devices", {{"a", member(t1)}, {"c", member(t1)}}}};
    ASSERT_TRUE(manifest::mergeConflictCopy(later, RecordMap{{"removedDevices", {{"c", t2}}}}));
    EXPECT_EQ(keysOf(later["devices"]), (std::vector<std::string>{"a"}));
    EXPECT_EQ(later["adminDevices"], RecordMap::array({"a"}));
}

TEST_F(SyncManifest, ConflictCopiesAreFoldedIntoTheManifestAndRemoved)
{
    SyncDevice a(m_folder.path(), "Office");
    SyncDevice b(m_folder.path(), "Van");
    a.sync().ensureManifest();
    b.sync().ensureManifest();
    // Another administrator approved B in a version of the manifest the engine kept only as a copy.
    RecordMap copy = manifest();
    ASSERT_TRUE(manifest::approve(copy, b.id().toStdString(), "2026-12-01T10:00:00.000Z"));
    const QString copyName = "sync-manifest.sync-conflict-20261215-134501-7QXKJ2M.json";
    writeFileBytes(m_folder.file(copyName).toStdString(), copy.dump(2));
    const QString otherName = "brightwick_x.sync-conflict-20261215-134501-7QXKJ2M.json";
    writeFileBytes(m_folder.file(otherName).toStdString(), "{}");
    EXPECT_FALSE(manifest::isConflictCopyName(otherName));
    EXPECT_FALSE(manifest::isConflictCopyName("sync-manifest.json"));

    EXPECT_FALSE(b.sync().isApproved());
    b.sync().importData(); // any device folds it
    EXPECT_TRUE(manifest::isApproved(manifest(), b.id().toStdString()));
    EXPECT_FALSE(QFile::exists(m_folder.file(copyName)));
    EXPECT_TRUE(QFile::exists(m_folder.file(otherName)));

    // A copy that does not read yet is left for later; the manifest stays as it is.
    writeFileBytes(m_folder.file(copyName).toStdString(), "{\"devi");
    const std::string before = manifestBytes();
    a.sync().ensureManifest();
    EXPECT_TRUE(QFile::exists(m_folder.file(copyName)));
    EXPECT_EQ(RecordMap::parse(before)["devices"].size(), manifest()["devices"].size());
}

} // namespace
} // namespace brightwick::test
