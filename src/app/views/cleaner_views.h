#pragma once
// What the cleaners list, the cleaner detail page and the assign menus show of a cleaner, worked out
// without widgets: initials and names, open-job counts, the status filter, the delete question, the
// hourly-rate texts, the weekly availability slots (their texts, reading their times, the checks of an
// edited slot) and whether a cleaner can take a job at its day and time.

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "views/job_views.h"

namespace brightwick {

// ---- names and rows

// The avatar's letters: the first character of the first name and of the last name (an empty part adds
// nothing); "?" when the full name is empty.
QString cleanerInitials(const Cleaner& cleaner);
// The full name, or "Unnamed Cleaner".
QString cleanerTitle(const Cleaner& cleaner);

// A job that still needs its cleaners: neither completed nor cancelled (no-show and follow-up jobs count).
bool isOpenJob(const Job& job);
// The number of open jobs of each cleaner id, in one pass over the job list. An id listed twice on one job
// counts once.
QHash<QString, int> openJobCounts(const std::vector<JobPtr>& jobs);
// "1 active job", "3 active jobs"; empty for 0.
QString activeJobsText(int count);

// The cleaners of the list with exactly this status (all of them without one), in list order.
std::vector<CleanerPtr> filterCleaners(const std::vector<CleanerPtr>& cleaners, std::optional<CleanerStatus> status);

// "Remove Ada Lovelace?" ("this cleaner" when the name is empty).
QString cleanerDeleteMessage(const Cleaner& cleaner);

// ---- contact details and the editing form

// "$25.00".
QString hourlyRateText(double rate);
// The rate as the form shows it: "25.00", or empty when absent.
QString rateFieldText(const std::optional<double>& rate);
// The rate typed into a form: the trimmed text read as a real number; absent when empty, not a number,
// or not finite ("inf", "nan", "1e999": a stored record holds finite numbers only).
std::optional<double> parseRate(const QString& text);
// A trimmed text, absent when nothing is left.
std::optional<QString> optionalText(const QString& text);

// ---- the cleaner's jobs

struct CleanerJobs {
    std::vector<JobPtr> active;    // neither completed nor cancelled, earliest first
    std::vector<JobPtr> completed; // earliest first
};
// The jobs whose assigned cleaners include the id, by scheduled date (equal dates in list order).
CleanerJobs cleanerJobs(const std::vector<JobPtr>& jobs, const QString& cleanerId);
// The minutes a cleaner worked in the week now falls in and in the week before it (weeks start on Monday,
// local time): the worked time of each job that lists the cleaner and has a start and an end time
// (workedMinutes), counted in the week of its start. Every cleaner of a job counts its whole time.
struct WeekMinutes {
    int thisWeek = 0;
    int lastWeek = 0;
    friend bool operator==(const WeekMinutes&, const WeekMinutes&) = default;
};
WeekMinutes cleanerWeekMinutes(const std::vector<JobPtr>& jobs, const QString& cleanerId, const DateTime& now);
// "This week: 6h 30m · Last week: 12h 00m".
QString weekMinutesText(const WeekMinutes& minutes);
// How many completed jobs the detail page lists before "+ N more".
inline constexpr int kCompletedJobsShown = 5;
// "+ 3 more"; empty when nothing is left out.
QString moreJobsText(int completedCount);

// ---- weekly availability

// "Mon" ... "Sun" for 1 to 7; "?" for any other number.
QString dayName(int dayOfWeek);
// "09:00 - 17:00": the times as stored.
QString slotTimesText(const CleanerAvailability& slot);
// "Mon 09:00 - 17:00".
QString slotText(const CleanerAvailability& slot);
// Minutes after midnight of a time of day "HH:mm" (one or two hour digits, optional ":ss" which is
// ignored); nothing when it does not read or is outside 00:00 to 23:59. "24:00" reads as 1440, the end of
// the day.
std::optional<int> minutesOfDay(const QString& text);
// "09:05".
QString timeText(int minutes);

// Why an edited slot cannot be kept, or nothing when it can: a day outside 1 to 7, a time that does not
// read, an end not after the start, or a slot of the same day whose times overlap it (touching ends do not
// overlap). `others` are the cleaner's other slots (the edited slot's earlier version left out).
std::optional<QString> slotProblem(const CleanerAvailability& slot, const std::vector<CleanerAvailability>& others);

// ---- assigning with availability in view

// A job's time: its day (days since 1970, by the date fields in the zone the value carries), its weekday
// (1 = Monday) and its window in minutes from that day's midnight ("22:00-25:00" ends at 1500). The window
// comes from the job's time slot ("09:00-11:00"); a slot with only a start ("10:00") lasts the job's
// estimated hours. A slot that does not read gives no window.
struct JobTime {
    std::int64_t day = 0;
    int dayOfWeek = 1;
    int start = 0;
    int end = 0;
};
std::optional<JobTime> jobTime(const Job& job);

// Whether a cleaner's weekly slots let them take a job at this time. Each day the window touches is
// checked on its own: a slot marked not available that overlaps the window's part of the day rules it out;
// a cleaner who keeps working hours (any available slot) is available only where the available slots of
// that day together cover that part, so a day without such slots is a day off; a cleaner with no available
// slot at all (none, or only times off) is available outside their times off. Slots whose times do not
// read are passed over.
bool isAvailableAt(const Cleaner& cleaner, const JobTime& time);

// What the assign menu says of one cleaner for one job.
struct CleanerFit {
    bool unavailable = false; // the slots do not cover the job's time
    QString busyWindow{};     // "09:00-11:00": the earliest open job of the cleaner that overlaps it
    bool marked() const { return unavailable || !busyWindow.isEmpty(); }
};

// The fit of every cleaner for one job: the job's time is worked out once and the other open jobs that
// share a day with it are gathered in one pass over the job list, so a menu of 500 cleaners over 50,000
// jobs costs one pass. A job whose time does not read marks nobody.
class AssignAdvisor final {
public:
    AssignAdvisor(const Job& job, const std::vector<JobPtr>& jobs);
    CleanerFit fitOf(const Cleaner& cleaner) const;

private:
    struct Busy {
        std::int64_t start = 0; // minutes since 1970-01-01 00:00, for the order
        QString window;
    };
    std::optional<JobTime> m_time;
    QHash<QString, std::vector<Busy>> m_busy; // by cleaner id, earliest first
};

// The assign menu's entry: the name, then " — unavailable", " — busy 09:00-11:00" or both
// (" — unavailable, busy 09:00-11:00").
QString assignEntryText(const QString& name, const CleanerFit& fit);

} // namespace brightwick
