#pragma once
// Keeps the calendar file (views/calendar_file_views.h) that desktop calendars subscribe to: while the
// setting is on, the file "brightwick-jobs.ics" in the chosen folder is written whole, through the
// atomic-file helper, shortly after each change to the jobs, clients, properties or service catalog (a
// quiet period gathers a burst of changes into one write) and at each new day, when the window of days
// moves on. Start-up wires it once for the life of the process (follow(), and its DayWatch calls
// scheduleWrite()); the settings screen only reads and changes the settings.
//
//   CalendarFileWriter& file = container.calendarFileProvider();
//   file.follow();                      // once, at start-up
//   file.setFolder(path);               // writes the file at once when it is on
//   file.setEnabled(true);              // writes the file at once, or throws and stays off
//
// A write in the background never shows its failure to the user: it is kept (lastError()) for the
// settings card to say, and the next change tries again.

#include <QObject>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/time/date_time.h"

namespace brightwick {

class ClientListNotifier;
class JobListNotifier;
class PropertyListNotifier;
class QuietTimer;
class ServiceCatalogNotifier;
class StorageService;

class CalendarFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CalendarFileWriter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalendarFileWriter)

public:
    // Settings keys: "true"/"false", and the folder the file is kept in.
    static const QString kEnabledKey;   // "calendar_file_enabled"
    static const QString kDirectoryKey; // "calendar_file_directory"
    static const QString kFileName;     // "brightwick-jobs.ics"
    // The quiet period after a change before the file is written.
    static constexpr int kQuietMs = 1000;

    struct Lists {
        JobListNotifier& jobs;
        ClientListNotifier& clients;
        PropertyListNotifier& properties;
        ServiceCatalogNotifier& catalog;
    };

    // Without a timer, a QTimer of kQuietMs.
    CalendarFileWriter(StorageService& store, Lists lists, std::unique_ptr<QuietTimer> timer = nullptr,
                       QObject* parent = nullptr);
    ~CalendarFileWriter() override;

    // What "now" is (the window's today, DTSTAMP) and the local zone; without them the system's.
    void setClock(std::function<DateTime()> clock) { m_clock = std::move(clock); }
    void setTimeZone(const QTimeZone& zone) { m_zone = zone; }

    // ---- Settings
    bool isEnabled() const;
    std::optional<QString> folder() const;
    // The file's path in the folder; empty without a folder.
    QString filePath() const;
    // On: the file is written at once (when the lists are loaded; otherwise once they are); a failure
    // throws CalendarFileError and leaves the setting off. Off: the file is left as it is, no longer kept.
    void setEnabled(bool enabled);
    // Stores the folder; while the setting is on the file is written there at once, and a failure throws
    // CalendarFileError and keeps the folder that was set before.
    void setFolder(const QString& folder);

    // ---- Keeping the file
    // Writes again after each change of the lists. Once; later calls do nothing.
    void follow();
    // (Re)starts the quiet period, after which the file is written; nothing while the setting is off.
    void scheduleWrite();
    bool hasPendingWrite() const;
    QuietTimer& timer() const { return *m_timer; }
    // Writes the file now. Throws CalendarFileError (the reason in its text).
    void writeNow();
    // Why the last write failed; nothing once one succeeded.
    const std::optional<QString>& lastError() const { return m_lastError; }
    // The file text as it would be written now.
    std::string text() const;

Q_SIGNALS:
    // The file was written, or a write failed; lastError() and the settings changed with it.
    void stateChanged();

private:
    bool listsLoading() const;
    void writeTo(const QString& folder);
    void quietPeriodOver();

    StorageService& m_store;
    Lists m_lists;
    std::unique_ptr<QuietTimer> m_timer;
    std::function<DateTime()> m_clock;
    QTimeZone m_zone;
    std::optional<QString> m_lastError;
    bool m_following = false;
};

} // namespace brightwick
