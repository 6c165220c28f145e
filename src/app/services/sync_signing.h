#pragma once
// Signatures in the sync folder: who may publish records in a group, and proof that a file is theirs.
//
// Every device has an Ed25519 key pair (core/crypto/signing.h; the secret half in the desktop's secret
// store, platform/secret_store.h). Three things are signed:
//
// Snapshots. The snapshot text ends with a last key, "signature", whose value signs everything before
// it (the text up to the "," that opens that key), so a build that does not check reads the snapshot as
// before and passes over the key it does not know:
//
//     ...
//       "deletions": [...],
//       "signature": "<base64 Ed25519 signature of SHA-256 of the bytes before the ','>"
//     }
//
// Journal lines. Each line of a journal, its header included, ends with the same key in compact form:
// {"publishedAt":"…","jobs":[…],"signature":"…"}.
//
// Membership. The manifest's "signedMembership" lists statements, each signed by an administrator:
//
//     {"statement":"approve","device":"<id>","key":"<public key>","at":"<UTC time>",
//      "by":"<signer's id>","signerKey":"<signer's public key>","keeps":[…],"signature":"…"}
//
// "found" (a device and its key founding the group, signed by that key itself), "approve", "promote" and
// "remove" (which names the statements of the removed key that stay valid under "keeps"). A device pins
// the founding key when it founds or joins the group; a member counts only when a chain of statements
// from the pinned key reaches it (see membershipOf).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/crypto/signing.h"
#include "core/storage/storage_service.h"

namespace brightwick::syncfolder {
class SnapshotPieces;
}

namespace brightwick::syncsign {

inline constexpr const char* kSnapshotContext = "brightwick snapshot 1";
inline constexpr const char* kJournalContext = "brightwick journal line 1";
inline constexpr const char* kStatementContext = "brightwick membership 1";
inline constexpr const char* kMembershipKey = "signedMembership";
// What the sync log says of a file refused for its signature.
inline constexpr const char* kNotSigned = "not signed by an approved device";

// ---- Snapshots and journal lines

// The bytes a signature covers and the signature, as found at the end of a signed text.
struct Sealed {
    std::string_view body;
    std::string_view signature;
};

// The closing of a signed snapshot: ",\n  \"signature\": \"…\"\n}".
std::string snapshotClosing(std::string_view signature);
// The signature of a snapshot's body (its text without the closing "\n}").
std::string signSnapshotBody(const crypto::Digest& bodyDigest, const crypto::SigningKey& key);
// A snapshot text ("{…\n}") signed whole, in one piece.
std::string signSnapshot(std::string_view text, const crypto::SigningKey& key);
// The signed part and the signature of a snapshot's bytes; none when it does not end with a signature.
std::optional<Sealed> sealedSnapshot(std::string_view bytes);
bool verifySnapshotDigest(const crypto::Digest& bodyDigest, std::string_view signature, std::string_view publicKey);

// A journal line ("{…}\n") with its signature added.
std::string signLine(std::string_view line, const crypto::SigningKey& key);
// Whether a journal line (without its "\n") carries a valid signature of the key.
bool verifyLine(std::string_view line, std::string_view publicKey);

// Writes a snapshot into the folder whole (syncfolder::writeFile's way), signed by the key when one is
// given. The digest is made on a second thread while the bytes are written and flushed. Throws SyncError.
void writeSnapshotFile(const QString& folder, const QString& name, const std::string& text,
                       const crypto::SigningKey* key);
// The same with the text in pieces, each written as soon as it is built (and hashed on the second thread
// as soon as it is built).
void writeSnapshotFile(const QString& folder, const QString& name, syncfolder::SnapshotPieces& pieces,
                       const crypto::SigningKey* key);

// ---- Membership

struct Statement {
    std::string kind; // "found", "approve", "promote", "remove"
    std::string device;
    std::string key; // the device's public key
    std::string at;  // UTC, ISO 8601
    std::string by;  // the signer's device id
    std::string signerKey;
    std::vector<std::string> keeps; // "remove": signatures of the removed key's statements that stay
    std::string signature;

    RecordMap toJson() const;
    static std::optional<Statement> fromJson(const RecordMap& value);
    bool verifies() const;
};

Statement makeStatement(std::string kind, std::string device, std::string key, std::string at, std::string by,
                        const crypto::SigningKey& signer, std::vector<std::string> keeps = {});

// The statements of a manifest that are well formed and whose signatures verify.
std::vector<Statement> statementsOf(const RecordMap& manifest);
// Whether the manifest holds signed membership at all.
bool isSecured(const RecordMap& manifest);
// The founding key of a manifest: the key of its self-signed "found" statements when they all name one
// key; none when there is none or more than one.
std::optional<std::string> foundingKey(const RecordMap& manifest);

struct Member {
    std::string key;
    bool admin = false;
};

struct Membership {
    std::map<std::string, Member> members; // device id -> its key

    bool isMember(const std::string& device, const std::string& key) const
    {
        const auto it = members.find(device);
        return it != members.end() && it->second.key == key;
    }
    std::optional<std::string> keyOf(const std::string& device) const
    {
        const auto it = members.find(device);
        return it == members.end() ? std::nullopt : std::optional<std::string>(it->second.key);
    }
    bool isAdmin(const std::string& device, const std::string& key) const
    {
        const auto it = members.find(device);
        return it != members.end() && it->second.key == key && it->second.admin;
    }
};

// The members that a chain of statements from the pinned founding key reaches. Statements are taken in
// the order of their time ("at", then approve before promote before remove, then signature); each counts only when its
// signer is an administrator at that point, so a removed device cannot sign itself back in. A removal of a key also
// voids the statements that key signed before the removal unless the removal keeps them: a removed administrator cannot
// date new approvals back to when it had the right. Empty without a pinned key.
Membership membershipOf(const RecordMap& manifest, const std::optional<std::string>& pinnedKey);

// The members as a device sees them: from its pinned key, or, before it pinned one, from the manifest's
// founding key (trust on first use).
inline Membership trustedMembership(const RecordMap& manifest, const std::optional<std::string>& pinnedKey)
{
    return membershipOf(manifest, pinnedKey ? pinnedKey : foundingKey(manifest));
}

// The signatures of the statements a key signed: what a removal of that key keeps.
std::vector<std::string> signedBy(const RecordMap& manifest, const std::string& key);

// Adds a statement to the manifest's list (once: by its signature).
void addStatement(RecordMap& manifest, const Statement& statement);
// Carries the statements only the copy holds into the manifest; true when any was added.
bool mergeStatements(RecordMap& manifest, const RecordMap& copy);

} // namespace brightwick::syncsign
