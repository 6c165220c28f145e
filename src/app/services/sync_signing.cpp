/*
 * Signs and checks three kinds of text (snapshots, journal lines, membership statements) and works
 * out from a manifest's statements who belongs to the group. In a snapshot or journal line the
 * signature is the last JSON field: signing cuts off the closing brace, signs what remains and
 * appends the field with the brace, and checking splits the text at the same place. For
 * membership, statementsOf lets through the well-formed statements whose signatures verify, and
 * membershipOf replays them in time order from a pinned founding key. No result is kept between
 * calls, so each call that needs statements verifies them again.
 */
#include "services/sync_signing.h"

#include <algorithm>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <string>

#include "services/sync_folder.h"

namespace brightwick::syncsign {

namespace {

// The comma and the two-space indent carry on from the body's last field. sealed looks for exactly
// these characters, so after a change here, snapshots signed earlier would no longer be recognised
// as signed.
constexpr std::string_view kSnapshotOpen = ",\n  \"signature\": \"";
constexpr std::string_view kSnapshotEnd = "\"\n}";
constexpr std::string_view kLineOpen = ",\"signature\":\"";
constexpr std::string_view kLineEnd = "\"}";

// The view borrows the digest's memory, so the digest must outlive it.
std::string_view digestBytes(const crypto::Digest& digest)
{
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

// The body and signature of a text that ends with `open` + signature + `end`.
std::optional<Sealed> sealed(std::string_view bytes, std::string_view open, std::string_view end)
{
    // The signature's text has a fixed length, so the place where the body ends can be counted
    // back from the end of the text without parsing JSON.
    const std::size_t closing = open.size() + crypto::kSignatureTextLength + end.size();
    // A text no longer than the closing would leave an empty body and counts as unsigned. The
    // check also keeps the subtraction below from wrapping round.
    if (bytes.size() <= closing)
        return std::nullopt;
    const std::string_view tail = bytes.substr(bytes.size() - closing);
    if (!tail.starts_with(open) || !tail.ends_with(end))
        return std::nullopt;
    // Both views point into the caller's bytes. The signature's characters are taken as they are;
    // whether they hold is for the verify functions to say.
    return Sealed{bytes.substr(0, bytes.size() - closing), tail.substr(open.size(), crypto::kSignatureTextLength)};
}

// A text field of a statement: a string without line breaks (they separate the signed fields).
std::optional<std::string> fieldOf(const RecordMap& value, const char* key)
{
    const auto it = value.find(key);
    if (it == value.end() || !it->is_string())
        return std::nullopt;
    std::string text = it->get<std::string>();
    if (text.find_first_of("\n\r") != std::string::npos)
        return std::nullopt;
    return text;
}

// The exact text a statement's signature covers: seven fields joined by line breaks, the last
// being the kept signatures joined by commas. Fields read from a manifest may hold no line break
// and kept signatures no comma either, otherwise two different statements could give the same
// text. Changing the order or a separator makes existing signatures fail.
std::string signedText(const Statement& s)
{
    std::string keeps;
    for (const std::string& keep : s.keeps) {
        if (!keeps.empty())
            keeps += ',';
        keeps += keep;
    }
    return s.kind + '\n' + s.device + '\n' + s.key + '\n' + s.at + '\n' + s.by + '\n' + s.signerKey + '\n' + keeps;
}

// Statements of the same instant in the order an administrator makes them: approve, then promote, then
// remove; then by signature, so that every device takes them in one order.
int rank(const Statement& s)
{
    return s.kind == "found" ? 0 : s.kind == "approve" ? 1 : s.kind == "promote" ? 2 : 3;
}

// Times are compared as text, so they must share one format to sort by time. statementsOf drops
// repeated signatures, so no two statements in its list tie to the end, and std::sort, which is
// not stable, still gives one order whatever the manifest's own order was.
bool earlier(const Statement& a, const Statement& b)
{
    if (a.at != b.at)
        return a.at < b.at;
    if (rank(a) != rank(b))
        return rank(a) < rank(b);
    return a.signature < b.signature;
}

} // namespace

std::string snapshotClosing(std::string_view signature)
{
    std::string out;
    out.reserve(kSnapshotOpen.size() + signature.size() + kSnapshotEnd.size());
    out.append(kSnapshotOpen).append(signature).append(kSnapshotEnd);
    return out;
}

std::string signSnapshotBody(const crypto::Digest& bodyDigest, const crypto::SigningKey& key)
{
    return key.sign(kSnapshotContext, digestBytes(bodyDigest));
}

std::string signSnapshot(std::string_view text, const crypto::SigningKey& key)
{
    // The signed body leaves out the final line break and brace: a text ending in "1\n}" is signed
    // up to the "1", and the closing then supplies the signature field and a new brace.
    const std::string_view body = text.ends_with("\n}") ? text.substr(0, text.size() - 2) : text;
    return std::string(body) + snapshotClosing(signSnapshotBody(crypto::Sha256::of(body), key));
}

std::optional<Sealed> sealedSnapshot(std::string_view bytes)
{
    return sealed(bytes, kSnapshotOpen, kSnapshotEnd);
}

// The digest must be of the body alone, as sealedSnapshot returns it, not of the whole file.
bool verifySnapshotDigest(const crypto::Digest& bodyDigest, std::string_view signature, std::string_view publicKey)
{
    return crypto::verify(publicKey, kSnapshotContext, digestBytes(bodyDigest), signature);
}

std::string signLine(std::string_view line, const crypto::SigningKey& key)
{
    std::string_view body = line;
    // The line break has to go first, or the brace before it would not be found. For example
    // {"a":1} becomes {"a":1,"signature":"..."} with one line break at the end, whether or not the
    // input had one.
    if (body.ends_with('\n'))
        body.remove_suffix(1);
    if (body.ends_with('}'))
        body.remove_suffix(1);
    std::string out(body);
    out.append(kLineOpen).append(key.sign(kJournalContext, body)).append(kLineEnd).push_back('\n');
    return out;
}

// Expects the line without its line break: sealed wants the text to end with the quote and brace,
// so a trailing break makes this false.
bool verifyLine(std::string_view line, std::string_view publicKey)
{
    const auto parts = sealed(line, kLineOpen, kLineEnd);
    return parts && crypto::verify(publicKey, kJournalContext, parts->body, parts->signature);
}

namespace {

// Writes a text ending with "\n}", given in parts, whole into the folder. With a key the closing "\n}"
// gives way to the signature's; the digest is made on a second thread while the body goes to disk, so
// signing costs little more. The digest is of the parts as they were built, never of the file read back:
// until it is renamed, the temporary lies in a folder that others may write to, and what they wrote there
// must not be what this device signs. The signature's closing has one length whatever it signs: a
// stand-in of that length is written and flushed with the body, and the signature is then written over
// it, so that the last flush carries one block and no change of the file's size. `part` is called from
// both threads.
void writeSnapshotParts(const QString& folder, const QString& name, std::size_t count,
                        const std::function<std::string_view(std::size_t)>& part, const crypto::SigningKey* key)
{
    const auto body = [&](std::size_t index) {
        std::string_view bytes = part(index);
        // With a key, the last part must end with the whole "\n}", since two characters are cut
        // from it unseen. Both the hashing and the writing go through this function, so they work
        // on the same bytes.
        if (key && index + 1 == count)
            bytes.remove_suffix(2);
        return bytes;
    };
    syncfolder::writeFileWith(folder, name, [&](io::AtomicFile& file) {
        std::future<crypto::Digest> digest;
        // The task uses this function's locals by reference. A future from std::async waits for
        // its task when destroyed, so even if an append below throws, the locals outlive the
        // thread. An exception in the hashing comes out at digest.get().
        if (key)
            digest = std::async(std::launch::async, [&] {
                crypto::Sha256 sha;
                for (std::size_t index = 0; index < count; ++index)
                    sha.add(body(index));
                return sha.finish();
            });
        for (std::size_t index = 0; index < count; ++index)
            file.append(body(index));
        if (!key)
            return;
        const std::uint64_t closingAt = file.size();
        file.append(snapshotClosing(std::string(crypto::kSignatureTextLength, ' ')));
        file.flush();
        file.overwrite(closingAt, snapshotClosing(signSnapshotBody(digest.get(), *key)));
    });
}

} // namespace

void writeSnapshotFile(const QString& folder, const QString& name, const std::string& text,
                       const crypto::SigningKey* key)
{
    // A text with another ending would lose two real characters in writeSnapshotParts;
    // signSnapshot keeps such a text whole and appends the closing to it.
    if (key && !text.ends_with("\n}")) {
        syncfolder::writeFile(folder, name, signSnapshot(text, *key));
        return;
    }
    writeSnapshotParts(
        folder, name, 1, [&](std::size_t) { return std::string_view(text); }, key);
}

// The pieces are asked for by index, with a key from two threads at once, and the last one must
// hold the whole "\n}" by itself.
void writeSnapshotFile(const QString& folder, const QString& name, syncfolder::SnapshotPieces& pieces,
                       const crypto::SigningKey* key)
{
    writeSnapshotParts(
        folder, name, pieces.count(), [&](std::size_t index) { return pieces.piece(index); }, key);
}

// ---- Membership

RecordMap Statement::toJson() const
{
    RecordMap out = RecordMap::object();
    out["statement"] = kind;
    out["device"] = device;
    out["key"] = key;
    out["at"] = at;
    out["by"] = by;
    out["signerKey"] = signerKey;
    // Written even when empty, though fromJson also takes a statement without the field as one
    // that keeps nothing.
    out["keeps"] = RecordMap::array();
    for (const std::string& keep : keeps)
        out["keeps"].push_back(keep);
    out["signature"] = signature;
    return out;
}

std::optional<Statement> Statement::fromJson(const RecordMap& value)
{
    if (!value.is_object())
        return std::nullopt;
    Statement s;
    const auto kind = fieldOf(value, "statement");
    const auto device = fieldOf(value, "device");
    const auto key = fieldOf(value, "key");
    const auto at = fieldOf(value, "at");
    const auto by = fieldOf(value, "by");
    const auto signerKey = fieldOf(value, "signerKey");
    const auto signature = fieldOf(value, "signature");
    if (!kind || !device || !key || !at || !by || !signerKey || !signature)
        return std::nullopt;
    if (const auto keeps = value.find("keeps"); keeps != value.end()) {
        if (!keeps->is_array())
            return std::nullopt;
        for (const RecordMap& keep : *keeps) {
            if (!keep.is_string() || keep.get_ref<const std::string&>().find_first_of(",\n\r") != std::string::npos)
                return std::nullopt;
            s.keeps.push_back(keep.get<std::string>());
        }
    }
    s.kind = *kind;
    s.device = *device;
    s.key = *key;
    s.at = *at;
    s.by = *by;
    s.signerKey = *signerKey;
    s.signature = *signature;
    static const std::set<std::string> kinds{"found", "approve", "promote", "remove"};
    // An unknown kind is refused here, which lets rank treat whatever is not "found", "approve" or
    // "promote" as a removal.
    if (!kinds.contains(s.kind) || s.device.empty() || !crypto::isPublicKeyText(s.key))
        return std::nullopt;
    return s;
}

// Checks against the key the statement itself names, so a true result means the text is what that
// key signed, not that the signer had any right to make it. membershipOf decides that.
bool Statement::verifies() const
{
    return crypto::verify(signerKey, kStatementContext, signedText(*this), signature);
}

Statement makeStatement(std::string kind, std::string device, std::string key, std::string at, std::string by,
                        const crypto::SigningKey& signer, std::vector<std::string> keeps)
{
    Statement s{std::move(kind), std::move(device),      std::move(key),   std::move(at),
                std::move(by),   signer.publicKeyText(), std::move(keeps), {}};
    // The signer's public key is part of the signed text, so it has to be filled in before
    // signing; the signature itself is not.
    s.signature = signer.sign(kStatementContext, signedText(s));
    return s;
}

std::vector<Statement> statementsOf(const RecordMap& manifest)
{
    std::vector<Statement> out;
    const auto list = manifest.find(kMembershipKey);
    if (list == manifest.end() || !list->is_array())
        return out;
    std::set<std::string> seen;
    for (const RecordMap& value : *list) {
        auto s = Statement::fromJson(value);
        // Verifying comes last, so repeated statements are dropped without checking their
        // signature again.
        if (s && !seen.contains(s->signature) && s->verifies()) {
            seen.insert(s->signature);
            out.push_back(std::move(*s));
        }
    }
    return out;
}

// Looks at the list's presence alone: a list whose statements all fail to verify still counts.
bool isSecured(const RecordMap& manifest)
{
    const auto list = manifest.find(kMembershipKey);
    return list != manifest.end() && list->is_array() && !list->empty();
}

std::optional<std::string> foundingKey(const RecordMap& manifest)
{
    std::optional<std::string> key;
    for (const Statement& s : statementsOf(manifest)) {
        // A founding statement must be signed by the very key it founds the group with. Several
        // such statements with the same key are no conflict.
        if (s.kind != "found" || s.key != s.signerKey)
            continue;
        if (key && *key != s.key)
            return std::nullopt; // two groups claim the folder: nothing is trusted on first use
        key = s.key;
    }
    return key;
}

// Replays the statements from the founding device until a round voids nothing more. Say A approves
// and promotes B, B approves C, then A removes B keeping nothing. Round one ends with A and C, and
// voids B's approval of C. Round two skips that approval and ends with A alone, which is returned.
// Had the removal listed the approval's signature in its keeps, C would have stayed.
Membership membershipOf(const RecordMap& manifest, const std::optional<std::string>& pinnedKey)
{
    if (!pinnedKey)
        return {};
    std::vector<Statement> statements = statementsOf(manifest);
    std::sort(statements.begin(), statements.end(), earlier);
    const auto founding = std::find_if(statements.begin(), statements.end(), [&](const Statement& s) {
        return s.kind == "found" && s.key == *pinnedKey && s.signerKey == *pinnedKey;
    });
    if (founding == statements.end())
        return {};
    const std::string root = founding->device;

    std::set<std::string> voided; // signatures of statements a removal voided
    // Each further round needs at least one newly voided signature, so there can be no more rounds
    // than statements, plus the last one that finds nothing.
    for (std::size_t round = 0; round <= statements.size(); ++round) {
        Membership membership;
        membership.members[root] = {*pinnedKey, true};
        std::vector<const Statement*> removals;
        for (const Statement& s : statements) {
            // The signer must be an administrator at this point of the replay, with the key that
            // signed. This is why the order matters: an approval made by B counts if B's promotion
            // sorts before it.
            if (s.kind == "found" || voided.contains(s.signature) || !membership.isAdmin(s.by, s.signerKey))
                continue;
            if (s.kind == "approve") {
                // Approving a member again with the same key changes nothing, so administrator
                // rights stay. Another key replaces the entry, and the device starts again as a
                // plain member.
                if (!membership.isMember(s.device, s.key))
                    membership.members[s.device] = {s.key, false};
            } else if (s.kind == "promote") {
                if (membership.isMember(s.device, s.key))
                    membership.members[s.device].admin = true;
            } else if (s.kind == "remove" && membership.isMember(s.device, s.key)) {
                // The removal must name the key the device holds now; one that names an earlier
                // key has no effect.
                membership.members.erase(s.device);
                removals.push_back(&s);
            }
        }
        // What a removed key signed up to its removal, unless the removal keeps it.
        bool more = false;
        for (const Statement* removal : removals) {
            for (const Statement& s : statements) {
                // Statements dated after the removal need no voiding, because the replay reaches
                // them when the signer is no longer a member. One of the same instant is voided.
                // The founding statement is exempt, as the chain starts from it.
                if (s.signerKey != removal->key || s.kind == "found" || &s == removal || s.at > removal->at ||
                    voided.contains(s.signature) ||
                    std::find(removal->keeps.begin(), removal->keeps.end(), s.signature) != removal->keeps.end())
                    continue;
                voided.insert(s.signature);
                more = true;
            }
        }
        if (!more)
            return membership;
    }
    return {};
}

// Gives the signatures in the form a removal's keeps list holds them.
std::vector<std::string> signedBy(const RecordMap& manifest, const std::string& key)
{
    std::vector<std::string> out;
    for (const Statement& s : statementsOf(manifest))
        if (s.signerKey == key)
            out.push_back(s.signature);
    return out;
}

void addStatement(RecordMap& manifest, const Statement& statement)
{
    auto list = manifest.find(kMembershipKey);
    if (list == manifest.end() || !list->is_array()) {
        manifest[kMembershipKey] = RecordMap::array();
        // Looked up again because the iterator from before does not point at the new array.
        list = manifest.find(kMembershipKey);
    }
    // The signature identifies a statement, so adding one twice leaves the list as it was. Nothing
    // is verified here; mergeStatements passes in statements that already were.
    for (const RecordMap& value : *list)
        if (value.is_object() && value.contains("signature") && value["signature"] == statement.signature)
            return;
    list->push_back(statement.toJson());
}

bool mergeStatements(RecordMap& manifest, const RecordMap& copy)
{
    bool added = false;
    for (const Statement& s : statementsOf(copy)) {
        // A missing, empty or malformed list counts as size 0, so the first statement added shows
        // as growth. The comparison tells a new statement from one the manifest already held.
        const std::size_t before = isSecured(manifest) ? manifest[kMembershipKey].size() : 0;
        addStatement(manifest, s);
        added = added || manifest[kMembershipKey].size() != before;
    }
    return added;
}

} // namespace brightwick::syncsign
