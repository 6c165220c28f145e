#pragma once
// What the jobs list and the job detail page show of a job, worked out without widgets: the listed jobs
// for a status filter, the row texts, which cleaners can be assigned, and the detail page's texts.

#include <QString>

#include <optional>
#include <vector>

#include "models/models.h"
#include "services/record_cache.h"

namespace brightwick {

using JobPtr = RecordPtr<Job>;
using ClientPtr = RecordPtr<Client>;
using PropertyPtr = RecordPtr<Property>;
using CleanerPtr = RecordPtr<Cleaner>;

// The jobs in list order; with a filter, only those with exactly that status.
std::vector<JobPtr> filterJobs(const std::vector<JobPtr>& jobs, std::optional<JobStatus> status);

// Texts of a job row: "<client full name or Unknown> - <service label>", the property's address or
// "No address".
QString jobRowTitle(const Job& job, const Client* client);
QString jobRowAddress(const Property* property);

// When a job is, on the jobs list, the dashboard and a client's page: "<yMMMd date> at <time slot as
// stored>" ("Jan 5, 2025 at 09:00-11:00").
QString jobScheduleText(const Job& job);

// Cleaners with status active, in list order.
std::vector<CleanerPtr> activeCleaners(const std::vector<CleanerPtr>& cleaners);
// Whether the jobs list offers its assign button: no cleaner yet, still scheduled, and someone active.
bool canAssignFromList(const Job& job, bool anyActiveCleaner);
// A cleaner in the list's assign menu: the full name, or "Unnamed".
QString cleanerMenuName(const Cleaner& cleaner);

// The cleaners of the list whose id the job holds, in list order (ids of deleted cleaners are skipped).
std::vector<CleanerPtr> assignedCleaners(const Job& job, const std::vector<CleanerPtr>& cleaners);
// Active cleaners not yet on the job, in list order.
std::vector<CleanerPtr> availableCleaners(const Job& job, const std::vector<CleanerPtr>& cleaners);
// A cleaner on the detail page: the full name, or "Unnamed Cleaner"; the avatar letter, or "?".
QString cleanerDetailName(const Cleaner& cleaner);
QString cleanerInitial(const Cleaner& cleaner);

// The status banner's word: the status label, except "Requires Follow-Up" for a follow-up.
QString statusBannerText(JobStatus status);
// "2.0h", "2.5h".
QString hoursText(double hours);

// ---- time on the job

// "Start" is offered while the job has no start time and is scheduled, assigned or in progress.
bool canStartWork(const Job& job);
// "Finish" is offered once the job has started and while it has no end time.
bool canFinishWork(const Job& job);
// The minutes from the start to the end, rounded to the nearest minute; nothing without both times or when
// the end lies before the start.
std::optional<int> workedMinutes(const Job& job);
// "2h 15m", "0h 05m", "12h 00m".
QString durationText(int minutes);

} // namespace brightwick
