#include "services/sync_import.h"

#include <QFile>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <future>
#include <system_error>

#include "core/storage/content_hash.h"
#include "services/sync_journal.h"
#include "services/sync_manifest.h"
#include "services/sync_signing.h"

namespace brightwick {

namespace {

ImportFile passOver(ImportFile&& file, std::string problem = {})
{
    file.kind = ImportFile::Kind::passedOver;
    file.documents.clear();
    if (!problem.empty())
        file.problem = std::move(problem);
    return std::move(file);
}

// Who may write into the folder, as its manifest says. A group that signs its membership (or one this
// device pinned a founding key of: a manifest that lost its statements, or was lost, opens nothing)
// needs every file signed by an approved device's key; otherwise the writer must be listed among the
// approved devices, and without a readable manifest every writer is taken.
struct WriterTrust {
    bool signaturesNeeded = false;
    syncsign::Membership membership;
    ManifestFile manifest;

    static WriterTrust of(const QString& folder, const std::optional<std::string>& pinnedKey)
    {
        WriterTrust trust;
        trust.manifest = ManifestFile::read(folder);
        const bool read = trust.manifest.state == ManifestFile::State::Read;
        trust.signaturesNeeded = pinnedKey || (read && syncsign::isSecured(trust.manifest.manifest));
        if (trust.signaturesNeeded && read)
            trust.membership = syncsign::trustedMembership(trust.manifest.manifest, pinnedKey);
        return trust;
    }
    // Without signatures: whether the writer is approved.
    bool listed(const std::optional<std::string>& deviceId) const
    {
        return manifest.state != ManifestFile::State::Read ||
               (deviceId && manifest::isApproved(manifest.manifest, *deviceId));
    }
    // With signatures: the writer's key, when it is an approved device.
    std::optional<std::string> keyOf(const std::optional<std::string>& deviceId) const
    {
        return deviceId ? membership.keyOf(*deviceId) : std::nullopt;
    }
};

constexpr const char* kNotApproved = "the writer is not an approved device";

} // namespace

std::vector<QString> importNames(const QString& folder, const QString& ownSnapshot, const QString& ownJournal)
{
    std::vector<QString> names = syncfolder::listFiles(folder);
    std::erase_if(names, [&](const QString& name) {
        return !syncfolder::isOtherSnapshotName(name, ownSnapshot) &&
               !syncjournal::isOtherJournalName(name, ownJournal);
    });
    return names;
}

ImportFile prepareImportFile(const QString& folder, const QString& name, const MergedFile* before,
                             std::uint64_t rewinds, const std::optional<std::string>& pinnedKey)
{
    ImportFile out;
    out.name = name;
    out.journal = name.endsWith(syncjournal::kSuffix);
    // Whatever fails here (an unreadable or malformed file, a manifest of the wrong shape, even running
    // out of memory) passes this file over, and the import goes on with the next.
    try {
        const QString path = folder + "/" + name;
        const bool sameBase = before && before->rewinds == rewinds;
        if (sameBase) {
            // The same size and time as when merged: the hash, read through a small buffer, decides.
            struct stat info {};
            if (::stat(QFile::encodeName(path).constData(), &info) == 0 && info.st_size == before->stamp.size &&
                static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec ==
                    before->stamp.modifiedNs) {
                if (const auto stamp = syncfolder::stampOf(path); stamp && *stamp == before->stamp) {
                    out.kind = ImportFile::Kind::unchanged;
                    out.merged = *before;
                    return out;
                }
            }
        }
        auto file = syncfolder::readFolderFile(path, &out.problem, false);
        if (!file)
            return passOver(std::move(out));
        out.merged.stamp = file->stamp;
        out.merged.rewinds = rewinds;
        const WriterTrust trust = WriterTrust::of(folder, pinnedKey);
        const std::string_view bytes = file->bytes->view();
        if (!out.journal) {
            // The stamp's hash and the signed part's digest each on a thread of its own while the snapshot
            // is scanned (the futures' ends wait for them on every way out).
            const auto sealed = trust.signaturesNeeded ? syncsign::sealedSnapshot(bytes) : std::nullopt;
            std::future<std::optional<crypto::Digest>> digestOfBody;
            if (sealed)
                digestOfBody = std::async(std::launch::async, [body = sealed->body] {
                    return std::optional<crypto::Digest>(crypto::Sha256::of(body));
                });
            std::future<std::uint64_t> hashOfFile =
                std::async(std::launch::async, [bytes] { return ContentHash::of(bytes); });
            auto snapshot = syncfolder::scanSnapshot(file->bytes, &out.problem);
            out.merged.stamp.hash = hashOfFile.get();
            const std::optional<crypto::Digest> digest = sealed ? digestOfBody.get() : std::nullopt;
            if (!snapshot)
                return passOver(std::move(out));
            if (trust.signaturesNeeded) {
                const auto key = trust.keyOf(snapshot->deviceId);
                if (!key || !sealed || !digest || !syncsign::verifySnapshotDigest(*digest, sealed->signature, *key))
                    return passOver(std::move(out), syncsign::kNotSigned);
            } else if (!trust.listed(snapshot->deviceId)) {
                return passOver(std::move(out), kNotApproved);
            }
            out.documents.push_back(std::move(snapshot->document));
            out.kind = ImportFile::Kind::documents;
            return out;
        }
        out.merged.stamp.hash = ContentHash::of(bytes);
        // A journal that only grew since its last merge is read from where that merge stopped.
        std::size_t from = 0;
        if (sameBase && before->journalBytes > 0 && bytes.size() >= before->journalBytes &&
            ContentHash::of(bytes.substr(0, before->journalBytes)) == before->journalHash)
            from = before->journalBytes;
        std::function<bool(std::string_view)> isSigned;
        if (trust.signaturesNeeded) {
            const auto header = syncjournal::headerOf(bytes);
            const auto key = trust.keyOf(header ? std::optional<std::string>(header->deviceId) : std::nullopt);
            if (!key)
                return passOver(std::move(out), syncsign::kNotSigned);
            isSigned = [key = *key](std::string_view line) { return syncsign::verifyLine(line, key); };
        }
        syncjournal::Journal journal;
        try {
            journal = syncjournal::scanJournal(file->bytes, from, isSigned);
        } catch (const syncjournal::UnsignedLineError&) {
            return passOver(std::move(out), syncsign::kNotSigned);
        }
        if (!trust.signaturesNeeded && !trust.listed(journal.header.deviceId))
            return passOver(std::move(out), kNotApproved);
        out.merged.journalBytes = journal.complete;
        out.merged.journalHash = ContentHash::of(bytes.substr(0, journal.complete));
        out.documents = std::move(journal.entries);
        out.kind = ImportFile::Kind::documents;
        return out;
    } catch (const std::exception& e) {
        return passOver(std::move(out), e.what());
    }
}

} // namespace brightwick
