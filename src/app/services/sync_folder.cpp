#include "services/sync_folder.h"

#include <QDir>
#include <QFile>

#include <filesystem>

#include "core/io/atomic_file.h"
#include "core/json/bounded_parser.h"
#include "core/json/indented_writer.h"
#include "services/deletions.h"
#include "services/snapshot_merger.h"

namespace brightwick::syncfolder {

namespace {

void setProblem(std::string* problem, std::string text)
{
    if (problem)
        *problem = std::move(text);
}

// Appends a stored record's text at a depth of the snapshot. Texts the indenter refuses are decoded (a
// text that is not a JSON object fails here, as reading the collection would) and written by nlohmann.
void appendRecord(std::string& out, std::string_view text, int depth)
{
    const std::size_t mark = out.size();
    if (json::appendIndentedObject(out, text, depth))
        return;
    out.resize(mark);
    const std::string pretty = json::dumpIndented(StorageService::decode(text));
    std::string indent(1 + static_cast<std::size_t>(depth) * 2, ' ');
    indent.front() = '\n';
    for (const char c : pretty) {
        if (c == '\n')
            out += indent;
        else
            out += c;
    }
}

} // namespace

bool isOtherSnapshotName(const QString& name, const QString& ownName)
{
    return name.endsWith(kJsonSuffix) && name.startsWith(kSnapshotPrefix) && name != ownName &&
           name != QString(kSnapshotPrefix + kChangelogName) && name != QString(kSnapshotPrefix + kManifestName);
}

std::optional<RecordMap> readJsonFile(const QString& path, std::string* problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setProblem(problem, "cannot be read: " + file.errorString().toStdString());
        return std::nullopt;
    }
    const qint64 size = file.size();
    if (size > kMaxFileBytes) {
        setProblem(problem, "larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return std::nullopt;
    }
    // The size read up front bounds the read: a file that grows meanwhile is cut and fails to parse.
    const QByteArray bytes = file.read(size);
    if (file.error() != QFileDevice::NoError) {
        setProblem(problem, "cannot be read: " + file.errorString().toStdString());
        return std::nullopt;
    }
    try {
        return json::parseBounded(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const json::JsonTextError& e) {
        setProblem(problem, e.what());
        return std::nullopt;
    }
}

void writeFile(const QString& folder, const QString& name, const std::string& bytes)
{
    const QString path = folder + "/" + name;
    if (!QDir().mkpath(folder))
        throw SyncError("Cannot create the sync folder " + folder.toStdString());
    try {
        io::writeFileAtomically(std::filesystem::path(QFile::encodeName(path).toStdString()), bytes);
    } catch (const io::FileIoError& e) {
        throw SyncError("Cannot write " + path.toStdString() + ": " + e.what());
    }
}

std::optional<ParsedSnapshot> readSnapshotFile(const QString& path, std::string* problem)
{
    std::optional<RecordMap> document = readJsonFile(path, problem);
    if (!document)
        return std::nullopt;
    if (!document->is_object()) {
        setProblem(problem, "not a JSON object");
        return std::nullopt;
    }
    ParsedSnapshot snapshot;
    const auto writer = document->find("deviceId");
    if (writer != document->end()) {
        if (!writer->is_string()) {
            setProblem(problem, "\"deviceId\" is not text");
            return std::nullopt;
        }
        snapshot.deviceId = writer->get<std::string>();
    }
    snapshot.document = std::move(*document);
    return snapshot;
}

std::string buildSnapshotText(const StorageService& store, const RecordMap& header)
{
    const QStringList& collections = SnapshotMerger::collections();
    // Indenting adds about half again to compact record text; reserve once instead of growing by copies.
    std::size_t compact = 0;
    for (const QString& collection : collections)
        store.forEachText(collection, [&](std::string_view, std::string_view text) { compact += text.size(); });
    std::string out;
    out.reserve(compact + compact / 2 + 4096);
    out += '{';
    bool first = true;
    const auto key = [&](const std::string& name) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += RecordMap(name).dump();
        out += ": ";
    };
    for (const auto& [name, value] : header.items()) {
        key(name);
        const std::size_t mark = out.size();
        if (!json::appendIndentedObject(out, value.dump(), 1)) {
            out.resize(mark);
            out += value.dump(-1, ' ', false, RecordMap::error_handler_t::replace);
        }
    }
    for (const QString& collection : collections) {
        key(collection.toStdString());
        out += '[';
        bool any = false;
        store.forEachText(collection, [&](std::string_view, std::string_view text) {
            out += any ? ",\n    " : "\n    ";
            any = true;
            appendRecord(out, text, 2);
        });
        out += any ? "\n  ]" : "]";
    }
    // The deletions after the collections: peers that do not know the key pass it over.
    if (store.deletionCount() > 0) {
        key(deletions::kSnapshotKey);
        out += '[';
        bool any = false;
        store.forEachDeletion([&](const DeletionRecord& deletion) {
            out += any ? ",\n    {\n      \"collection\": " : "\n    {\n      \"collection\": ";
            any = true;
            out += RecordMap(deletion.collection.toStdString()).dump();
            out += ",\n      \"id\": ";
            out += RecordMap(deletion.id.toStdString()).dump(-1, ' ', false, RecordMap::error_handler_t::replace);
            out += ",\n      \"deletedAt\": ";
            out += RecordMap(deletion.deletedAt).dump(-1, ' ', false, RecordMap::error_handler_t::replace);
            out += "\n    }";
        });
        out += any ? "\n  ]" : "]";
    }
    out += "\n}";
    return out;
}

} // namespace brightwick::syncfolder
