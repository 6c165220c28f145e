// The cleaners list, the add-cleaner dialog, a cleaner's detail page in viewing and in editing mode with
// weekly availability slots, and the slot dialog refusing an overlap.
#include <QLineEdit>
#include <QPushButton>

#include "app.h"
#include "providers/providers.h"
#include "shots.h"
#include "ui/dialogs/add_cleaner_dialog.h"
#include "ui/dialogs/availability_dialog.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/cleaner_detail_screen.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/value_menu.h"
#include "views/cleaner_views.h"

namespace brightwick {
namespace {

CleanerAvailability slot(const char* id, int day, const char* start, const char* end, bool available)
{
    return {.id = QString::fromLatin1(id),
            .dayOfWeek = day,
            .startTime = QString::fromLatin1(start),
            .endTime = QString::fromLatin1(end),
            .available = available};
}

void cleanerShots(ShotContext& shot)
{
    QWidget& window = shot.window;
    ProviderContainer& container = shot.container;
    CleanerListNotifier& cleaners = container.cleanerListProvider();
    JobListNotifier& jobs = container.jobListProvider();
    if (cleaners.state().empty())
        return;

    // For the pictures only, and put back at the end (the other pictures show the demo data as it is): the
    // first cleaner takes three scheduled jobs and a week of slots, the last one is on leave.
    const std::vector<Cleaner> cleanersBefore = [&] {
        std::vector<Cleaner> out;
        for (const CleanerPtr& cleaner : cleaners.state())
            out.push_back(*cleaner);
        return out;
    }();
    const Cleaner& first = cleanersBefore.front();
    std::vector<Job> jobsBefore;
    for (const JobPtr& job : jobs.state())
        if (job->status == JobStatus::scheduled && job->assignedCleanerIds.isEmpty() && jobsBefore.size() < 3)
            jobsBefore.push_back(*job);
    for (const Job& job : jobsBefore)
        jobs.assignCleaner(job.id, first.id);
    Cleaner withSlots = first;
    withSlots.availability = {slot("shot-1", 1, "08:00", "16:00", true), slot("shot-2", 2, "08:00", "16:00", true),
                              slot("shot-3", 3, "12:00", "20:00", true), slot("shot-4", 5, "08:00", "12:00", true),
                              slot("shot-5", 6, "00:00", "24:00", false)};
    cleaners.updateCleaner(withSlots);
    if (cleanersBefore.size() > 1)
        cleaners.updateCleaner(cleanersBefore.back().copyWith({.status = CleanerStatus::onLeave}));

    shot.app.shell()->setCurrentIndex(AppShell::cleaners);
    shot.save(window, "cleaners");

    auto* add = new AddCleanerDialog([](const NewCleaner&) {}, &window);
    add->show();
    shot.save(*add, "add-cleaner-dialog");
    add->close();
    delete add;

    NavigatorPage* page = CleanerDetailScreen::open(container, *shot.app.navigator(), first.id);
    auto* detail = qobject_cast<CleanerDetailScreen*>(page->content());
    shot.save(window, "cleaner-detail");
    detail->startEditing();
    shot.save(window, "cleaner-detail-editing");

    // The slot dialog refusing a slot that overlaps Monday's.
    detail->showAddSlotDialog();
    for (auto* dialog : detail->findChildren<AvailabilityDialog*>()) {
        setComboValue(dialog->dayBox(), 1);
        dialog->startEdit()->setText(QStringLiteral("15:00"));
        dialog->endEdit()->setText(QStringLiteral("18:00"));
        dialog->saveButton()->click();
        shot.save(*dialog, "availability-dialog");
        dialog->close();
    }
    detail->cancelEditing();
    shot.app.navigator()->pop();

    for (const Job& job : jobsBefore)
        container.jobServiceProvider().update(job);
    jobs.refresh();
    for (const Cleaner& cleaner : cleanersBefore)
        cleaners.updateCleaner(cleaner);
}

} // namespace
} // namespace brightwick

BRIGHTWICK_SHOTS(cleaners, brightwick::cleanerShots)
