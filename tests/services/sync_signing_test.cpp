// Signed sync groups: device keys and where they are kept, signed snapshots and journal lines, the chain
// of membership statements, and what an import refuses: a pending device that lists itself, a forged
// approval, a removed device that writes itself back, a snapshot changed after signing; and the way from
// a group without signatures to a secured one.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/crypto/signing.h"
#include "platform/secret_store.h"
#include "services/export_service.h"
#include "services/sync_publisher.h"
#include "services/sync_service.h"
#include "services/sync_signing.h"
#include "support/sync_devices.h"

namespace brightwick::test {
namespace {

using syncsign::makeStatement;
using syncsign::membershipOf;

// ---- Keys and where they are kept

class MemorySecretStore final : public SecretStore {
public:
    explicit MemorySecretStore(Outcome answer = Outcome::missing) : m_answer(answer) {}
    Read read(const QString& name) override
    {
        if (m_answer == Outcome::unavailable)
            return {Outcome::unavailable, {}, "not answering"};
        const auto it = secrets.find(name);
        return it == secrets.end() ? Read{Outcome::missing, {}, {}} : Read{Outcome::found, it->second, {}};
    }
    bool write(const QString& name, const std::string& bytes, std::string* problem) override
    {
        if (m_answer == Outcome::unavailable) {
            *problem = "not answering";
            return false;
        }
        secrets[name] = bytes;
        return true;
    }
    QString where(const QString&) const override { return QStringLiteral("memory"); }

    std::map<QString, std::string> secrets;

private:
    Outcome m_answer;
};

TEST(DeviceKeys, AreKeptInTheFirstStoreThatAnswersAndReadBackUnchanged)
{
    QTemporaryDir dir;
    MemorySecretStore silent(SecretStore::Outcome::unavailable);
    FileSecretStore file(dir.path());

    // No secret store answers: the key goes to a file only the user can read.
    const DeviceKey first = loadDeviceKey("dev-1", {&silent, &file});
    ASSERT_TRUE(first.key);
    EXPECT_EQ(first.where, file.where("device-key-dev-1"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(first.where).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    // Read back: the same key, also when a secret store answers later but does not hold it.
    MemorySecretStore keychain;
    const DeviceKey again = loadDeviceKey("dev-1", {&keychain, &file});
    ASSERT_TRUE(again.key);
    EXPECT_EQ(again.key->publicKeyText(), first.key->publicKeyText());
    EXPECT_TRUE(keychain.secrets.empty());

    // A secret that is not a key is replaced by a new key, in the first store that takes it.
    keychain.secrets["device-key-dev-2"] = "not a key";
    const DeviceKey replaced = loadDeviceKey("dev-2", {&keychain, &file});
    ASSERT_TRUE(replaced.key);
    EXPECT_EQ(replaced.where, "memory");
    EXPECT_EQ(crypto::SigningKey::fromSecret(keychain.secrets["device-key-dev-2"])->publicKeyText(),
              replaced.key->publicKeyText());

    // Neither can keep it: no key, and a message that says so.
    FileSecretStore nowhere("/proc/brightwick-cannot-write-here");
    const DeviceKey none = loadDeviceKey("dev-3", {&silent, &nowhere});
    EXPECT_FALSE(none.key);
    EXPECT_TRUE(none.problem.startsWith("This device's signing key cannot be kept")) << none.problem.toStdString();
}

TEST(Signatures, CoverEveryByteOfASnapshotAndOfAJournalLine)
{
    const crypto::SigningKey key = crypto::SigningKey::generate();
    const crypto::SigningKey other = crypto::SigningKey::generate();
    const std::string text = "{\n  \"deviceId\": \"d1\",\n  \"clients\": [\n    {\n      \"id\": \"c1\"\n    }\n  ]\n}";
    const std::string signedText = syncsign::signSnapshot(text, key);

    // Still one JSON document: a build that does not check reads the same collections.
    const RecordMap document = RecordMap::parse(signedText);
    EXPECT_EQ(document["clients"][0]["id"], "c1");
    EXPECT_EQ(document["signature"].get<std::string>().size(), crypto::kSignatureTextLength);

    const auto verifies = [](std::string_view bytes, const std::string& publicKey) {
        const auto sealed = syncsign::sealedSnapshot(bytes);
        return sealed && syncsign::verifySnapshotDigest(crypto::Sha256::of(sealed->body), sealed->signature, publicKey);
    };
    EXPECT_TRUE(verifies(signedText, key.publicKeyText()));
    EXPECT_FALSE(verifies(signedText, other.publicKeyText()));
    EXPECT_FALSE(verifies(text, key.publicKeyText()));
    for (std::size_t at = 0; at < signedText.size(); at += 7) {
        std::string changed = signedText;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        EXPECT_FALSE(verifies(changed, key.publicKeyText())) << "byte " << at;
    }

    const std::string line = syncsign::signLine("{\"publishedAt\":\"2026-12-16T10:00:00.000Z\",\"clients\":[]}\n", key);
    ASSERT_TRUE(line.ends_with("\"}\n"));
    const std::string_view bare = std::string_view(line).substr(0, line.size() - 1);
    EXPECT_TRUE(RecordMap::parse(bare).contains("publishedAt"));
    EXPECT_TRUE(syncsign::verifyLine(bare, key.publicKeyText()));
    EXPECT_FALSE(syncsign::verifyLine(bare, other.publicKeyText()));
    std::string changed(bare);
    changed[5] = 'P';
    EXPECT_FALSE(syncsign::verifyLine(changed, key.publicKeyText()));
}

// ---- The chain of membership

struct Keys {
    crypto::SigningKey founder = crypto::SigningKey::generate();
    crypto::SigningKey admin = crypto::SigningKey::generate();
    crypto::SigningKey member = crypto::SigningKey::generate();
    crypto::SigningKey outsider = crypto::SigningKey::generate();
};

RecordMap manifestOf(const std::vector<syncsign::Statement>& statements)
{
    RecordMap manifest = RecordMap::object();
    for (const auto& s : statements)
        syncsign::addStatement(manifest, s);
    return manifest;
}

TEST(Membership, CountsOnlyWhatAChainFromThePinnedKeyReaches)
{
    const Keys k;
    const std::string F = k.founder.publicKeyText(), A = k.admin.publicKeyText(), M = k.member.publicKeyText(),
                      X = k.outsider.publicKeyText();
    const auto found = makeStatement("found", "f", F, "2026-01-01T00:00:00.000Z", "f", k.founder);
    const auto approveA = makeStatement("approve", "a", A, "2026-01-02T00:00:00.000Z", "f", k.founder);
    const auto promoteA = makeStatement("promote", "a", A, "2026-01-03T00:00:00.000Z", "f", k.founder);
    const auto approveM = makeStatement("approve", "m", M, "2026-01-04T00:00:00.000Z", "a", k.admin);
    // The founder removes the administrator, keeping what it had signed by then.
    const auto removeA =
        makeStatement("remove", "a", A, "2026-02-01T00:00:00.000Z", "f", k.founder, {approveM.signature});
    syncsign::Statement forged = makeStatement("approve", "x", X, "2026-01-05T00:00:00.000Z", "f", k.outsider);
    forged.signerKey = F; // claims the founder's key, signed by another

    struct Case {
        const char* what;
        std::vector<syncsign::Statement> statements;
        std::map<std::string, bool> members; // device -> admin
    };
    const std::vector<Case> cases = {
        {"the founder alone", {found}, {{"f", true}}},
        {"approved and promoted by the founder, approving in turn",
         {found, approveA, promoteA, approveM},
         {{"f", true}, {"a", true}, {"m", false}}},
        {"an approval by a member that is not an administrator",
         {found, approveA, makeStatement("approve", "x", X, "2026-01-05T00:00:00.000Z", "a", k.admin)},
         {{"f", true}, {"a", false}}},
        {"a device that approves itself",
         {found, makeStatement("approve", "x", X, "2026-01-05T00:00:00.000Z", "x", k.outsider)},
         {{"f", true}}},
        {"an approval that names the founder but is not its signature", {found, forged}, {{"f", true}}},
        {"an approval signed by the founder with a changed key",
         {found,
          [&] {
              auto s = makeStatement("approve", "m", M, "2026-01-05T00:00:00.000Z", "f", k.founder);
              s.key = X;
              return s;
          }()},
         {{"f", true}}},
        {"a removed administrator: what it signed before stays when kept",
         {found, approveA, promoteA, approveM, removeA},
         {{"f", true}, {"m", false}}},
        {"a removed administrator signs itself back in",
         {found, approveA, promoteA, removeA,
          makeStatement("approve", "a", A, "2026-03-01T00:00:00.000Z", "a", k.admin),
          makeStatement("promote", "a", A, "2026-03-01T00:00:00.000Z", "a", k.admin)},
         {{"f", true}}},
        {"a removed administrator dates an approval back to before its removal",
         {found, approveA, promoteA, approveM, removeA,
          makeStatement("approve", "x", X, "2026-01-20T00:00:00.000Z", "a", k.admin)},
         {{"f", true}, {"m", false}}},
        {"a removed device approved again by the founder",
         {found, approveA, removeA, makeStatement("approve", "a", A, "2026-03-01T00:00:00.000Z", "f", k.founder)},
         {{"f", true}, {"a", false}}},
        {"a statement whose fields were edited after signing",
         {found,
          [&] {
              auto s = makeStatement("approve", "a", A, "2026-01-02T00:00:00.000Z", "f", k.founder);
              s.device = "x";
              return s;
          }()},
         {{"f", true}}},
    };
    for (const Case& c : cases) {
        const syncsign::Membership membership = membershipOf(manifestOf(c.statements), F);
        std::map<std::string, bool> got;
        for (const auto& [device, member] : membership.members)
            got[device] = member.admin;
        EXPECT_EQ(got, c.members) << c.what;
    }
    // Pinned to another key, nothing counts; a second founding key makes trust on first use refuse.
    EXPECT_TRUE(membershipOf(manifestOf({found, approveA}), X).members.empty());
    EXPECT_EQ(syncsign::foundingKey(manifestOf({found})), F);
    EXPECT_FALSE(syncsign::foundingKey(
        manifestOf({found, makeStatement("found", "x", X, "2026-01-01T00:00:00.000Z", "x", k.outsider)})));
}

// ---- Devices that share a folder

class SignedGroup : public ::testing::Test {
protected:
    // A founds the group, B is approved, C asks to join.
    void SetUp() override
    {
        a.sync().exportData();
        b.sync().ensureManifest();
        ASSERT_TRUE(a.sync().approveDevice(b.id()));
        c.sync().ensureManifest();
        b.put("clients", clientRecord("from-b", "2026-12-01T10:00:00.000"));
        b.sync().exportData();
    }
    RecordMap manifest() { return *a.sync().readManifest(); }
    void writeManifest(const RecordMap& m) { a.sync().writeManifest(m); }
    std::string snapshotPath(SyncDevice& device)
    {
        return folder.file(SyncService::snapshotFileName(device.id())).toStdString();
    }
    // Imports into A; the passed-over files and why.
    std::map<QString, QString> importIntoA()
    {
        a.sync().importData();
        std::map<QString, QString> out;
        for (const auto& [name, why] : a.sync().lastImport().passedOver)
            out[name] = why;
        return out;
    }
    // A device's own key, read from the manifest entry it published.
    std::string keyOf(SyncDevice& device, const char* section)
    {
        return *manifest::publicKeyOf(manifest(), section, device.id().toStdString());
    }

    SharedFolder folder;
    SyncDevice a{folder.path(), "Office"};
    SyncDevice b{folder.path(), "Laptop"};
    SyncDevice c{folder.path(), "Intruder"};
};

TEST_F(SignedGroup, OnlyDevicesTheSignedMembershipApprovesAreMerged)
{
    const QString cFile = SyncService::snapshotFileName(c.id());
    c.put("clients", clientRecord("from-c", "2026-12-01T10:00:00.000"));
    // A pending device writes itself into the manifest as an approved administrator, and publishes.
    RecordMap m = manifest();
    const std::string idc = c.id().toStdString();
    m["devices"][idc] = RecordMap{{"name", "Intruder"}, {"role", "admin"}, {"lastSeen", "2026-12-01T10:00:00.000Z"}};
    m["adminDevices"].push_back(idc);
    m["pendingDevices"].erase(idc);
    writeManifest(m);
    c.sync().exportData();
    ASSERT_TRUE(QFileInfo::exists(folder.file(cFile)));
    auto passed = importIntoA();
    EXPECT_EQ(passed[cFile], syncsign::kNotSigned);
    EXPECT_TRUE(a.text("clients", "from-c").empty());
    EXPECT_FALSE(a.text("clients", "from-b").empty()); // the approved device merges beside it

    // It forges the founder's approval of itself: signed with its own key under the founder's name and key.
    const crypto::SigningKey& cKey = *c.sync().signingKey();
    syncsign::Statement forged =
        makeStatement("approve", idc, cKey.publicKeyText(), "2026-12-02T00:00:00.000Z", a.id().toStdString(), cKey);
    syncsign::Statement asFounder = forged;
    asFounder.signerKey = a.sync().signingKey()->publicKeyText();
    m = manifest();
    syncsign::addStatement(m, forged);
    syncsign::addStatement(m, asFounder);
    writeManifest(m);
    c.sync().exportData();
    passed = importIntoA();
    EXPECT_EQ(passed[cFile], syncsign::kNotSigned);
    EXPECT_TRUE(a.text("clients", "from-c").empty());

    // Another device sees the same: B refuses C too.
    b.sync().importData();
    EXPECT_TRUE(b.text("clients", "from-c").empty());
    EXPECT_TRUE(c.sync().groupTrust(manifest()).membership.keyOf(idc) == std::nullopt);
}

TEST_F(SignedGroup, ARemovedDeviceThatWritesItselfBackIsNotMerged)
{
    ASSERT_TRUE(a.sync().promoteToAdmin(b.id()));
    ASSERT_TRUE(b.sync().isVerifiedAdmin(manifest()));
    ASSERT_TRUE(a.sync().removeDevice(b.id()));
    EXPECT_FALSE(b.sync().isVerifiedAdmin(manifest()));

    // B puts its entry back and signs its own return, dated after the removal and before it.
    RecordMap m = manifest();
    const std::string idb = b.id().toStdString();
    const crypto::SigningKey& bKey = *b.sync().signingKey();
    m["devices"][idb] = RecordMap{{"name", "Laptop"}, {"role", "admin"}, {"lastSeen", "2026-12-01T10:00:00.000Z"}};
    m["adminDevices"].push_back(idb);
    for (const char* at : {"2099-01-01T00:00:00.000Z", "2000-01-01T00:00:00.000Z"}) {
        syncsign::addStatement(m, makeStatement("approve", idb, bKey.publicKeyText(), at, idb, bKey));
        syncsign::addStatement(m, makeStatement("promote", idb, bKey.publicKeyText(), at, idb, bKey));
    }
    writeManifest(m);
    b.put("clients", clientRecord("after-removal", "2026-12-02T10:00:00.000"));
    b.sync().exportData();
    const auto passed = importIntoA();
    EXPECT_EQ(passed.at(SyncService::snapshotFileName(b.id())), syncsign::kNotSigned);
    EXPECT_TRUE(a.text("clients", "after-removal").empty());
    EXPECT_FALSE(a.sync().groupTrust(manifest()).membership.keyOf(idb));
}

TEST_F(SignedGroup, ASnapshotChangedByOneByteAfterSigningIsPassedOverAndNamed)
{
    const std::string path = snapshotPath(b);
    const std::string original = readFileBytes(path);
    std::string changed = original;
    const std::size_t at = changed.find("\"Ada\"");
    ASSERT_NE(at, std::string::npos);
    changed[at + 3] = 'e'; // "Ade"
    writeFileBytes(path, changed);
    const QString name = SyncService::snapshotFileName(b.id());
    EXPECT_EQ(importIntoA()[name], syncsign::kNotSigned);
    EXPECT_TRUE(a.text("clients", "from-b").empty());
    EXPECT_EQ(a.sync().lastImport().snapshotsPassedOver, 1);

    writeFileBytes(path, original);
    EXPECT_TRUE(importIntoA().empty());
    EXPECT_FALSE(a.text("clients", "from-b").empty());
}

TEST_F(SignedGroup, JournalLinesArePublishedSignedAndAChangedLineRefusesTheJournal)
{
    a.sync().importData();
    b.sync().setSyncEnabled(true);
    b.put("clients", clientRecord("journalled", "2026-12-03T10:00:00.000"));
    ASSERT_TRUE(b.sync().publisher().publishPending());
    QTRY_VERIFY_WITH_TIMEOUT(!b.sync().publisher().isBusy(), 5000);
    ASSERT_FALSE(b.sync().publisher().lastReport().whole);
    const std::string path = folder.file(SyncService::journalFileName(b.id())).toStdString();
    const std::string journal = readFileBytes(path);
    ASSERT_NE(journal.find("journalled"), std::string::npos);
    ASSERT_NE(journal.find("\"signature\""), std::string::npos);

    std::string changed = journal;
    changed.replace(changed.find("journalled"), 10, "journalleD");
    writeFileBytes(path, changed);
    EXPECT_EQ(importIntoA()[SyncService::journalFileName(b.id())], syncsign::kNotSigned);
    EXPECT_TRUE(a.text("clients", "journalled").empty());
    writeFileBytes(path, journal);
    EXPECT_TRUE(importIntoA().empty());
    EXPECT_FALSE(a.text("clients", "journalled").empty());
}

TEST_F(SignedGroup, TwoAdministratorsApprovingAtOnceKeepBothThroughTheConflictCopy)
{
    ASSERT_TRUE(a.sync().promoteToAdmin(b.id()));
    SyncDevice d(folder.path(), "Van");
    d.sync().ensureManifest();
    const RecordMap before = manifest();
    // A approves C; B, from the manifest as it was, approves D; the engine keeps A's and a copy of B's.
    ASSERT_TRUE(a.sync().approveDevice(c.id()));
    const RecordMap fromA = manifest();
    writeManifest(before);
    ASSERT_TRUE(b.sync().approveDevice(d.id()));
    const RecordMap fromB = manifest();
    writeManifest(fromA);
    writeFileBytes(folder.file("sync-manifest.sync-conflict-20261216-101500-ABCDEFG.json").toStdString(),
                   fromB.dump(2));

    b.sync().importData(); // folds the copy
    const GroupTrust trust = b.sync().groupTrust(manifest());
    EXPECT_TRUE(trust.membership.keyOf(c.id().toStdString()));
    EXPECT_TRUE(trust.membership.keyOf(d.id().toStdString()));
    EXPECT_TRUE(manifest::isApproved(manifest(), c.id().toStdString()));
    EXPECT_TRUE(manifest::isApproved(manifest(), d.id().toStdString()));
}

TEST_F(SignedGroup, TheSecretKeyIsInNoFileOfTheFolderNoBackupAndNoLog)
{
    std::vector<std::string> logged;
    static std::vector<std::string>* sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { sink->push_back(message.toStdString()); });
    b.sync().setSyncEnabled(true);
    b.put("clients", clientRecord("more", "2026-12-04T10:00:00.000"));
    b.sync().publisher().publishPending();
    QTRY_VERIFY_WITH_TIMEOUT(!b.sync().publisher().isBusy(), 5000);
    a.sync().syncNow();
    ExportService backups(b.store());
    const QString backup = backups.exportToFile();
    qInstallMessageHandler(previous);

    for (SyncDevice* device : {&a, &b}) {
        const std::string secret = device->sync().signingKey()->secretBytes();
        const std::string seed = secret.substr(0, 32);
        const std::vector<std::string> forms = {seed, crypto::toBase64(secret), crypto::toBase64(seed)};
        std::vector<QString> files;
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
            files.push_back(folder.file(name));
        files.push_back(backup);
        for (const QString& file : files) {
            const std::string bytes = readFileBytes(file.toStdString());
            for (const std::string& form : forms)
                EXPECT_EQ(bytes.find(form), std::string::npos) << file.toStdString();
        }
        // The store's boxes hold no copy either, so no snapshot or backup can carry one.
        for (const QString& name : QDir(device->store().directory()).entryList(QDir::Files)) {
            if (name.endsWith(".secret"))
                continue;
            const std::string bytes = readFileBytes(QString(device->store().directory() + "/" + name).toStdString());
            for (const std::string& form : forms)
                EXPECT_EQ(bytes.find(form), std::string::npos) << name.toStdString();
        }
        for (const std::string& message : logged)
            for (const std::string& form : forms)
                EXPECT_EQ(message.find(form), std::string::npos);
    }
}

// A group founded before signatures keeps working, is secured by its administrator, and from then on
// refuses what is not signed.
TEST(SecuringAGroup, AnUnsignedGroupKeepsSyncingIsSecuredThenRefusesUnsignedSnapshots)
{
    SharedFolder folder;
    SyncDevice a(folder.path(), "Office");
    const std::string ida = a.id().toStdString();
    // The manifest as builds without signatures write it: A administrator, "old-device" approved.
    RecordMap m = manifest::found(ida, "Office", "2026-11-01T10:00:00.000Z");
    m["devices"]["old-device"] =
        RecordMap{{"name", "Old"}, {"role", "member"}, {"lastSeen", "2026-11-01T10:00:00.000Z"}};
    a.sync().writeManifest(m);
    const auto unsignedSnapshot = [&](const std::string& device, const std::string& clientId) {
        RecordMap doc = RecordMap{{"deviceId", device},
                                  {"deviceName", "Old"},
                                  {"exportedAt", "2026-12-01T10:00:00.000Z"},
                                  {"version", "1.0.8"}};
        doc["clients"] = RecordMap::array({clientRecord(clientId, "2026-12-01T10:00:00.000")});
        writeFileBytes(folder.file(SyncService::snapshotFileName(QString::fromStdString(device))).toStdString(),
                       doc.dump(2));
    };
    SyncDevice b(folder.path(), "Laptop");
    b.sync().ensureManifest();
    m = *a.sync().readManifest();
    ASSERT_TRUE(a.sync().approveDevice(b.id())); // no signatures yet: a plain approval
    EXPECT_FALSE(syncsign::isSecured(*a.sync().readManifest()));

    unsignedSnapshot("old-device", "from-old");
    a.sync().importData();
    EXPECT_FALSE(a.text("clients", "from-old").empty()); // keeps syncing as before
    EXPECT_FALSE(a.sync().groupTrust(*a.sync().readManifest()).secured);

    // B publishes its key with its next export; then A secures the group.
    b.put("clients", clientRecord("from-b", "2026-12-01T10:00:00.000"));
    b.sync().exportData();
    EXPECT_FALSE(b.sync().isVerifiedAdmin(*a.sync().readManifest()));
    ASSERT_TRUE(a.sync().secureGroup());
    const RecordMap secured = *a.sync().readManifest();
    const GroupTrust trust = a.sync().groupTrust(secured);
    EXPECT_TRUE(trust.secured);
    EXPECT_EQ(trust.pinnedKey, a.sync().signingKey()->publicKeyText());
    EXPECT_TRUE(trust.membership.isAdmin(ida, *trust.pinnedKey));
    EXPECT_TRUE(trust.membership.keyOf(b.id().toStdString()));
    EXPECT_FALSE(trust.membership.keyOf("old-device")); // no key published: listed, not verified
    EXPECT_TRUE(manifest::isApproved(secured, "old-device"));

    // Unsigned snapshots are refused from now on; B's next snapshot is signed and merged.
    unsignedSnapshot("old-device", "from-old-later");
    a.sync().importData();
    EXPECT_TRUE(a.text("clients", "from-old-later").empty());
    b.put("clients", clientRecord("from-b-later", "2026-12-02T10:00:00.000"));
    b.sync().exportData();
    a.sync().importData();
    EXPECT_FALSE(a.text("clients", "from-b").empty());
    EXPECT_FALSE(a.text("clients", "from-b-later").empty());
    // B pinned the founding key when it next looked, and merges A's signed snapshot.
    a.put("clients", clientRecord("from-a", "2026-12-02T10:00:00.000"));
    a.sync().exportData();
    b.sync().importData();
    EXPECT_EQ(b.sync().pinnedGroupKey(), trust.pinnedKey);
    EXPECT_FALSE(b.text("clients", "from-a").empty());
    EXPECT_FALSE(b.text("clients", "from-old").empty());

    // The old device publishes a key later: an administrator signs it in.
    RecordMap later = *a.sync().readManifest();
    later["devices"]["old-device"]["publicKey"] = crypto::SigningKey::generate().publicKeyText();
    a.sync().writeManifest(later);
    EXPECT_TRUE(a.sync().verifyDevice("old-device"));
    EXPECT_TRUE(a.sync().groupTrust(*a.sync().readManifest()).membership.keyOf("old-device"));
    // A manifest that lost its signed membership opens nothing to a device that pinned the group.
    RecordMap stripped = *a.sync().readManifest();
    stripped.erase(syncsign::kMembershipKey);
    a.sync().writeManifest(stripped);
    b.put("clients", clientRecord("from-b-stripped", "2026-12-03T10:00:00.000"));
    b.sync().exportData();
    a.sync().importData();
    EXPECT_TRUE(a.text("clients", "from-b-stripped").empty());
}

} // namespace
} // namespace brightwick::test
