/*
 * Turns journal headers and entries into lines of JSON text, reads such lines back from a file's
 * bytes, and appends new ones on disk. The line break marks a line as finished: scanJournal stops
 * at a last line without one, and append cuts such a line off before it writes. Both ask
 * readHeader whether the first line is a header. The `complete` that scanJournal gives can be
 * passed back as `from`, so that a grown journal is read only from there on.
 */
#include "services/sync_journal.h"

#include <QFile>

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <filesystem>

#include "core/io/file_io.h"
#include "services/snapshot_merger.h"
#include "services/sync_folder.h"

namespace brightwick::syncjournal {

namespace {

using Json = nlohmann::ordered_json;

std::string dumpText(const Json& value)
{
    // The indent of -1 keeps the text on one line, and a line break inside a string is escaped,
    // which the line format depends on. Bytes that are not valid UTF-8 are replaced, where dump()
    // would otherwise throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The header of a first line, or none when it is not one.
std::optional<Header> readHeader(std::string_view line)
{
    const auto value = json::tryParseBounded(line, 2);
    if (!value || !value->is_object())
        return std::nullopt;
    const auto format = value->find("journal");
    const auto id = value->find("deviceId");
    const auto base = value->find("base");
    // A value of another type compares unequal to the format text, so "journal" needs no type
    // check; the other two do, because get<std::string>() throws on anything but text.
    if (format == value->end() || *format != kFormat || id == value->end() || !id->is_string() ||
        base == value->end() || !base->is_string())
        return std::nullopt;
    return Header{id->get<std::string>(), base->get<std::string>()};
}

// How many bytes to look at for a first line: a header is short.
constexpr std::size_t kHeaderRoom = 1024;

} // namespace

QString fileName(const QString& deviceId)
{
    return QString(syncfolder::kSnapshotPrefix + deviceId + kSuffix);
}

bool isOtherJournalName(const QString& name, const QString& ownName)
{
    return name.startsWith(syncfolder::kSnapshotPrefix) && name.endsWith(kSuffix) && name != ownName;
}

std::string headerLine(const Header& header)
{
    Json line = Json::object();
    line["journal"] = kFormat;
    line["version"] = kVersion;
    line["deviceId"] = header.deviceId;
    line["base"] = header.base;
    return dumpText(line) + '\n';
}

std::string entryLine(const Entry& entry)
{
    std::string out = "{\"publishedAt\":" + dumpText(Json(entry.publishedAt));
    for (const auto& [collection, texts] : entry.records) {
        if (texts.empty())
            continue;
        out += ',' + dumpText(Json(collection.toStdString())) + ":[";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0)
                out += ',';
            // The text goes in unparsed, so a raw line break in it would split the entry into two
            // lines for scanJournal.
            out += texts[i]; // compact JSON as stored: one line
        }
        out += ']';
    }
    if (!entry.deletions.empty()) {
        out += ",\"deletions\":[";
        for (std::size_t i = 0; i < entry.deletions.size(); ++i) {
            const DeletionRecord& d = entry.deletions[i];
            if (i > 0)
                out += ',';
            Json item = Json::object();
            item["collection"] = d.collection.toStdString();
            item["id"] = d.id.toStdString();
            item["deletedAt"] = d.deletedAt;
            out += dumpText(item);
        }
        out += ']';
    }
    return out + "}\n";
}

std::optional<Header> headerOf(std::string_view bytes)
{
    const std::size_t firstEnd = bytes.find('\n');
    return firstEnd == std::string_view::npos ? std::nullopt : readHeader(bytes.substr(0, firstEnd));
}

Journal scanJournal(std::shared_ptr<const json::PaddedBytes> bytes, std::size_t from,
                    const std::function<bool(std::string_view line)>& isSigned)
{
    const std::string_view text = bytes->view();
    const std::size_t firstEnd = text.find('\n');
    if (firstEnd == std::string_view::npos)
        throw json::JsonTextError("no journal header");
    const auto header = readHeader(text.substr(0, firstEnd));
    if (!header)
        throw json::JsonTextError("not a journal header");
    if (isSigned && !isSigned(text.substr(0, firstEnd)))
        throw UnsignedLineError("the journal's header is not signed");
    Journal journal;
    journal.header = *header;
    // A `from` of 0 is raised to the byte after the header: with the header's "\n" at offset 90,
    // reading starts at 91. A `from` of 500 is taken as it is, so it must be a place where a line
    // begins.
    std::size_t at = std::max(from, firstEnd + 1);
    journal.complete = std::min(at, text.size());
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            break; // a line still being written, or cut short: not read
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Moved on before the line is judged, so blank and unreadable lines count as read and a
        // later call from `complete` does not meet them again.
        journal.complete = at;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos)
            continue;
        // Checked before parsing: one line that fails ends the whole scan, while a line that
        // passes but cannot be parsed costs only itself.
        if (isSigned && !isSigned(line))
            throw UnsignedLineError("a line of the journal is not signed");
        try {
            journal.entries.push_back(
                json::scanDocument(bytes, SnapshotMerger::collectionNames(), json::kMaxDepth, line));
        } catch (const json::JsonTextError&) {
            ++journal.unreadable;
        }
    }
    return journal;
}

std::optional<std::size_t> append(const QString& path, const Header& expected, const std::string& line)
{
    const std::filesystem::path file = syncfolder::fsPath(path);
    io::FileHandle handle;
    if (const int error = io::tryOpenFile(handle, file, O_RDWR); error != 0) {
        if (error == ENOENT)
            return std::nullopt;
        throw io::FileIoError("Cannot open " + file.string() + ": " + std::strerror(error), file);
    }
    std::uint64_t size = io::fileSize(handle, file);
    // The header must be the one of the snapshot in the folder.
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeaderRoom)), '\0');
    head.resize(io::readAt(handle, head.data(), head.size(), 0, file));
    const std::size_t headEnd = head.find('\n');
    const auto header =
        headEnd == std::string::npos ? std::nullopt : readHeader(std::string_view(head).substr(0, headEnd));
    if (!header || header->deviceId != expected.deviceId || header->base != expected.base)
        return std::nullopt;
    // A last line without its "\n" was cut short: it goes before the next is appended.
    std::uint64_t end = size;
    char last = '\n';
    // `size - 1` cannot wrap below zero, because a header was just found and so the file holds at
    // least its "\n".
    io::readAt(handle, &last, 1, size - 1, file);
    if (last != '\n') {
        // Searches backwards in steps of 64 KiB for the last "\n" after the header. With a size of
        // 200000 and a headEnd of 99, the first step reads bytes 134464 to 199999, and a "\n" at
        // index 500 of it gives an end of 134965. When none is found, end stays at 100 and only
        // the header is kept.
        constexpr std::size_t kStep = 64 * 1024;
        std::string part;
        std::uint64_t probe = size;
        end = headEnd + 1;
        while (probe > headEnd + 1) {
            const std::uint64_t begin = std::max<std::uint64_t>(headEnd + 1, probe > kStep ? probe - kStep : 0);
            part.resize(static_cast<std::size_t>(probe - begin));
            io::readAt(handle, part.data(), part.size(), begin, file);
            if (const std::size_t newline = part.rfind('\n'); newline != std::string::npos) {
                end = begin + newline + 1;
                break;
            }
            probe = begin;
        }
        // Without the cut, a new line shorter than the torn tail would leave the rest of it
        // behind: with an end of 500 and a size of 900, a line of 120 bytes would be followed by
        // the old bytes 620 to 899.
        io::truncateFile(handle, end, file);
    }
    io::writeAt(handle, line, end, file);
    io::syncData(handle, file);
    return static_cast<std::size_t>(end + line.size());
}

std::optional<std::string> snapshotExportedAt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A text search in the first 4096 bytes spares parsing the whole snapshot; a key spaced
    // differently is not found.
    const QByteArray head = file.read(4096);
    // This program writes "exportedAt" among the first keys, as "  \"exportedAt\": \"<time>\"".
    static const QByteArray key = QByteArrayLiteral("\"exportedAt\": \"");
    const qsizetype at = head.indexOf(key);
    if (at < 0)
        return std::nullopt;
    const qsizetype begin = at + key.size();
    const qsizetype end = head.indexOf('"', begin);
    if (end < 0)
        return std::nullopt;
    return head.mid(begin, end - begin).toStdString();
}

} // namespace brightwick::syncjournal
