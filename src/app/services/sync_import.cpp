#include "services/sync_import.h"

#include <QFile>

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "core/storage/content_hash.h"
#include "services/sync_journal.h"
#include "services/sync_manifest.h"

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

// Whether the writer may be merged: always without a readable manifest, else when it is approved.
bool writerApproved(const QString& folder, const std::optional<std::string>& deviceId)
{
    const ManifestFile manifest = ManifestFile::read(folder);
    return manifest.state != ManifestFile::State::Read ||
           (deviceId && manifest::isApproved(manifest.manifest, *deviceId));
}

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
                             std::uint64_t rewinds)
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
        auto file = syncfolder::readFolderFile(path, &out.problem);
        if (!file)
            return passOver(std::move(out));
        out.merged.stamp = file->stamp;
        out.merged.rewinds = rewinds;
        if (!out.journal) {
            auto snapshot = syncfolder::scanSnapshot(file->bytes, &out.problem);
            if (!snapshot)
                return passOver(std::move(out));
            if (!writerApproved(folder, snapshot->deviceId))
                return passOver(std::move(out), "the writer is not an approved device");
            out.documents.push_back(std::move(snapshot->document));
            out.kind = ImportFile::Kind::documents;
            return out;
        }
        // A journal that only grew since its last merge is read from where that merge stopped.
        std::size_t from = 0;
        const std::string_view bytes = file->bytes->view();
        if (sameBase && before->journalBytes > 0 && bytes.size() >= before->journalBytes &&
            ContentHash::of(bytes.substr(0, before->journalBytes)) == before->journalHash)
            from = before->journalBytes;
        syncjournal::Journal journal = syncjournal::scanJournal(file->bytes, from);
        if (!writerApproved(folder, journal.header.deviceId))
            return passOver(std::move(out), "the writer is not an approved device");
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
