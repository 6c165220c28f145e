// The booking form over a real store: the empty state, the five steps, the summary, the job as stored
// (service type, the time window from start and duration, exactly 24 hours on, the instructions), the
// confirmation page and its buttons, and a failed write.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "support/io_faults.h"
#include "support/manual_timer_gui.h"
#include "support/temp_store.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/booking_screen.h"
#include "ui/widgets/info_row.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/picker_dialogs.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {
namespace {

// The screen is made on Sunday, January 5, 2025 at 14:37:12.250.
const DateTime kNow = DateTime::fromLocal(2025, 1, 5, 14, 37, 12, 250);

// Each test seeds the store with clients and services, calls open(), drives the form through its
// widgets, and then reads the outcome from the store, the navigator or the message bar. The
// helpers that look inside the form go through the screen pointer, so open(), or setting screen by
// hand, has to come before them. Ada has two properties and Ben has none, which gives the tests
// both branches of the property step.
class BookingScreenTest : public ::testing::Test {
protected:
    // The theme is applied before any window is shown, and the timer source is installed before a
    // screen becomes the root. A fatal assertion in SetUp makes gtest skip the test body, so no
    // test clicks into a window that was never exposed.
    void SetUp() override
    {
        applyTallowTheme(buildTallowTheme(ThemeState{}));
        TimerSource::install(&navigator, &timers);
        navigator.resize(800, 1400);
        navigator.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    }

    // Ben is deliberately left without a property: the test for the "No properties found" warning
    // depends on it. The members keep the values returned by add(), so they do not follow later
    // edits such as a rename.
    void addClients()
    {
        ada = providers.clientListProvider().add("Ada", "Lovelace", "ada@example.com", "555-0100",
                                                 ClientType::residential);
        ben = providers.clientListProvider().add("Ben", "Brook", "ben@example.com", "555-0101", ClientType::commercial);
        home = providers.propertyListProvider().add(ada.id, "Home", "1 Elm St", "Portland", "ME", "04101",
                                                    PropertyType::house);
        cabin = providers.propertyListProvider().add(ada.id, "Cabin", "9 Lake Rd", "Bethel", "ME", "04217",
                                                     PropertyType::house);
    }
    // Creates the entry through the catalog service, optionally turns it off, and then makes the
    // list provider reload. The returned copy carries the same active flag as the stored one, and
    // its id also names the card that tapService() looks for.
    CatalogService addService(const QString& name, double price, double hours, int order, bool active = true)
    {
        CatalogService entry = providers.serviceCatalogServiceProvider().create(
            name,
            QStringLiteral("A thorough clean of every room, top to bottom, with the inside of the oven and "
                           "the fridge, the baseboards and the window sills"),
            price, hours, order);
        // create() is given no active flag, so an inactive entry is made by writing the changed
        // JSON over the same id directly in the store.
        if (!active) {
            entry.active = false;
            temp.store().put("service_catalog", entry.id, entry.toJson());
        }
        // Neither create() nor the direct put goes through the list provider, so the reload has to
        // come after both. Moved above the put, it would read an entry that is still active.
        providers.serviceCatalogProvider().refresh();
        return entry;
    }
    // Builds the form with a clock fixed at kNow, which makes the expected dates exact: the first
    // date offered is January 6, 2025. The events are processed once so that posted work is done
    // before a test looks at the widgets.
    BookingScreen* open()
    {
        screen = new BookingScreen(providers, navigator, {.clock = [] { return kNow; }});
        navigator.setRoot(screen);
        QCoreApplication::processEvents();
        return screen;
    }
    // Picks an entry by its id rather than by its row, so list order does not matter. findData()
    // gives -1 for an unknown id; the assertion then leaves only this helper, and the calling test
    // goes on with the failure recorded.
    static void choose(QComboBox* combo, const QString& id)
    {
        const int index = combo->findData(id);
        ASSERT_GE(index, 0) << id.toStdString();
        combo->setCurrentIndex(index);
        // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex(), so
        // the helper emits it to imitate the user's choice.
        Q_EMIT combo->activated(index);
    }
    // The card is found by an object name built from the service id, so only a service with a card
    // on the form can be tapped. For an inactive one the lookup would fail the assertion.
    void tapService(const CatalogService& entry)
    {
        auto* card = screen->findChild<QAbstractButton*>("serviceCard_" + entry.id);
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card, Qt::LeftButton);
    }
    // Collects the summary as label and value pairs, taken from what each row tells assistive
    // technology. With no rows the list is empty, which is how a test sees that the summary is not
    // shown yet.
    QList<QPair<QString, QString>> summary() const
    {
        QList<QPair<QString, QString>> rows;
        for (QWidget* row : screen->findChildren<QWidget*>("bookingSummaryRow"))
            rows.append({row->accessibleName(), row->accessibleDescription()});
        return rows;
    }
    // Returns the page a named stack is showing, or null when the form has no such stack. Tests
    // tell the states of a step apart by the object name of that page.
    QWidget* shownStep(const char* stackName) const
    {
        auto* stack = screen->findChild<QStackedWidget*>(stackName);
        return stack ? stack->currentWidget() : nullptr;
    }
    // Reads through the job service instead of the list provider's state, so the count does not
    // depend on whether the list was reloaded.
    std::vector<Job> storedJobs() { return providers.jobServiceProvider().getAll(); }

    // The declaration order matters: providers is built from temp.store(), and the members are
    // destroyed in reverse. The navigator therefore goes first, while the timers, the providers
    // and the store it was used with still exist.
    test::TempStore temp;
    ProviderContainer providers{temp.store()};
    test::ManualTimerSource timers;
    Navigator navigator;
    // Null until open() or the test itself sets it.
    BookingScreen* screen = nullptr;
    Client ada, ben;
    Property home, cabin;
};

// The screen is opened on a store without clients and then kept open while one is added, which
// checks both the first page and the live switch to the form.
TEST_F(BookingScreenTest, WithoutClientsOnlyTheHintShows)
{
    // A bookable service exists, so the missing client is the only thing that can cause the empty
    // state.
    addService("Standard Clean", 120, 2, 0);
    open();
    auto* stack = screen->findChild<QStackedWidget*>("bookingStack");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget()->objectName(), "bookingEmptyState");
    auto* title = stack->currentWidget()->findChild<QLabel*>("emptyStateTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Add a client first to book a cleaning");

    // No events are processed between adding the client and the check, so the stack has to change
    // pages while add() is still running.
    providers.clientListProvider().add("Ada", "Lovelace", "", "", ClientType::residential);
    EXPECT_EQ(stack->currentWidget()->objectName(), "bookingScroll");
}

// Follows one booking from the empty form to the confirmation and back. The chosen values are
// compared in four places that format them differently: the service card, the summary, the stored
// job and the confirmation page.
TEST_F(BookingScreenTest, FiveStepsStoreTheJobAndOpenTheConfirmation)
{
    addClients();
    // Order 0 puts the inactive entry ahead of the others, so if it were not filtered out it would
    // appear as the first card.
    addService("Inactive Deep Clean", 10, 1, 0, false);
    // The numbers are picked to show the formatting: 149.6 becomes $150 on the card but $149.60 in
    // the summary, and 2.5 hours from 09:00 ends at 11:30.
    const CatalogService deep = addService("Deep Move-Out Clean", 149.6, 2.5, 1);
    addService("Standard Clean", 120, 2, 2);
    open();

    // Only active entries, in catalog order; the price in whole dollars and the hours on the card.
    QStringList cards;
    // The search returns all kinds of buttons on the form, so the name prefix picks out the
    // service cards.
    for (auto* card : screen->findChildren<QAbstractButton*>())
        if (card->objectName().startsWith("serviceCard_"))
            cards << card->accessibleName();
    EXPECT_EQ(cards, (QStringList{"Deep Move-Out Clean, $150, 2.5h", "Standard Clean, $120, 2.0h"}));
    EXPECT_FALSE(screen->submitButton()->isEnabled());
    EXPECT_EQ(shownStep("bookingPropertyStep")->objectName(), "bookingNoClient");
    EXPECT_EQ(screen->dateButton()->text(), "Mon, Jan 6, 2025");
    // The time and AM are separated by a narrow no-break space (U+202F); an ordinary space in the
    // expected text would not match.
    EXPECT_EQ(screen->timeButton()->text(), QString::fromUtf16(u"9:00\u202FAM"));

    choose(screen->clientCombo(), ada.id);
    // Home was added before Cabin, so the expected order is not the order of insertion.
    ASSERT_EQ(screen->propertyCombo()->count(), 2); // the client's properties, in list order
    EXPECT_EQ(screen->propertyCombo()->itemText(0), QString::fromUtf16(u"Cabin \u2014 9 Lake Rd"));
    EXPECT_EQ(screen->propertyCombo()->itemText(1), QString::fromUtf16(u"Home \u2014 1 Elm St"));
    choose(screen->propertyCombo(), cabin.id);
    EXPECT_FALSE(screen->submitButton()->isEnabled()); // no service yet
    EXPECT_TRUE(summary().isEmpty());

    // The service is the last missing choice: date and start already have defaults, so this tap
    // both enables the button and fills the summary.
    tapService(deep);
    EXPECT_TRUE(screen->submitButton()->isEnabled());
    EXPECT_EQ(summary(), (QList<QPair<QString, QString>>{{"Service", "Deep Move-Out Clean"},
                                                         {"Date", "Mon, Jan 6, 2025"},
                                                         {"Time", "09:00-11:30"},
                                                         {"Est. Duration", "2.5h"},
                                                         {"Estimated Price", "$149.60"}}));
    screen->instructionsEdit()->setFocus();
    QTest::keyClicks(screen->instructionsEdit(), "Side door, dog is friendly");

    QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
    // The jobs are copied out here and job refers into that copy, so the later checks against job
    // do not change when the form is reset or the list reloads.
    const std::vector<Job> jobs = storedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    const Job& job = jobs.front();
    EXPECT_EQ(job.clientId, ada.id);
    EXPECT_EQ(job.propertyId, cabin.id);
    EXPECT_EQ(job.serviceType, ServiceType::deepClean); // "deep" is tested before "move"
    EXPECT_EQ(job.status, JobStatus::scheduled);
    // The date keeps the clock's 14:37:12.250 and not the chosen 09:00. The start that was picked
    // is held by scheduledTime alone.
    EXPECT_EQ(job.scheduledDate, DateTime::fromLocal(2025, 1, 6, 14, 37, 12, 250)); // the next day, same time
    EXPECT_EQ(job.scheduledTime, "09:00-11:30");
    EXPECT_EQ(job.estimatedHours, 2.5);
    EXPECT_EQ(job.clientNotes, std::optional<QString>("Side door, dog is friendly"));
    EXPECT_EQ(providers.jobListProvider().state().size(), 1u); // the list was reloaded

    // The confirmation page, without a back control.
    ASSERT_EQ(navigator.depth(), 1);
    // The root form does not count towards the depth, so a depth of 1 means that the top page is
    // the one opened by the booking.
    NavigatorPage* page = navigator.top();
    EXPECT_EQ(page->title(), "Booking Confirmed");
    EXPECT_FALSE(page->backButton()->isVisible());
    auto* confirmation = qobject_cast<BookingConfirmationScreen*>(page->content());
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->findChild<QLabel*>("bookingReference")->text(), job.jobNumber);
    QList<QPair<QString, QString>> details;
    for (InfoRow* row : confirmation->findChildren<InfoRow*>())
        details.append({row->label(), row->value()});
    // This page writes the weekday and month in full and says "Est. Price" where the form says
    // "Estimated Price", so the summary's expected list cannot be reused. The notes come last.
    EXPECT_EQ(details, (QList<QPair<QString, QString>>{{"Service", "Deep Move-Out Clean"},
                                                       {"Date", "Monday, January 6, 2025"},
                                                       {"Time", "09:00-11:30"},
                                                       {"Est. Duration", "2.5h"},
                                                       {"Est. Price", "$149.60"},
                                                       {"Notes", "Side door, dog is friendly"}}));
    EXPECT_EQ(confirmation->findChild<QLabel*>("bookingPendingText")->text(),
              QString::fromUtf16(u"Status: Pending \u2014 awaiting cleaner assignment"));
    // The form started afresh: nothing can be booked twice by going back to it.
    EXPECT_FALSE(screen->submitButton()->isEnabled());
    EXPECT_EQ(screen->submitButton()->text(), "Request Booking");

    // Copying the reference: the clipboard and a two-second bar.
    EXPECT_EQ(confirmation->copyButton()->toolTip(), "Copy reference number");
    QTest::mouseClick(confirmation->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), job.jobNumber);
    // The bar is looked up from the navigator, not from the confirmation page.
    MessageBar* bar = MessageBar::current(&navigator);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), "Reference number copied");
    // The two seconds are read from the bar rather than waited for.
    EXPECT_EQ(bar->duration(), std::chrono::milliseconds(2000));

    // "Book Another Cleaning" (or Escape) returns to the form, empty again.
    QTest::mouseClick(confirmation->bookAnotherButton(), Qt::LeftButton);
    EXPECT_EQ(navigator.depth(), 0);
    EXPECT_EQ(screen->clientId(), std::nullopt);
    EXPECT_EQ(screen->propertyId(), std::nullopt);
    EXPECT_FALSE(screen->service().has_value());
    EXPECT_TRUE(screen->instructionsEdit()->toPlainText().isEmpty());
    EXPECT_FALSE(screen->submitButton()->isEnabled());
    // Going back to the form must not book again: the store still holds the one job.
    EXPECT_EQ(storedJobs().size(), 1u);
}

// A booking that should not be made is refused with the reason over "Request Booking": a start that has
// passed, and a client whose status blocks new work.
TEST_F(BookingScreenTest, PastTimesAndBlockedClientsAreRefusedWithTheReason)
{
    addClients();
    const CatalogService standard = addService("Standard Clean", 120, 2, 0);
    open();
    choose(screen->clientCombo(), ada.id);
    choose(screen->propertyCombo(), home.id);
    tapService(standard);
    // The default start, January 6 at 09:00, lies after the clock's January 5 at 14:37, so nothing
    // is refused yet.
    EXPECT_TRUE(screen->submitButton()->isEnabled());
    // isVisibleTo() asks whether the label would show along with the screen, so it reports the
    // label's own hidden state even if a parent were not on display.
    EXPECT_FALSE(screen->refusalLabel()->isVisibleTo(screen));

    // Today at nine: the morning has passed (it is 14:37).
    screen->setDate(QDate(2025, 1, 5));
    EXPECT_FALSE(screen->submitButton()->isEnabled());
    EXPECT_TRUE(screen->refusalLabel()->isVisibleTo(screen));
    EXPECT_EQ(screen->refusalLabel()->text(),
              QString::fromUtf16(u"That time has passed \u2014 choose a later date or time"));
    // 16:00 on the same day is later than 14:37, so changing the start alone lifts the refusal.
    // The date, the client and the service are left as they were.
    screen->setStartTime(QTime(16, 0));
    EXPECT_TRUE(screen->submitButton()->isEnabled());
    EXPECT_FALSE(screen->refusalLabel()->isVisibleTo(screen));

    // A blocked client.
    Client blocked = *providers.clientListProvider().find(ada.id);
    blocked.status = ClientStatus::blocked;
    // The first argument is the client as it stands now and the second the edited copy.
    providers.clientListProvider().saveEdits(*providers.clientListProvider().find(ada.id), blocked);
    // Client and property are both picked again, so that the blocked status is the only reason
    // left for the disabled button.
    choose(screen->clientCombo(), ada.id);
    choose(screen->propertyCombo(), home.id);
    EXPECT_FALSE(screen->submitButton()->isEnabled());
    EXPECT_EQ(screen->refusalLabel()->text(), "Ada Lovelace is blocked: no new bookings");
    // A disabled button ignores the click. Nothing else in this test submits, so the store has to
    // be empty.
    QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
    EXPECT_TRUE(storedJobs().empty());
}

// Moves from Ada to Ben and back. A property belongs to one client, so keeping the old choice over
// a change of client could store a job with a property of somebody else.
TEST_F(BookingScreenTest, AnotherClientClearsThePropertyAndOneWithoutPropertiesIsWarned)
{
    addClients();
    const CatalogService standard = addService("Standard Clean", 120, 2, 0);
    open();
    choose(screen->clientCombo(), ada.id);
    choose(screen->propertyCombo(), home.id);
    tapService(standard);
    EXPECT_TRUE(screen->submitButton()->isEnabled());

    choose(screen->clientCombo(), ben.id);
    EXPECT_FALSE(screen->propertyId().has_value());
    EXPECT_EQ(shownStep("bookingPropertyStep")->objectName(), "bookingNoProperties");
    // The warning is read through the page's accessible name, so this also checks what a screen
    // reader is given.
    EXPECT_EQ(shownStep("bookingPropertyStep")->accessibleName(),
              "No properties found for this client. Add a property first.");
    EXPECT_FALSE(screen->submitButton()->isEnabled());

    // Returning to Ada does not bring Home back. Index -1 is the combo's "nothing chosen", so the
    // property has to be picked anew before the form can be sent.
    choose(screen->clientCombo(), ada.id);
    EXPECT_FALSE(screen->propertyId().has_value());
    EXPECT_EQ(screen->propertyCombo()->currentIndex(), -1);
    EXPECT_FALSE(screen->submitButton()->isEnabled());
}

// The choice has to follow the client's id and not its row. Ben starts in row 0 and moves to row 1
// when Aaron is listed above him; a choice kept by row would silently turn into Aaron.
TEST_F(BookingScreenTest, TheClientPickerKeepsItsChoiceAcrossReloadsAndDropsARemovedClient)
{
    addClients();
    open();
    // The tester watches the model through the insert, reload, rename and removal below, and
    // aborts the run as soon as the model breaks Qt's rules for item models.
    QAbstractItemModelTester tester(screen->clientCombo()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(screen->clientCombo()->count(), 2);
    // Two clients are listed but none is chosen in advance; the user has to pick one.
    EXPECT_EQ(screen->clientCombo()->currentIndex(), -1);
    choose(screen->clientCombo(), ben.id);
    // A new client, listed first (newest first), and a reload: Ben stays chosen.
    const Client aaron =
        providers.clientListProvider().add("Aaron", "Able", "a@example.com", "555-0102", ClientType::residential);
    ASSERT_EQ(screen->clientCombo()->count(), 3);
    EXPECT_EQ(screen->clientCombo()->currentData().toString(), ben.id);
    EXPECT_EQ(screen->clientCombo()->currentText(), "Ben Brook");
    EXPECT_EQ(screen->clientId(), ben.id);
    // Unlike the add above, this reload changes no data, yet it must not clear the choice either.
    providers.clientListProvider().refresh();
    EXPECT_EQ(screen->clientId(), ben.id);
    EXPECT_EQ(screen->clientCombo()->currentData().toString(), ben.id);

    // A renamed client shows its new name in place.
    Client renamed = ada;
    renamed.firstName = "Augusta";
    providers.clientListProvider().updateClient(renamed);
    // The row is looked up by id, since Ada's position has changed with the new client.
    EXPECT_EQ(screen->clientCombo()->itemText(screen->clientCombo()->findData(ada.id)), "Augusta Lovelace");

    // The chosen client removed elsewhere: nothing is chosen, no property either.
    providers.clientListProvider().remove(ben.id);
    EXPECT_EQ(screen->clientCombo()->count(), 2);
    EXPECT_FALSE(screen->clientId().has_value());
    // After the removal the combo must not slide to a neighbouring row, which would choose Aaron
    // or Ada without the user's doing.
    EXPECT_EQ(screen->clientCombo()->currentIndex(), -1);
    EXPECT_EQ(shownStep("bookingPropertyStep")->objectName(), "bookingNoClient");
    Q_UNUSED(aaron);
}

TEST_F(BookingScreenTest, WithoutActiveServicesNothingCanBeBooked)
{
    addClients();
    // The catalog is not empty here: its one entry is inactive, and that counts as having no
    // services.
    addService("Old Clean", 100, 2, 0, false);
    open();
    choose(screen->clientCombo(), ada.id);
    choose(screen->propertyCombo(), home.id);
    auto* none = screen->findChild<QWidget*>("bookingNoServices");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->accessibleName(), "No services configured");
    EXPECT_FALSE(screen->submitButton()->isEnabled());
    // Calling submit() directly goes round the disabled button, so this checks that the form
    // itself refuses a booking without a service.
    screen->submit();
    EXPECT_TRUE(storedJobs().empty());
}

// The first date is the next calendar day at the same time, also at 23:30 on the evening before the
// clocks spring forward in New York (24 hours later would be 00:30 two days on).
TEST_F(BookingScreenTest, TheFirstDateIsTheNextCalendarDay)
{
    addClients();
    // open() fixes the clock at kNow, so this test builds the screen itself with a clock on
    // Saturday, March 8 at 23:30. The expected day is Sunday, March 9.
    screen = new BookingScreen(providers, navigator, {.clock = [] { return DateTime::fromLocal(2025, 3, 8, 23, 30); }});
    navigator.setRoot(screen);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->dateButton()->text(), "Sun, Mar 9, 2025");
}

// Takes both values from the picker dialogs and follows them into the stored job. The service
// lasts three hours and starts at 22:00, so the window has to run beyond midnight.
TEST_F(BookingScreenTest, PickersSetTheDayAtMidnightAndTheStartPastMidnightKeepsCounting)
{
    addClients();
    const CatalogService post = addService("Post-Renovation Dust", 300, 3, 0);
    open();
    choose(screen->clientCombo(), ada.id);
    choose(screen->propertyCombo(), home.id);
    tapService(post);

    QTest::mouseClick(screen->dateButton(), Qt::LeftButton);
    auto* datePicker = navigator.findChild<DatePickerDialog*>();
    ASSERT_NE(datePicker, nullptr);
    // The dialog opens on the form's current date, which is still the default.
    EXPECT_EQ(datePicker->selectedDate(), QDate(2025, 1, 6));
    EXPECT_FALSE(datePicker->isPickable(QDate(2025, 1, 4)));
    // The range is tested at its edges against a clock on January 5, 2025: the day before it is
    // out, the same date one year later is the last day in, and the day after that is out.
    EXPECT_TRUE(datePicker->isPickable(QDate(2026, 1, 5)));
    EXPECT_FALSE(datePicker->isPickable(QDate(2026, 1, 6)));
    datePicker->calendar()->setSelectedDate(QDate(2025, 3, 9));
    QTest::mouseClick(datePicker->okButton(), Qt::LeftButton);
    // A picked date is stored as midnight, while the untouched default carries the clock's time of
    // day.
    EXPECT_EQ(screen->date(), DateTime::fromLocal(2025, 3, 9));
    EXPECT_EQ(screen->dateButton()->text(), "Sun, Mar 9, 2025");

    QTest::mouseClick(screen->timeButton(), Qt::LeftButton);
    auto* timePicker = navigator.findChild<TimePickerDialog*>();
    ASSERT_NE(timePicker, nullptr);
    timePicker->timeEdit()->setTime(QTime(22, 0));
    QTest::mouseClick(timePicker->okButton(), Qt::LeftButton);
    EXPECT_EQ(screen->timeButton()->text(), QString::fromUtf16(u"10:00\u202FPM"));
    // 22:00 plus three hours is written as 25:00, not 01:00, so the end stays greater than the
    // start within the text.
    EXPECT_EQ(screen->timeSlot(), "22:00-25:00");

    // Blank instructions are stored as typed.
    QTest::keyClicks(screen->instructionsEdit(), "   ");
    screen->submit();
    const std::vector<Job> jobs = storedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    // The service type comes from the entry's name: "Post-Renovation Dust" is stored as
    // postConstruction.
    EXPECT_EQ(jobs.front().serviceType, ServiceType::postConstruction);
    EXPECT_EQ(jobs.front().scheduledDate, DateTime::fromLocal(2025, 3, 9));
    EXPECT_EQ(jobs.front().scheduledTime, "22:00-25:00");
    EXPECT_EQ(jobs.front().clientNotes, std::optional<QString>("   "));
}

TEST_F(BookingScreenTest, EmptyInstructionsStoreNoNotesAndShowNoNotesRow)
{
    addClients();
    const CatalogService standard = addService("Standard Clean", 120, 1.5, 0);
    open();
    choose(screen->clientCombo(), ada.id);
    choose(screen->propertyCombo(), home.id);
    tapService(standard);
    screen->setStartTime(QTime(8, 45));
    // 08:45 plus 1.5 hours is 10:15: the half hour is turned into minutes and carried into the
    // next hour.
    EXPECT_EQ(screen->timeSlot(), "08:45-10:15");
    screen->submit();
    const std::vector<Job> jobs = storedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    // Untouched instructions are stored as no value at all, unlike typed blanks, which are kept as
    // text.
    EXPECT_FALSE(jobs.front().clientNotes.has_value());
    EXPECT_EQ(jobs.front().serviceType, ServiceType::standardClean);
    QStringList labels;
    for (InfoRow* row : navigator.top()->content()->findChildren<InfoRow*>())
        labels << row->label();
    EXPECT_FALSE(labels.contains("Notes"));
}

// The write fails after the form has been filled in completely. The user must be told, see no
// confirmation, and be able to press the button again without entering everything a second time.
TEST_F(BookingScreenTest, AFailedWriteSaysSoAndOpensNothing)
{
    addClients();
    const CatalogService standard = addService("Standard Clean", 120, 2, 0);
    open();
    choose(screen->clientCombo(), ada.id);
    choose(screen->propertyCombo(), home.id);
    tapService(standard);
    {
        // The faults object lives only for this block, around the click. The clients and the
        // service were stored before it existed.
        test::IoFaults faults;
        // Writes to the jobs file fail with ENOSPC, the error for a full disk.
        faults.failWhere(io::Call::Write, "jobs.box", ENOSPC);
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
    }
    EXPECT_EQ(navigator.depth(), 0);
    MessageBar* bar = MessageBar::current(&navigator);
    ASSERT_NE(bar, nullptr);
    // Only the start of the message is fixed; the reason after it is left open and printed if the
    // check fails.
    EXPECT_TRUE(bar->text().startsWith("Booking failed: ")) << bar->text().toStdString();
    EXPECT_TRUE(screen->submitButton()->isEnabled());
    EXPECT_EQ(screen->submitButton()->text(), "Request Booking");
    EXPECT_EQ(screen->service()->id, standard.id); // the form keeps its entries
}

// Runs the form inside the whole application instead of a bare navigator, because the dashboard
// button has to reach the shell as well as close its own page. It sets up its own store and
// providers, as it does not use the fixture.
TEST(BookingInTheShell, BackToDashboardClosesThePageAndShowsTheDashboard)
{
    applyTallowTheme(buildTallowTheme(ThemeState{}));
    test::TempStore temp;
    ProviderContainer container(temp.store());
    const Client client = container.clientListProvider().add("Ada", "Lovelace", "", "", ClientType::residential);
    const Property property = container.propertyListProvider().add(client.id, "Home", "1 Elm St", "Portland", "ME",
                                                                   "04101", PropertyType::house);
    const CatalogService entry = container.serviceCatalogServiceProvider().create("Standard Clean", "", 120, 2, 0);
    container.serviceCatalogProvider().refresh();
    // The window and the container are declared before the app that receives them, so they are
    // destroyed after it.
    QWidget window;
    BrightwickApp app(container, window);
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    app.shell()->setCurrentIndex(AppShell::book);
    auto* booking = qobject_cast<BookingScreen*>(app.shell()->currentScreen());
    ASSERT_NE(booking, nullptr);
    // The same two steps as choose() in the fixture, which is out of reach here: set the value,
    // then emit the signal that a user's pick would send.
    setComboValue(booking->clientCombo(), client.id);
    Q_EMIT booking->clientCombo()->activated(booking->clientCombo()->currentIndex());
    setComboValue(booking->propertyCombo(), property.id);
    Q_EMIT booking->propertyCombo()->activated(booking->propertyCombo()->currentIndex());
    ASSERT_TRUE(booking->chooseService(entry.id));
    // No clock is passed in, so the test relies on the default date being the next day: the start
    // is then still ahead whenever the test runs.
    booking->submit();
    ASSERT_EQ(app.navigator()->depth(), 1);
    auto* confirmation = qobject_cast<BookingConfirmationScreen*>(app.navigator()->top()->content());
    ASSERT_NE(confirmation, nullptr);
    QTest::mouseClick(confirmation->dashboardButton(), Qt::LeftButton);
    // One click has to do both: remove the confirmation page and switch the shell from the booking
    // tab to the dashboard.
    EXPECT_EQ(app.navigator()->depth(), 0);
    EXPECT_EQ(app.shell()->currentIndex(), AppShell::dashboard);
}

} // namespace
} // namespace brightwick
