// Recurring series (in the first theme only): the scheduling dialog with "Repeats" chosen
// (repeat-dialog.png), a series page (series-page.png) and the calendar's week with its visits
// (calendar-recurring.png). The series made for them is deleted afterwards.
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QSpinBox>

#include "app.h"
#include "providers/providers.h"
#include "shots.h"
#include "ui/dialogs/add_job_dialog.h"
#include "ui/dialogs/repeat_fields.h"
#include "ui/screens/add_records.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/calendar_screen.h"
#include "ui/screens/series_detail_screen.h"
#include "ui/widgets/choice_controls.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/theme_text.h"
#include "views/calendar_views.h"

namespace brightwick {
namespace {

void seriesShots(ShotContext& shot)
{
    // The pictures are written by saveAs, whose names carry no theme, so a run in each theme would
    // overwrite the same three files.
    if (shot.theme != QLatin1String("solarpunk-dark"))
        return;
    ProviderContainer& container = shot.container;
    const auto& properties = container.propertyListProvider().state();
    if (properties.empty())
        return;
    const Property property = *properties.front();
    const QDate today = DateTime::now().toLocal().date();

    // The dialog, every week on two days, ending after twelve visits.
    openAddJob(container, &shot.window);
    // openAddJob hands nothing back here, so the dialog is looked up among the application's
    // top-level windows. Hidden ones are passed over, as an earlier dialog may still exist without
    // being shown.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<AddJobDialog*>(top);
        if (!dialog || !dialog->isVisible())
            continue;
        dialog->clientBox()->setCurrentIndex(dialog->clientBox()->findData(property.clientId));
        dialog->propertyBox()->setCurrentIndex(dialog->propertyBox()->findData(property.id));
        RepeatFields* repeat = dialog->repeatFields();
        repeat->repeatBox()->setCurrentIndex(repeat->repeatBox()->findData(1));
        // Three days after the scheduled weekday, wrapped into Qt's 1 (Monday) to 7 (Sunday):
        // Monday gives (1 + 2) % 7 + 1 = 4, Saturday gives (6 + 2) % 7 + 1 = 2. It can't equal the
        // scheduled day, so the chip is a second one.
        const int other = (dialog->scheduledDate().date().dayOfWeek() + 2) % 7 + 1;
        repeat->weekdayChip(other)->setChecked(true);
        repeat->endsBox()->setCurrentIndex(2);
        repeat->countBox()->setValue(12);
        // The size is adjusted once the repeat choices are made and before scrolling, because a
        // later resize could move the summary out of view again.
        dialog->adjustSize();
        if (auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("addJobScroll")))
            scroll->ensureWidgetVisible(repeat->summary());
        shot.saveAs(*dialog, QStringLiteral("repeat-dialog"));
        dialog->reject();
    }

    RecurringSeries shape;
    shape.clientId = property.clientId;
    shape.propertyId = property.id;
    shape.serviceType = ServiceType::standardClean;
    shape.scheduledTime = QStringLiteral("09:00-11:00");
    shape.estimatedHours = 2;
    // The same three-day step as in the dialog. It can wrap past Sunday, so the list is sorted
    // afterwards: a Friday start gives {5, 1}, which becomes {1, 5}.
    shape.rule.weekdays = {today.dayOfWeek(), (today.dayOfWeek() + 2) % 7 + 1};
    std::sort(shape.rule.weekdays.begin(), shape.rule.weekdays.end());
    shape.startDate = today;
    // A week after the start falls on the start's own weekday, so the skipped date is one the rule
    // would otherwise visit.
    shape.skippedDates = {today.addDays(7)};
    // The returned series is kept for its id, which both opens the page and removes the series at
    // the end.
    const RecurringSeries series = container.seriesListProvider().add(shape, today);

    shot.window.resize(800, 1000);
    SeriesDetailScreen::open(container, *shot.app.navigator(), series.id);
    shot.saveAs(shot.window, QStringLiteral("series-page"));
    shot.app.navigator()->popToRoot();

    // Back to the size that the next registered function expects to start with.
    shot.window.resize(1200, 800);
    shot.app.shell()->setCurrentIndex(AppShell::calendar);
    if (auto* calendar = qobject_cast<CalendarScreen*>(shot.app.shell()->currentScreen())) {
        calendar->calendar()->setCalendarLayout(CalendarLayout::week);
        calendar->calendar()->selectDay(today);
        shot.saveAs(shot.window, QStringLiteral("calendar-recurring"));
        // The layout is put back to month once the week is saved, so the calendar isn't left in
        // the week view.
        calendar->calendar()->setCalendarLayout(CalendarLayout::month);
    }
    // The series starts today, so the date passed, yesterday, lies before its first visit.
    container.seriesListProvider().remove(series.id, today.addDays(-1));
}

} // namespace
} // namespace brightwick

BRIGHTWICK_SHOTS(series, brightwick::seriesShots)
