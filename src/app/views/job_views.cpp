/*
 * Builds the strings, cleaner and job subsets and yes/no answers that job screens show, from
 * records passed in and with no state kept between calls. The filters walk their input once and so
 * preserve its order. Missing clients, properties and names become fixed fallback words instead of
 * errors. Work timing runs through the actual start and end times: canStartWork needs the start
 * unset, canFinishWork needs it set, and workedMinutes needs both.
 */
#include "views/job_views.h"

#include <QSet>

#include "core/time/date_format.h"
#include "core/time/money.h"
#include "views/record_names.h"

namespace brightwick {

std::vector<JobPtr> filterJobs(const std::vector<JobPtr>& jobs, std::optional<JobStatus> status)
{
    if (!status)
        return jobs;
    std::vector<JobPtr> out;
    for (const auto& job : jobs)
        if (job->status == *status)
            out.push_back(job);
    return out;
}

QString jobRowTitle(const Job& job, const Client* client)
{
    return clientNameOrUnknown(client) + QStringLiteral(" - ") + enumLabel(job.serviceType);
}

QString jobRowAddress(const Property* property)
{
    return property ? property->fullAddress() : QStringLiteral("No address");
}

QString jobScheduleText(const Job& job)
{
    return DateFormat::format(skeleton::yMMMd, job.scheduledDate) + QStringLiteral(" at ") + job.scheduledTime;
}

std::vector<CleanerPtr> activeCleaners(const std::vector<CleanerPtr>& cleaners)
{
    std::vector<CleanerPtr> out;
    for (const auto& cleaner : cleaners)
        if (cleaner->status == CleanerStatus::active)
            out.push_back(cleaner);
    return out;
}

bool canAssignFromList(const Job& job, bool anyActiveCleaner)
{
    // Tests the stored ids, not the cleaners they resolve to, so a job holding only a deleted
    // cleaner's id still counts as assigned although assignedCleaners returns nothing for it.
    return job.assignedCleanerIds.isEmpty() && job.status == JobStatus::scheduled && anyActiveCleaner;
}

QString cleanerMenuName(const Cleaner& cleaner)
{
    const QString name = cleaner.fullName();
    return name.isEmpty() ? QStringLiteral("Unnamed") : name;
}

std::vector<CleanerPtr> assignedCleaners(const Job& job, const std::vector<CleanerPtr>& cleaners)
{
    std::vector<CleanerPtr> out;
    for (const auto& cleaner : cleaners)
        if (job.assignedCleanerIds.contains(cleaner->id))
            out.push_back(cleaner);
    return out;
}

std::vector<CleanerPtr> availableCleaners(const Job& job, const std::vector<CleanerPtr>& cleaners)
{
    std::vector<CleanerPtr> out;
    // An inactive cleaner who is not on the job lands in neither this list nor assignedCleaners;
    // one already on it still shows there.
    for (const auto& cleaner : cleaners)
        if (cleaner->status == CleanerStatus::active && !job.assignedCleanerIds.contains(cleaner->id))
            out.push_back(cleaner);
    return out;
}

QString cleanerDetailName(const Cleaner& cleaner)
{
    const QString name = cleaner.fullName();
    return name.isEmpty() ? QStringLiteral("Unnamed Cleaner") : name;
}

QString cleanerInitial(const Cleaner& cleaner)
{
    const QString name = cleaner.fullName();
    if (name.isEmpty())
        return QStringLiteral("?");
    // One user-perceived character: a surrogate pair stays whole.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

QString statusBannerText(JobStatus status)
{
    return status == JobStatus::requiresFollowup ? QStringLiteral("Requires Follow-Up") : enumLabel(status);
}

QString hoursText(double hours)
{
    return formatReal(hours) + QLatin1Char('h');
}

bool canStartWork(const Job& job)
{
    // The status may already be inProgress here: the missing start time is what keeps the offer
    // open.
    return !job.actualStartTime && (job.status == JobStatus::scheduled || job.status == JobStatus::assigned ||
                                    job.status == JobStatus::inProgress);
}

bool canFinishWork(const Job& job)
{
    return job.actualStartTime && !job.actualEndTime;
}

std::optional<int> workedMinutes(const Job& job)
{
    if (!job.actualStartTime || !job.actualEndTime)
        return std::nullopt;
    const std::int64_t millis = job.actualEndTime->toMSecsSinceEpoch() - job.actualStartTime->toMSecsSinceEpoch();
    // Checked before rounding, because -20,000 ms plus the half minute would otherwise divide to 0
    // and pass as a valid duration.
    if (millis < 0)
        return std::nullopt;
    constexpr std::int64_t kMinute = 60'000;
    // Adding half a minute makes the truncating division round: 89,999 ms gives 1, 90,000 ms gives
    // 2.
    return static_cast<int>((millis + kMinute / 2) / kMinute);
}

QString durationText(int minutes)
{
    // Expects minutes of zero or more, as workedMinutes returns; 135 splits into 2 and 15, and the
    // minutes are padded to two digits.
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace brightwick
