/*
 * Turns list changes into one rewrite of the calendar file. A change restarts the quiet timer; its
 * timeout goes through quietPeriodOver() and writeNow() to writeTo(), which builds the text from
 * the lists' current state and replaces the file. The settings calls reach writeTo() directly, so
 * their errors go to the caller, while a background failure stays in m_lastError. The on/off flag
 * and the folder are read from the store at each use, not cached here.
 */
#include "providers/calendar_file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/io/atomic_file.h"
#include "core/storage/storage_service.h"
#include "platform/folder_watcher.h"
#include "providers/list_notifiers.h"
#include "views/calendar_file_views.h"

namespace brightwick {

const QString CalendarFileWriter::kEnabledKey = QStringLiteral("calendar_file_enabled");
const QString CalendarFileWriter::kDirectoryKey = QStringLiteral("calendar_file_directory");
const QString CalendarFileWriter::kFileName = QStringLiteral("brightwick-jobs.ics");

CalendarFileWriter::CalendarFileWriter(StorageService& store, Lists lists, std::unique_ptr<QuietTimer> timer,
                                       QObject* parent)
    : QObject(parent), m_store(store), m_lists(lists),
      m_timer(timer ? std::move(timer) : makeSystemQuietTimer(kQuietMs))
{
    connect(m_timer.get(), &QuietTimer::timeout, this, &CalendarFileWriter::quietPeriodOver);
}

CalendarFileWriter::~CalendarFileWriter() = default;

bool CalendarFileWriter::isEnabled() const
{
    return m_store.getSetting(kEnabledKey) == QStringLiteral("true");
}

std::optional<QString> CalendarFileWriter::folder() const
{
    // An empty stored value counts as no folder, so callers need only test the optional.
    std::optional<QString> folder = m_store.getSetting(kDirectoryKey);
    if (folder && folder->isEmpty())
        return std::nullopt;
    return folder;
}

QString CalendarFileWriter::filePath() const
{
    const std::optional<QString> dir = folder();
    return dir ? QDir(*dir).filePath(kFileName) : QString();
}

void CalendarFileWriter::setEnabled(bool enabled)
{
    if (!enabled) {
        // Drops a write still waiting from an earlier change.
        m_timer->stop();
        m_store.setSetting(kEnabledKey, QStringLiteral("false"));
        m_lastError.reset();
        Q_EMIT stateChanged();
        return;
    }
    const std::optional<QString> dir = folder();
    if (!dir)
        throw CalendarFileError("Choose a folder for the calendar file first");
    if (listsLoading()) {
        // Stored before scheduleWrite(), which does nothing while the setting reads as off.
        m_store.setSetting(kEnabledKey, QStringLiteral("true"));
        scheduleWrite(); // the load's announcement writes it too
        return;
    }
    // Written before the setting is stored: if this throws, the stored value stays as it was.
    writeTo(*dir);
    m_store.setSetting(kEnabledKey, QStringLiteral("true"));
    Q_EMIT stateChanged();
}

void CalendarFileWriter::setFolder(const QString& folder)
{
    // The new folder is tried first, so a failed write leaves the old one stored.
    if (isEnabled() && !listsLoading())
        writeTo(folder);
    m_store.setSetting(kDirectoryKey, folder);
    Q_EMIT stateChanged();
}

void CalendarFileWriter::follow()
{
    // A second round of connects would run scheduleWrite() twice for each change.
    if (m_following)
        return;
    m_following = true;
    for (ListNotifier* list :
         std::initializer_list<ListNotifier*>{&m_lists.jobs, &m_lists.clients, &m_lists.properties, &m_lists.catalog})
        connect(list, &ListNotifier::changed, this, &CalendarFileWriter::scheduleWrite);
}

void CalendarFileWriter::scheduleWrite()
{
    if (isEnabled() && folder())
        m_timer->start();
}

bool CalendarFileWriter::hasPendingWrite() const
{
    return m_timer->isActive();
}

void CalendarFileWriter::quietPeriodOver()
{
    // A list still loading at start-up would write a calendar without its jobs; its load announces the
    // list, which brings the write back.
    if (!isEnabled() || listsLoading())
        return;
    // The exception must end here, since this runs as a slot called from the event loop.
    try {
        writeNow();
    } catch (const CalendarFileError&) {
        // kept in lastError() for the settings card; the next change tries again
    }
}

void CalendarFileWriter::writeNow()
{
    const std::optional<QString> dir = folder();
    if (!dir)
        throw CalendarFileError("No folder is set for the calendar file");
    try {
        writeTo(*dir);
    } catch (const CalendarFileError& e) {
        m_lastError = QString::fromStdString(e.what());
        Q_EMIT stateChanged();
        // Passed on after being recorded, so a direct caller sees the failure as well.
        throw;
    }
    Q_EMIT stateChanged();
}

bool CalendarFileWriter::listsLoading() const
{
    return m_lists.jobs.isLoading() || m_lists.clients.isLoading() || m_lists.properties.isLoading() ||
           m_lists.catalog.isLoading();
}

std::string CalendarFileWriter::text() const
{
    const DateTime now = m_clock ? m_clock() : DateTime::now();
    // A default-constructed QTimeZone is invalid, which is how an unset m_zone is recognised.
    QTimeZone zone = m_zone.isValid() ? m_zone : QTimeZone::systemTimeZone();
    if (!zone.isValid()) // no zone database entry: the offset of now, without changes
        zone = QTimeZone(static_cast<int>(localUtcOffsetAt(now.toMSecsSinceEpoch() / 1000)));
    return calendarFileText({
        .jobs = m_lists.jobs.state(),
        .clients = m_lists.clients.state(),
        .properties = m_lists.properties.state(),
        .catalog = m_lists.catalog.state(),
        .today = now.toLocal().date(),
        .stamp = QDateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch(), QTimeZone::utc()),
        .zone = zone,
    });
}

void CalendarFileWriter::writeTo(const QString& folder)
{
    // The folder is the user's: it is not made here, so a folder on a volume that went away is said
    // rather than made afresh on the disk beneath it.
    if (!QFileInfo(folder).isDir())
        throw CalendarFileError("The folder " + folder.toStdString() + " does not exist");
    const QString path = QDir(folder).filePath(kFileName);
    try {
        // The text is complete before the helper is called.
        io::writeFileAtomically(std::filesystem::path(QFile::encodeName(path).toStdString()), text());
    } catch (const io::FileIoError& e) {
        throw CalendarFileError(e.what());
    }
    // Reached only after a successful write, so an earlier error survives a failed one.
    m_lastError.reset();
}

} // namespace brightwick
