#include "views/cleaner_views.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "core/time/money.h"
#include "views/calendar_views.h"
#include "views/property_views.h"

namespace brightwick {

namespace {

constexpr int kMinutesPerDay = 24 * 60;
constexpr qint64 kEpochJulianDay = 2'440'588; // 1970-01-01
// Windows longer than this are cut to it (a job's estimated hours are bounded the same way).
constexpr int kMaxWindowMinutes = 10'000 * 60;

// The first character of a text: a surrogate pair stays whole.
QString firstCharacter(const QString& text)
{
    if (text.isEmpty())
        return {};
    return text.left(text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1);
}

// "H:mm" or "HH:mm" (hours up to three digits, so a window's end may pass 24:00), optional ":ss"; -1 when
// it does not read.
int clockMinutes(QStringView text, int maxHour)
{
    text = text.trimmed();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 1 || colon > 3)
        return -1;
    const QStringView hours = text.left(colon);
    QStringView rest = text.mid(colon + 1);
    if (rest.size() == 5 && rest.at(2) == QLatin1Char(':'))
        rest = rest.left(2); // seconds are not part of a slot
    if (rest.size() != 2)
        return -1;
    int hour = 0;
    for (const QChar c : hours) {
        if (!c.isDigit() || c.unicode() > 127)
            return -1;
        hour = hour * 10 + (c.unicode() - '0');
    }
    int minute = 0;
    for (const QChar c : rest) {
        if (!c.isDigit() || c.unicode() > 127)
            return -1;
        minute = minute * 10 + (c.unicode() - '0');
    }
    if (minute > 59 || hour > maxHour)
        return -1;
    return hour * 60 + minute;
}

struct Window {
    int start = -1;
    int end = -1;
};

// A job's time slot: "09:00-11:00", or "10:00" alone (end unknown: -1).
Window slotWindow(const QString& slot)
{
    const qsizetype dash = slot.indexOf(QLatin1Char('-'));
    const QStringView text(slot);
    if (dash < 0)
        return {clockMinutes(text, 23), -1};
    const int start = clockMinutes(text.left(dash), 23);
    const int end = clockMinutes(text.mid(dash + 1), 999);
    return {start, end};
}

// A slot's start and end in minutes, or nothing when either does not read or the end is not after it.
std::optional<Window> slotMinutes(const CleanerAvailability& slot)
{
    const std::optional<int> start = minutesOfDay(slot.startTime);
    const std::optional<int> end = minutesOfDay(slot.endTime);
    if (!start || !end || *end <= *start || *start >= kMinutesPerDay)
        return std::nullopt;
    return Window{*start, *end};
}

// Whether the slots of one weekday let the cleaner take [from, to) on that day.
// Whether [from, to) of one weekday is free: no not-available slot of the day overlaps it and, when the
// cleaner keeps working hours (`hasHours`: any readable available slot on any day), the day's available
// slots together cover it. A day without working hours is then a day off.
bool dayAvailable(const std::vector<CleanerAvailability>& slots, int dayOfWeek, int from, int to, bool hasHours)
{
    std::vector<Window> open;
    for (const CleanerAvailability& slot : slots) {
        if (slot.dayOfWeek != dayOfWeek)
            continue;
        const std::optional<Window> w = slotMinutes(slot);
        if (!w)
            continue;
        if (!slot.available) {
            if (w->start < to && from < w->end)
                return false;
            continue;
        }
        open.push_back(*w);
    }
    if (!hasHours)
        return true;
    std::sort(open.begin(), open.end(), [](const Window& a, const Window& b) { return a.start < b.start; });
    int covered = from; // [from, covered) is covered so far
    for (const Window& w : open) {
        if (w.start > covered)
            break;
        covered = std::max(covered, w.end);
        if (covered >= to)
            return true;
    }
    return covered >= to;
}

int weekdayOfDay(std::int64_t day)
{
    return QDate::fromJulianDay(day + kEpochJulianDay).dayOfWeek();
}

} // namespace

// ---- names and rows

QString cleanerInitials(const Cleaner& cleaner)
{
    if (cleaner.fullName().isEmpty())
        return QStringLiteral("?");
    return firstCharacter(cleaner.firstName) + firstCharacter(cleaner.lastName);
}

QString cleanerTitle(const Cleaner& cleaner)
{
    return cleanerDetailName(cleaner);
}

bool isOpenJob(const Job& job)
{
    return job.status != JobStatus::completed && job.status != JobStatus::cancelled;
}

QHash<QString, int> openJobCounts(const std::vector<JobPtr>& jobs)
{
    // Counted under views of the jobs' own id texts with a plain FNV-1a hash: QHash hashes a QString with
    // a keyed hash that costs far more than the lookup, once per job (docs/PERFORMANCE.md). The few keys
    // become a QHash at the end.
    struct ViewHash {
        std::size_t operator()(QStringView text) const noexcept
        {
            std::uint64_t hash = 14695981039346656037ull;
            for (const QChar c : text) {
                hash ^= c.unicode();
                hash *= 1099511628211ull;
            }
            return static_cast<std::size_t>(hash);
        }
    };
    std::unordered_map<QStringView, int, ViewHash> counting;
    for (const JobPtr& job : jobs) {
        const QStringList& ids = job->assignedCleanerIds;
        if (ids.isEmpty() || !isOpenJob(*job))
            continue;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            // An id listed twice counts once (a list of one or two: no set needed).
            bool seen = false;
            for (qsizetype k = 0; k < i && !seen; ++k)
                seen = ids.at(k) == ids.at(i);
            if (!seen)
                ++counting[QStringView(ids.at(i))];
        }
    }
    QHash<QString, int> counts;
    counts.reserve(static_cast<qsizetype>(counting.size()));
    for (const auto& [id, count] : counting)
        counts.insert(id.toString(), count);
    return counts;
}

QString activeJobsText(int count)
{
    if (count <= 0)
        return {};
    return QString::number(count) + (count == 1 ? QStringLiteral(" active job") : QStringLiteral(" active jobs"));
}

std::vector<CleanerPtr> filterCleaners(const std::vector<CleanerPtr>& cleaners, std::optional<CleanerStatus> status)
{
    if (!status)
        return cleaners;
    std::vector<CleanerPtr> out;
    for (const CleanerPtr& cleaner : cleaners)
        if (cleaner->status == *status)
            out.push_back(cleaner);
    return out;
}

QString cleanerDeleteMessage(const Cleaner& cleaner)
{
    const QString name = cleaner.fullName();
    return QStringLiteral("Remove ") + (name.isEmpty() ? QStringLiteral("this cleaner") : name) + QStringLiteral("?");
}

// ---- contact details and the editing form

QString hourlyRateText(double rate)
{
    return formatMoney(rate);
}

QString rateFieldText(const std::optional<double>& rate)
{
    return rate ? QString::number(*rate, 'f', 2) : QString();
}

std::optional<double> parseRate(const QString& text)
{
    return parseRealNumber(text);
}

std::optional<QString> optionalText(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// ---- the cleaner's jobs

CleanerJobs cleanerJobs(const std::vector<JobPtr>& jobs, const QString& cleanerId)
{
    CleanerJobs out;
    for (const JobPtr& job : jobs) {
        if (!job->assignedCleanerIds.contains(cleanerId))
            continue;
        if (job->status == JobStatus::completed)
            out.completed.push_back(job);
        else if (job->status != JobStatus::cancelled)
            out.active.push_back(job);
    }
    const auto byDate = [](const JobPtr& a, const JobPtr& b) { return a->scheduledDate < b->scheduledDate; };
    std::stable_sort(out.active.begin(), out.active.end(), byDate);
    std::stable_sort(out.completed.begin(), out.completed.end(), byDate);
    return out;
}

WeekMinutes cleanerWeekMinutes(const std::vector<JobPtr>& jobs, const QString& cleanerId, const DateTime& now)
{
    const DateTime today = now.toLocal().dateOnly();
    const DateTime thisWeek = today.addDays(1 - today.date().dayOfWeek());
    const DateTime lastWeek = thisWeek.addDays(-7);
    const DateTime nextWeek = thisWeek.addDays(7);
    WeekMinutes out;
    for (const JobPtr& job : jobs) {
        if (!job->actualStartTime || !job->assignedCleanerIds.contains(cleanerId))
            continue;
        const std::optional<int> minutes = workedMinutes(*job);
        if (!minutes)
            continue;
        const DateTime& start = *job->actualStartTime;
        if (start >= thisWeek && start < nextWeek)
            out.thisWeek += *minutes;
        else if (start >= lastWeek && start < thisWeek)
            out.lastWeek += *minutes;
    }
    return out;
}

QString weekMinutesText(const WeekMinutes& minutes)
{
    return QStringLiteral("This week: ") + durationText(minutes.thisWeek) + QStringLiteral(" \u00b7 Last week: ") +
           durationText(minutes.lastWeek);
}

QString moreJobsText(int completedCount)
{
    if (completedCount <= kCompletedJobsShown)
        return {};
    return QStringLiteral("+ ") + QString::number(completedCount - kCompletedJobsShown) + QStringLiteral(" more");
}

// ---- weekly availability

QString dayName(int dayOfWeek)
{
    static const char* const kNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return QStringLiteral("?");
    return QString::fromLatin1(kNames[dayOfWeek - 1]);
}

QString slotTimesText(const CleanerAvailability& slot)
{
    return slot.startTime + QStringLiteral(" - ") + slot.endTime;
}

QString slotText(const CleanerAvailability& slot)
{
    return dayName(slot.dayOfWeek) + QLatin1Char(' ') + slotTimesText(slot);
}

std::optional<int> minutesOfDay(const QString& text)
{
    const int minutes = clockMinutes(QStringView(text), 24);
    if (minutes < 0 || minutes > kMinutesPerDay)
        return std::nullopt;
    return minutes;
}

QString timeText(int minutes)
{
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<QString> slotProblem(const CleanerAvailability& slot, const std::vector<CleanerAvailability>& others)
{
    if (slot.dayOfWeek < 1 || slot.dayOfWeek > 7)
        return QStringLiteral("Choose a day of the week.");
    const std::optional<int> start = minutesOfDay(slot.startTime);
    const std::optional<int> end = minutesOfDay(slot.endTime);
    if (!start || !end || *start >= kMinutesPerDay)
        return QStringLiteral("Enter the start and end as times of day, such as 09:00.");
    if (*end <= *start)
        return QStringLiteral("The end time must be after the start time.");
    for (const CleanerAvailability& other : others) {
        if (other.dayOfWeek != slot.dayOfWeek)
            continue;
        const std::optional<int> otherStart = minutesOfDay(other.startTime);
        const std::optional<int> otherEnd = minutesOfDay(other.endTime);
        if (!otherStart || !otherEnd)
            continue;
        if (*start < *otherEnd && *otherStart < *end)
            return QStringLiteral("This slot overlaps ") + slotText(other) + QStringLiteral(".");
    }
    return std::nullopt;
}

// ---- assigning with availability in view

std::optional<JobTime> jobTime(const Job& job)
{
    Window window = slotWindow(job.scheduledTime);
    if (window.start < 0)
        return std::nullopt;
    if (window.end < 0)
        window.end = window.start + durationMinutes(job.estimatedHours);
    if (window.end <= window.start)
        return std::nullopt;
    JobTime time;
    time.day = dayNumberOf(job.scheduledDate);
    time.dayOfWeek = weekdayOfDay(time.day);
    time.start = window.start;
    time.end = std::min(window.end, window.start + kMaxWindowMinutes);
    return time;
}

bool isAvailableAt(const Cleaner& cleaner, const JobTime& time)
{
    if (cleaner.availability.empty())
        return true;
    const bool hasHours =
        std::any_of(cleaner.availability.begin(), cleaner.availability.end(),
                    [](const CleanerAvailability& slot) { return slot.available && slotMinutes(slot); });
    // Each day the window touches, from its own midnight. A window that passes its eighth day has covered
    // every weekday whole by then, so later days ask nothing new.
    for (int dayStart = 0; dayStart < time.end && dayStart <= 7 * kMinutesPerDay; dayStart += kMinutesPerDay) {
        const int from = std::max(time.start, dayStart);
        const int to = std::min(time.end, dayStart + kMinutesPerDay);
        if (from >= to)
            continue;
        const int weekday = (time.dayOfWeek - 1 + dayStart / kMinutesPerDay) % 7 + 1;
        if (!dayAvailable(cleaner.availability, weekday, from - dayStart, to - dayStart, hasHours))
            return false;
    }
    return true;
}

AssignAdvisor::AssignAdvisor(const Job& job, const std::vector<JobPtr>& jobs) : m_time(jobTime(job))
{
    if (!m_time)
        return;
    const std::int64_t start = m_time->day * kMinutesPerDay + m_time->start;
    const std::int64_t end = m_time->day * kMinutesPerDay + m_time->end;
    const std::int64_t lastDay = m_time->day + (m_time->end - 1) / kMinutesPerDay;
    for (const JobPtr& other : jobs) {
        if (other->assignedCleanerIds.isEmpty() || other->id == job.id || !isOpenJob(*other))
            continue;
        // Only jobs from the day before (a window past midnight) to the job's last day can overlap it.
        const std::int64_t day = dayNumberOf(other->scheduledDate);
        if (day < m_time->day - 1 || day > lastDay)
            continue;
        const std::optional<JobTime> t = jobTime(*other);
        if (!t)
            continue;
        const std::int64_t otherStart = t->day * kMinutesPerDay + t->start;
        const std::int64_t otherEnd = t->day * kMinutesPerDay + t->end;
        if (!(otherStart < end && start < otherEnd))
            continue;
        QSet<QString> seen;
        for (const QString& id : other->assignedCleanerIds) {
            if (seen.contains(id))
                continue;
            seen.insert(id);
            m_busy[id].push_back({otherStart, timeText(t->start) + QLatin1Char('-') + timeText(t->end)});
        }
    }
    for (auto& list : m_busy)
        std::stable_sort(list.begin(), list.end(), [](const Busy& a, const Busy& b) { return a.start < b.start; });
}

CleanerFit AssignAdvisor::fitOf(const Cleaner& cleaner) const
{
    CleanerFit fit;
    if (!m_time)
        return fit;
    fit.unavailable = !isAvailableAt(cleaner, *m_time);
    const auto found = m_busy.constFind(cleaner.id);
    if (found != m_busy.cend() && !found->empty())
        fit.busyWindow = found->front().window;
    return fit;
}

QString assignEntryText(const QString& name, const CleanerFit& fit)
{
    QStringList notes;
    if (fit.unavailable)
        notes << QStringLiteral("unavailable");
    if (!fit.busyWindow.isEmpty())
        notes << QStringLiteral("busy ") + fit.busyWindow;
    if (notes.isEmpty())
        return name;
    return name + QStringLiteral(" \u2014 ") + notes.join(QStringLiteral(", "));
}

} // namespace brightwick
