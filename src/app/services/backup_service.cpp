/*
 * Writes the store's records and settings as JSON backups into a folder, proves each one by
 * reading it back, lists them and thins out the old ones. A backup starts with snapshot, which
 * reads the store; write then needs only that snapshot and a folder, and goes from text to file,
 * read-back, check file and rotation in that order. File names carry the kind, time and sequence,
 * and both the rotation and the daily check go by names alone. Collections are matched by index
 * throughout, in the order of ExportService::collections(). AutoBackup runs write on a worker
 * thread, one run at a time, and reports the outcome by signal.
 */
#include "services/backup_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "core/io/atomic_file.h"
#include "core/json/bounded_parser.h"
#include "core/json/indented_writer.h"
#include "services/export_service.h"
#include "services/sync_folder.h"

namespace brightwick {

namespace {

// Both prefixes are spelled out again in the pattern of parseName, and their common start in the
// file filter of backupFiles. A change to one has to be made in all of them, or existing backups
// drop out of the list and the rotation.
const QString kDailyPrefix = QStringLiteral("Brightwick-daily-");
const QString kBeforeChangePrefix = QStringLiteral("Brightwick-before-change-");
// 65,536 bytes. A larger check file is treated as if there were none.
constexpr qint64 kMaxCheckFileBytes = 64 * 1024;

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The digest is lower-case hex text, the form the check file stores and inspect compares with.
QByteArray sha256(std::string_view bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex();
}

// The backup text, as ExportService writes it: the seven collections in key order, then the settings,
// "exportedAt" and "appVersion", indented by two spaces as dump(2) writes the parsed document.
std::string backupText(const BackupSnapshot& snapshot)
{
    const QStringList& names = ExportService::collections();
    std::size_t compact = 0;
    for (const auto& view : snapshot.collections)
        for (const auto& item : view.items)
            compact += item.text.size();
    // An estimate that leaves room for the indentation: 1,000,000 bytes of records reserve
    // 1,504,096. A wrong guess costs a reallocation, not correctness.
    std::string out;
    out.reserve(compact + compact / 2 + 4096);
    out += '{';
    for (std::size_t c = 0; c < snapshot.collections.size(); ++c) {
        const QString& collection = names[static_cast<qsizetype>(c)];
        out += c == 0 ? "\n  " : ",\n  ";
        out += RecordMap(collection.toStdString()).dump();
        out += ": [";
        // Pointers are sorted instead of the items, so the snapshot stays untouched and no record
        // text is copied. Ordering by id makes the output independent of the order in which the
        // view holds its records.
        std::vector<const StorageService::TextsView::Item*> items;
        items.reserve(snapshot.collections[c].items.size());
        for (const auto& item : snapshot.collections[c].items)
            items.push_back(&item);
        std::sort(items.begin(), items.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
        for (const auto* item : items) {
            out += item == items.front() ? "\n    " : ",\n    ";
            try {
                syncfolder::appendRecord(out, item->text, 2);
            } catch (const RecordDecodeError& e) {
                // One record that cannot be decoded fails the whole backup and is named in the
                // error, instead of being left out of it silently.
                throw BackupWriteError(collection.toStdString() + " record " + std::string(item->id) + ": " + e.what());
            }
        }
        out += items.empty() ? "]" : "\n  ]";
    }
    RecordMap tail = RecordMap::object();
    RecordMap settings = RecordMap::object();
    for (auto it = snapshot.settings.cbegin(); it != snapshot.settings.cend(); ++it)
        settings[it.key().toStdString()] = it.value().toStdString();
    tail["settings"] = std::move(settings);
    tail["exportedAt"] = snapshot.at.toLocal().toIsoString();
    tail["appVersion"] = ExportService::kAppVersion;
    const std::string rest = json::dumpIndented(tail); // "{\n  \"settings\": ...\n}"
    out += ',';
    // Skips the opening brace of the tail, since the document is already open: the comma just
    // added is followed by the line of "settings", and the tail's own closing brace ends the whole
    // document.
    out.append(rest, 1);
    return out;
}

// Counts the records of each collection of a backup text while parsing it, without building it: an
// object whose collections are lists of objects, nested at most json::kMaxDepth deep.
class CountingReader final : public nlohmann::json_sax<RecordMap> {
public:
    // The depth decides what an event means: 0 is outside the document, 1 directly in the root
    // object, 2 directly in the value of a root key, 3 in a record of a collection. A handler that
    // returns false stops the parser, so the first problem found is the one reported.
    BackupRecordCounts counts{};
    std::string problem;

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool string(string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }
    bool start_object(std::size_t) override
    {
        if (m_depth == 0)
            m_sawObject = true;
        // At depth 1 with a collection's key just read, the value has to be a list, so an object
        // is refused here and a scalar in scalar().
        if (m_depth == 1 && m_collection >= 0)
            return fail(ExportService::collections()[m_collection].toStdString() + ": not a list");
        // Only objects directly in a collection's list count as records. Objects nested inside a
        // record start at depth 3 or more and add nothing.
        if (m_depth == 2 && m_collection >= 0)
            ++counts[static_cast<std::size_t>(m_collection)];
        return push();
    }
    bool end_object() override { return pop(); }
    bool start_array(std::size_t) override
    {
        if (m_depth == 0)
            return fail("the backup is not a JSON object");
        if (m_depth == 2 && m_collection >= 0)
            return fail(ExportService::collections()[m_collection].toStdString() + ": an element is not an object");
        return push();
    }
    bool end_array() override { return pop(); }
    bool key(string_t& name) override
    {
        // Keys of the root object alone choose the collection. Other root keys, such as
        // "settings", give -1, which turns off both the counting and the shape checks until the
        // next root key.
        if (m_depth == 1)
            m_collection = static_cast<int>(ExportService::collections().indexOf(QString::fromStdString(name)));
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override
    {
        // Keeps a reason that was recorded earlier, so a general parser message cannot replace a
        // more exact one.
        if (problem.empty())
            problem = "not valid JSON at byte " + std::to_string(position) + ": " + e.what();
        return false;
    }
    bool whole() const { return problem.empty() && m_sawObject; }

private:
    bool scalar()
    {
        if (m_depth == 0)
            return fail("the backup is not a JSON object");
        if (m_depth == 1 && m_collection >= 0)
            return fail(ExportService::collections()[m_collection].toStdString() + ": not a list");
        if (m_depth == 2 && m_collection >= 0)
            return fail(ExportService::collections()[m_collection].toStdString() + ": an element is not an object");
        return true;
    }
    bool push()
    {
        // Counted before the test, so exactly json::kMaxDepth open levels pass and the next one is
        // refused.
        if (++m_depth > json::kMaxDepth)
            return fail("nested deeper than " + std::to_string(json::kMaxDepth) + " levels");
        return true;
    }
    bool pop()
    {
        --m_depth;
        return true;
    }
    bool fail(std::string text)
    {
        problem = std::move(text);
        return false;
    }

    int m_depth = 0;
    int m_collection = -1;
    bool m_sawObject = false;
};

// Reads a backup text as a backup: its record counts, or the problem.
std::optional<BackupRecordCounts> countRecords(std::string_view text, std::string& problem)
{
    CountingReader reader;
    const bool parsed = RecordMap::sax_parse(text.begin(), text.end(), &reader);
    if (!parsed || !reader.whole()) {
        problem = reader.problem.empty() ? std::string("the backup is not a JSON object") : reader.problem;
        return std::nullopt;
    }
    return reader.counts;
}

// The size is tested before anything is read, so a file over the limit is never loaded; one of
// exactly the limit still is. An empty file gives empty bytes, not nothing.
std::optional<QByteArray> readWhole(const QString& path, qint64 limit, QString& problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot be read: ") + file.errorString();
        return std::nullopt;
    }
    if (file.size() > limit) {
        problem = QStringLiteral("larger than ") + QString::number(limit) + QStringLiteral(" bytes");
        return std::nullopt;
    }
    QByteArray bytes = file.read(file.size());
    if (file.error() != QFileDevice::NoError) {
        problem = QStringLiteral("cannot be read: ") + file.errorString();
        return std::nullopt;
    }
    return bytes;
}

// readCheckFile looks for these same keys, and needs a count for every collection. A key renamed
// on one side only would make it ignore the check files already on disk.
RecordMap checkDocument(const QByteArray& hash, qint64 size, const BackupRecordCounts& counts)
{
    RecordMap check = RecordMap::object();
    check["sha256"] = hash.toStdString();
    check["size"] = size;
    RecordMap byCollection = RecordMap::object();
    for (std::size_t c = 0; c < kBackupCollections; ++c)
        byCollection[ExportService::collections()[static_cast<qsizetype>(c)].toStdString()] = counts[c];
    check["counts"] = std::move(byCollection);
    return check;
}

struct StoredCheck {
    QByteArray sha256;
    qint64 size = 0;
    BackupRecordCounts counts{};
};

// Gives nothing for a check file that is absent, too large, not JSON, or lacking a key or holding
// a wrong type. inspect does not call the backup damaged for that, but falls back to parsing it.
std::optional<StoredCheck> readCheckFile(const QString& path)
{
    QString problem;
    const auto bytes = readWhole(path, kMaxCheckFileBytes, problem);
    if (!bytes)
        return std::nullopt;
    const auto document = json::tryParseBounded(std::string_view(bytes->constData(), bytes->size()));
    // The try covers at() and get(), which throw on a missing key or a value of the wrong type, so
    // the fields need no tests one by one.
    try {
        if (!document || !document->is_object())
            return std::nullopt;
        StoredCheck check;
        check.sha256 = QByteArray::fromStdString(document->at("sha256").get<std::string>());
        check.size = document->at("size").get<qint64>();
        const RecordMap& counts = document->at("counts");
        for (std::size_t c = 0; c < kBackupCollections; ++c)
            check.counts[c] =
                counts.at(ExportService::collections()[static_cast<qsizetype>(c)].toStdString()).get<qint64>();
        return check;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// Checks one backup: against its check file when it has one (size and SHA-256), else by reading it.
BackupInfo inspect(const QString& folder, const QString& name, const BackupName& parsed)
{
    BackupInfo info;
    info.fileName = name;
    info.path = QDir(folder).filePath(name);
    info.kind = parsed.kind;
    info.time = parsed.time;
    info.size = QFileInfo(info.path).size();
    // Fills in the reason and returns a copy of what is known so far. A damaged backup is
    // therefore still listed with its name, time and size, but with all counts at zero.
    const auto damaged = [&](const QString& why) {
        info.damaged = true;
        info.problem = why;
        return info;
    };
    if (const auto check = readCheckFile(QDir(folder).filePath(BackupService::checkFileName(name)))) {
        // Hashed as it is read, without holding the whole file.
        QFile file(info.path);
        if (!file.open(QIODevice::ReadOnly))
            return damaged(QStringLiteral("cannot be read: ") + file.errorString());
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The size is compared first, so a file that was cut short or has grown is rejected
        // without being hashed.
        if (check->size != file.size() || !hash.addData(&file) || check->sha256 != hash.result().toHex())
            return damaged(QStringLiteral("its contents changed after it was written"));
        // The counts come from the check file: with the hash equal, the contents are those counted
        // when the backup was written, and no parsing is needed.
        info.counts = check->counts;
        return info;
    }
    QString problem;
    const auto bytes = readWhole(info.path, BackupService::kMaxBackupBytes, problem);
    if (!bytes)
        return damaged(problem);
    const std::string_view text(bytes->constData(), static_cast<std::size_t>(bytes->size()));
    std::string why;
    const auto counts = countRecords(text, why);
    if (!counts)
        return damaged(QString::fromStdString(why));
    info.counts = *counts;
    return info;
}

struct NamedFile {
    QString file;
    BackupName name;
};

std::vector<NamedFile> backupFiles(const QString& folder)
{
    std::vector<NamedFile> files;
    const QDir dir(folder);
    if (!dir.exists())
        return files;
    // The filter is only a first sieve. A file whose name parseName refuses is invisible to the
    // list, the daily check and the rotation, so it is never deleted by rotate.
    for (const QString& file : dir.entryList({QStringLiteral("Brightwick-*.json")}, QDir::Files)) {
        if (const auto name = BackupService::parseName(file))
            files.push_back({file, *name});
    }
    return files;
}

// Newest first: by time, then by the sequence of one second.
bool newerFirst(const BackupName& a, const BackupName& b)
{
    if (a.time != b.time)
        return a.time > b.time;
    return a.sequence > b.sequence;
}

} // namespace

qint64 BackupInfo::records() const
{
    qint64 sum = 0;
    for (const qint64 count : counts)
        sum += count;
    return sum;
}

BackupService::BackupService(StorageService& store, Clock clock) : m_store(store), m_clock(std::move(clock)) {}

QString BackupService::folder() const
{
    return QDir(m_store.directory()).filePath(folderName());
}

// An injected clock takes the place of the system time when there is one. The result is local
// time, because the day that dailyDue compares and the stamp in a file name are both local.
DateTime BackupService::now() const
{
    return (m_clock ? m_clock() : DateTime::now()).toLocal();
}

// Adds one view per collection in the order of ExportService::collections(); backupText and the
// count comparison in write depend on that order.
BackupSnapshot BackupService::snapshot() const
{
    BackupSnapshot snapshot;
    snapshot.at = now();
    // Reserved first: a TextsView is copied, not moved, when a vector grows (a deque's move may throw),
    // and a copy's views would point into the texts of the one that went.
    snapshot.collections.reserve(static_cast<std::size_t>(ExportService::collections().size()));
    for (const QString& collection : ExportService::collections())
        snapshot.collections.push_back(m_store.textsView(collection));
    snapshot.settings = m_store.getAllSettings();
    return snapshot;
}

// Decided by names only, without opening a file: a daily backup dated today is enough, and backups
// before a change do not count. A missing folder means that one is due.
bool BackupService::dailyDue() const
{
    const QDate today = now().date();
    for (const NamedFile& file : backupFiles(folder())) {
        if (file.name.kind == BackupKind::daily && file.name.time.date() == today)
            return false;
    }
    return true;
}

// Runs the whole backup on the caller's thread and lets the exceptions of write through.
QString BackupService::backupNow(BackupKind kind, const AfterWrite& afterWrite) const
{
    return write(snapshot(), folder(), kind, afterWrite).path;
}

// Returns only once the backup has been read back and its check file written. Every failure is
// thrown, and once the file exists, a failed comparison or check file removes it again, so that no
// unproven backup stays in the list.
BackupInfo BackupService::write(const BackupSnapshot& snapshot, const QString& folder, BackupKind kind,
                                const AfterWrite& afterWrite)
{
    if (!QDir().mkpath(folder))
        throw BackupWriteError("Cannot create the folder " + folder.toStdString());
    std::string text = backupText(snapshot);
    // Taken from the text in memory, before it is written, so that the read-back is compared with
    // what was meant to be on disk.
    const QByteArray hash = sha256(text);
    const std::size_t written = text.size();

    // A second backup of the same second takes the next number after every one of that second, so that it
    // is the newest even when the rotation has removed the first ones.
    BackupName name{kind, snapshot.at.toLocal(), 1};
    for (const NamedFile& file : backupFiles(folder)) {
        if (file.name.kind == kind && file.name.time == name.time)
            name.sequence = std::max(name.sequence, file.name.sequence + 1);
    }
    QString path = QDir(folder).filePath(fileName(name));
    // A path that already exists is not written over; the sequence moves on until a name is free.
    while (QFileInfo::exists(path)) {
        ++name.sequence;
        path = QDir(folder).filePath(fileName(name));
    }
    try {
        io::writeFileAtomically(fsPath(path), text);
    } catch (const io::FileIoError& e) {
        throw BackupWriteError("Cannot write " + path.toStdString() + ": " + e.what());
    }
    std::string().swap(text); // only its size and hash are compared: the read-back is not held twice
    // Called between writing and reading back, so a change it makes to the file is caught by the
    // comparison below.
    if (afterWrite)
        afterWrite(path);

    // Read back: the same bytes, and a backup with as many records as the snapshot holds.
    const auto reject = [&](const std::string& why) {
        QFile::remove(path);
        return BackupWriteError("The backup " + path.toStdString() + " did not read back (" + why + ")");
    };
    QString readProblem;
    const auto back = readWhole(path, kMaxBackupBytes, readProblem);
    if (!back)
        throw reject(readProblem.toStdString());
    const std::string_view backText(back->constData(), static_cast<std::size_t>(back->size()));
    if (back->size() != static_cast<qsizetype>(written) || sha256(backText) != hash)
        throw reject("its bytes differ from those written");
    std::string problem;
    const auto counts = countRecords(backText, problem);
    if (!counts)
        throw reject(problem);
    for (std::size_t c = 0; c < kBackupCollections && c < snapshot.collections.size(); ++c) {
        // Equal bytes only prove that the disk kept the text; this proves that the text holds as
        // many records in each collection as the snapshot did.
        if ((*counts)[c] != static_cast<qint64>(snapshot.collections[c].items.size()))
            throw reject(ExportService::collections()[static_cast<qsizetype>(c)].toStdString() +
                         ": the record count differs");
    }

    const QString checkPath = QDir(folder).filePath(checkFileName(QFileInfo(path).fileName()));
    try {
        io::writeFileAtomically(fsPath(checkPath), json::dumpIndented(checkDocument(hash, back->size(), *counts)));
    } catch (const io::FileIoError& e) {
        // Without its check file the backup is withdrawn too, so a caller that gets an exception
        // does not find a new backup in the list.
        QFile::remove(path);
        throw BackupWriteError("Cannot write " + checkPath.toStdString() + ": " + e.what());
    }
    // Comes last, so that a backup that failed on the way has not cost an older one its place.
    rotate(folder, QFileInfo(path).fileName());

    BackupInfo info;
    info.path = path;
    info.fileName = QFileInfo(path).fileName();
    info.kind = kind;
    info.time = name.time;
    info.size = back->size();
    info.counts = *counts;
    return info;
}

// Inspects every backup, which means reading each file to its end; the time this takes grows with
// the total size of the folder.
std::vector<BackupInfo> BackupService::list(const QString& folder)
{
    std::vector<NamedFile> files = backupFiles(folder);
    std::sort(files.begin(), files.end(),
              [](const NamedFile& a, const NamedFile& b) { return newerFirst(a.name, b.name); });
    std::vector<BackupInfo> infos;
    infos.reserve(files.size());
    for (const NamedFile& file : files)
        infos.push_back(inspect(folder, file.file, file.name));
    return infos;
}

// Decides by kind, time and sequence without touching a file. The answer is in the order of
// `names`, while the walk goes from newest to oldest, so the newest backup of a day or week is the
// one that stands for it.
std::vector<bool> BackupService::keptByRotation(const std::vector<BackupName>& names)
{
    std::vector<std::size_t> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return newerFirst(names[a], names[b]); });
    std::vector<bool> kept(names.size(), false);
    QSet<QDate> days;
    QSet<int> weeks;
    int beforeChange = 0;
    for (const std::size_t i : order) {
        const BackupName& name = names[i];
        // Backups before a change have a quota of their own and take no day or week from the daily
        // ones.
        if (name.kind == BackupKind::beforeChange) {
            kept[i] = beforeChange++ < kBeforeChangeKept;
            continue;
        }
        const QDate day = name.time.date();
        // A day counts only when it has a backup, so gaps between backups do not use up the quota.
        // Older backups of a day already taken are passed over.
        if (!days.contains(day) && days.size() < kDailyKept) {
            days.insert(day);
            kept[i] = true;
        }
        int weekYear = 0;
        const int week = day.weekNumber(&weekYear);
        // The week comes with the ISO year it belongs to, which can differ from the calendar year:
        // 29 December 2025 is in week 1 of 2026 and gives 202601, the same key as 1 January 2026.
        // One backup can fill a day and a week at once.
        const int weekKey = weekYear * 100 + week;
        if (!weeks.contains(weekKey) && weeks.size() < kWeeklyKept) {
            weeks.insert(weekKey);
            kept[i] = true;
        }
    }
    return kept;
}

// `keep` names a file that stays whatever the rules say. It matters when the clock has been set
// back: the backup just written then sorts behind older ones and could be dropped at once.
std::vector<QString> BackupService::rotate(const QString& folder, const QString& keep)
{
    const std::vector<NamedFile> files = backupFiles(folder);
    std::vector<BackupName> names;
    names.reserve(files.size());
    for (const NamedFile& file : files)
        names.push_back(file.name);
    const std::vector<bool> kept = keptByRotation(names);
    std::vector<QString> removed;
    QDir dir(folder);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (kept[i] || files[i].file == keep)
            continue;
        // The check file goes only after its backup is gone. A backup that cannot be deleted keeps
        // its check file, is not reported as removed and is tried again at the next rotation.
        if (dir.remove(files[i].file)) {
            dir.remove(checkFileName(files[i].file));
            removed.push_back(files[i].file);
        }
    }
    return removed;
}

// parseName has to be able to read back what this builds. The first backup of a second has no
// number and later ones do: the second daily one of 14:05:07 on 9 March 2025 is
// "Brightwick-daily-2025-03-09T14-05-07-2.json".
QString BackupService::fileName(const BackupName& name)
{
    const DateTime local = name.time.toLocal();
    QString stamp = QString::asprintf("%04d-%02d-%02dT%02d-%02d-%02d", local.year(), local.month(), local.day(),
                                      local.hour(), local.minute(), local.second());
    if (name.sequence > 1)
        stamp += QStringLiteral("-") + QString::number(name.sequence);
    return (name.kind == BackupKind::daily ? kDailyPrefix : kBeforeChangePrefix) + stamp + QStringLiteral(".json");
}

std::optional<BackupName> BackupService::parseName(const QString& fileName)
{
    // One per call: the list and the daily backup read names on threads of their own.
    const QRegularExpression pattern(QStringLiteral("^Brightwick-(daily|before-change)-(\\d{4})-(\\d{2})-(\\d{2}"
                                                    ")T(\\d{2})-(\\d{2})-(\\d{2})(?:-(\\d{1,6}))?\\.json$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    // Captures 2 to 7 are year, month, day, hour, minute and second; 1 is the kind and 8 the
    // optional sequence.
    int fields[6];
    for (int i = 0; i < 6; ++i)
        fields[i] = match.captured(i + 2).toInt();
    // The pattern checks only the number of digits, so "2025-13-40" gets this far and must be
    // refused before a time is made of it.
    if (!DateTime::isValidCivil(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]))
        return std::nullopt;
    BackupName name;
    name.kind = match.captured(1) == QStringLiteral("daily") ? BackupKind::daily : BackupKind::beforeChange;
    name.time = DateTime::fromLocal(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
    name.sequence = match.captured(8).isEmpty() ? 1 : match.captured(8).toInt();
    // "-0" and "-1" are refused, since the first backup of a second is written without a number.
    if (name.sequence < 2 && !match.captured(8).isEmpty())
        return std::nullopt;
    return name;
}

// ---------------------------------------------------------------------------------------------------------
// The daily backup on a worker

struct AutoBackup::Result {
    std::mutex mutex;
    QString path;
    QString problem;
};

AutoBackup::AutoBackup(BackupService& service, QObject* parent) : QObject(parent), m_service(service) {}

// Blocks until a running backup is done, since a QThread must not be destroyed while it runs. The
// outcome is not collected, so no signal is sent for that run.
AutoBackup::~AutoBackup()
{
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

// Returns true only when a worker was started. False means that a run has not been collected yet,
// that no backup is due, or that the snapshot failed, and only the last of these emits failed().
bool AutoBackup::runDailyIfDue()
{
    if (m_worker || !m_service.dailyDue())
        return false;
    auto result = std::make_shared<Result>();
    std::shared_ptr<BackupSnapshot> snapshot;
    try {
        // Taken on the calling thread, so the worker never touches the store. The pointer lets the
        // lambda be copied or moved without copying the views inside the snapshot.
        snapshot = std::make_shared<BackupSnapshot>(m_service.snapshot());
    } catch (const std::exception& e) {
        Q_EMIT failed(QString::fromStdString(e.what()));
        return false;
    }
    const QString folder = m_service.folder();
    QThread* worker = QThread::create([result, snapshot, folder, afterWrite = m_afterWrite] {
        QString path;
        QString problem;
        try {
            path = BackupService::write(*snapshot, folder, BackupKind::daily, afterWrite).path;
        } catch (const std::exception& e) {
            problem = QString::fromStdString(e.what());
        }
        const std::lock_guard lock(result->mutex);
        result->path = path;
        result->problem = problem;
    });
    worker->setObjectName(QStringLiteral("dailyBackup"));
    m_worker = worker;
    m_result = result;
    const quint64 run = ++m_runs;
    // The signal comes from the worker thread and is queued, so it can arrive after waitForIdle
    // has collected the run. If run 2 has started by then, the late signal of run 1 finds m_runs
    // at 2 and leaves the new worker alone.
    connect(worker, &QThread::finished, this, [this, run] {
        if (run == m_runs)
            collect();
    });
    worker->start(QThread::LowPriority);
    return true;
}

// Collects directly instead of waiting for the queued signal, so finished() or failed() has been
// emitted by the time this returns, even without an event loop.
void AutoBackup::waitForIdle()
{
    if (m_worker) {
        m_worker->wait();
        collect();
    }
}

void AutoBackup::collect()
{
    // A run may already have been collected by waitForIdle when its queued signal arrives; there
    // is nothing left to report then.
    if (!m_worker)
        return;
    QString path;
    QString problem;
    {
        const std::lock_guard lock(m_result->mutex);
        path = m_result->path;
        problem = m_result->problem;
    }
    m_worker->deleteLater();
    // The run is cleared before either signal goes out, so a slot that calls runDailyIfDue again
    // is not turned away by the run it is being told about.
    m_worker = nullptr;
    m_result.reset();
    if (problem.isEmpty())
        Q_EMIT finished(path);
    else
        Q_EMIT failed(problem);
}

} // namespace brightwick
