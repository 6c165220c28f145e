// The calendar (month and week), the booking form filled in, and its confirmation page.
#include <QComboBox>
#include <QPlainTextEdit>

#include "app.h"
#include "providers/providers.h"
#include "shots.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/booking_screen.h"
#include "ui/screens/calendar_screen.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/value_menu.h"
#include "views/calendar_views.h"

namespace brightwick {
namespace {

void calendarShots(ShotContext& shot)
{
    QWidget& window = shot.window;
    ProviderContainer& container = shot.container;

    // The calendar on the busiest day of this month, so the day's cards show.
    shot.app.shell()->setCurrentIndex(AppShell::calendar);
    if (auto* calendar = qobject_cast<CalendarScreen*>(shot.app.shell()->currentScreen())) {
        const JobDayIndex index(container.jobListProvider().state());
        const QDate today = QDate::currentDate();
        QDate busiest = today;
        for (QDate day(today.year(), today.month(), 1); day.month() == today.month(); day = day.addDays(1))
            if (index.count(day) > index.count(busiest))
                busiest = day;
        calendar->calendar()->selectDay(busiest);
        shot.save(window, "calendar-month");
        calendar->calendar()->setCalendarLayout(CalendarLayout::week);
        shot.save(window, "calendar-week");
    }

    // The booking form with a client, a property and a service chosen.
    shot.app.shell()->setCurrentIndex(AppShell::book);
    auto* booking = qobject_cast<BookingScreen*>(shot.app.shell()->currentScreen());
    if (!booking)
        return;
    const auto& properties = container.propertyListProvider().state();
    const auto& services = container.serviceCatalogProvider().state();
    if (properties.empty() || services.empty()) {
        shot.save(window, "booking");
        return;
    }
    const PropertyPtr property = properties.front();
    if (setComboValue(booking->clientCombo(), property->clientId))
        Q_EMIT booking->clientCombo()->activated(booking->clientCombo()->currentIndex());
    if (setComboValue(booking->propertyCombo(), property->id))
        Q_EMIT booking->propertyCombo()->activated(booking->propertyCombo()->currentIndex());
    const CatalogService service = *services.front();
    booking->chooseService(service.id);
    booking->instructionsEdit()->setPlainText(QStringLiteral("Please use the side door; the dog is friendly."));
    shot.save(window, "booking");

    // The confirmation page for a job like the one the form would store (nothing is written).
    Job job{.id = QStringLiteral("shot"),
            .jobNumber = QStringLiteral("JOB-2026-482913"),
            .clientId = property->clientId,
            .propertyId = property->id,
            .serviceType = serviceTypeForName(service.name),
            .scheduledDate = booking->date(),
            .scheduledTime = booking->timeSlot(),
            .estimatedHours = service.estimatedHours,
            .clientNotes = booking->instructionsEdit()->toPlainText()};
    BookingConfirmationScreen::open(*shot.app.navigator(), job, service.name, service.basePrice);
    shot.save(window, "booking-confirmation");
    shot.app.navigator()->popToRoot();
}

} // namespace
} // namespace brightwick

BRIGHTWICK_SHOTS(calendar, brightwick::calendarShots)
