// The shell, the jobs list, a job's detail page, the scheduling dialog and its date picker.
#include "app.h"
#include "providers/providers.h"
#include "shots.h"
#include "ui/dialogs/add_job_dialog.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/picker_dialogs.h"

namespace brightwick {
namespace {

void jobShots(ShotContext& shot)
{
    QWidget& window = shot.window;
    if (shot.theme == QLatin1String("solarpunk-dark")) {
        // The shell alone, wide (rail) and narrow (bottom bar).
        shot.saveAs(window, "shell-wide");
        window.resize(700, 800);
        shot.saveAs(window, "shell-narrow");
        window.resize(1200, 800);
    }

    shot.app.shell()->setCurrentIndex(AppShell::jobs);
    shot.save(window, "jobs-wide");
    window.resize(700, 800);
    shot.save(window, "jobs-narrow");
    window.resize(1200, 800);

    ProviderContainer& container = shot.container;
    const auto& jobs = container.jobListProvider().state();
    if (!jobs.empty()) {
        JobDetailScreen::open(container, *shot.app.navigator(), jobs.front()->id);
        shot.save(window, "job-detail");
        shot.app.navigator()->pop();
    }

    std::vector<ClientPtr> clients(container.clientListProvider().state().begin(),
                                   container.clientListProvider().state().end());
    std::vector<PropertyPtr> properties(container.propertyListProvider().state().begin(),
                                        container.propertyListProvider().state().end());
    // The scheduling dialog as it opens: no client yet, so "Schedule" is disabled.
    auto* dialog = new AddJobDialog(
        clients, properties, [](const NewJob&) {}, &window);
    dialog->show();
    shot.save(*dialog, "schedule-dialog");
    // Its date picker: weekends in the accent, days before today struck through.
    DatePickerDialog* picker = DatePickerDialog::pick(
        dialog, dialog->scheduledDate().date(), [](QDate) {}, AddJobDialog::firstPickableDay(DateTime::now()),
        AddJobDialog::lastPickableDay(DateTime::now()));
    shot.save(*picker, "date-picker");
    picker->reject();
    dialog->close();
    delete dialog;
}

} // namespace
} // namespace brightwick

BRIGHTWICK_SHOTS(jobs, brightwick::jobShots)
