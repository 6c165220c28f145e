// A job's page while the work is on: started, its checklist partly ticked, "Finish" offered (one picture,
// in the first theme, as job-checklist.png). The job is put back as it was afterwards.
#include <QScrollArea>

#include "app.h"
#include "providers/providers.h"
#include "shots.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/navigator.h"
#include "views/checklist_views.h"

namespace brightwick {
namespace {

void checklistShots(ShotContext& shot)
{
    if (shot.theme != QLatin1String("solarpunk-dark"))
        return;
    ProviderContainer& container = shot.container;
    // An open job of the demo data not yet worked on: the first assigned one, else the first scheduled.
    const auto first = [&](JobStatus status) -> JobPtr {
        for (const JobPtr& job : container.jobListProvider().state())
            if (job->status == status && !job->actualStartTime)
                return job;
        return nullptr;
    };
    JobPtr found = first(JobStatus::assigned);
    if (!found)
        found = first(JobStatus::scheduled);
    if (!found)
        return;
    const Job original = *found;
    Job working = original;
    working.status = JobStatus::inProgress;
    working.actualStartTime = DateTime::now().addSecs(-(75 * 60));
    working.actualEndTime.reset();
    working.completedAt.reset();
    working.checklist = checklistFromTemplate(
        {QStringLiteral("Kitchen counters and sink"), QStringLiteral("Bathrooms: tub, toilet, mirrors"),
         QStringLiteral("Dust shelves and baseboards"), QStringLiteral("Vacuum and mop floors"),
         QStringLiteral("Empty the bins")});
    for (std::size_t i = 0; i < 3; ++i)
        working.checklist[i].completed = true;
    container.jobServiceProvider().update(working);
    container.jobListProvider().refresh();

    shot.window.resize(700, 1000);
    JobDetailScreen::open(container, *shot.app.navigator(), working.id);
    if (auto* page = shot.window.findChild<JobDetailScreen*>()) {
        // The details with "Finish" at the top, the checklist below them.
        if (QWidget* checklist = page->findChild<QWidget*>(QStringLiteral("jobChecklistSection")))
            page->scrollArea()->ensureWidgetVisible(checklist, 0, 16);
    }
    shot.saveAs(shot.window, QStringLiteral("job-checklist"));
    shot.app.navigator()->pop();

    container.jobServiceProvider().update(original);
    container.jobListProvider().refresh();
}

} // namespace
} // namespace brightwick

BRIGHTWICK_SHOTS(checklist, brightwick::checklistShots)
