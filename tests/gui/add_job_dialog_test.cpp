// The scheduling dialog: what it offers, when "Schedule" is enabled, and the values it hands over.
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "core/time/date_format.h"
#include "providers/providers.h"
#include "support/temp_store.h"
#include "ui/dialogs/add_job_dialog.h"
#include "ui/widgets/picker_dialogs.h"

namespace brightwick {
namespace {

// Drives a real AddJobDialog through its widgets and checks what the user sees and which job comes
// out. The fixture fills a temporary store with two clients, one with two properties and one with
// none, and opens the dialog over those lists. Choosing a client fills the property box, choosing
// a property enables "Schedule", and pressing it runs a callback that appends the job to saved.
// Tests call openDialog first, because the helpers clientRow and dateText read the fixture's
// current dialog. They then compare widget texts or the contents of saved with what was chosen.
QStringList comboTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The dialog is held by the fixture, not by the test, so a test can still ask for its visibility
// and result after it has closed.
class AddJobDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyTallowTheme(buildTallowTheme(ThemeState{}));
        auto& clients = providers.clientListProvider();
        ada = clients.add("Ada", "Lovelace", "ada@example.com", "555-0100", ClientType::residential);
        bo = clients.add("Bo", "Empty", "bo@example.com", "555-0101", ClientType::commercial);
        auto& properties = providers.propertyListProvider();
        home = properties.add(ada.id, "Home", "1 Elm St", "Portland", "ME", "04101", PropertyType::house);
        cabin = properties.add(ada.id, "Cabin", "2 Lake Rd", "Bangor", "ME", "04401", PropertyType::condo);
    }

    // Opens a dialog over the current lists that records what it hands over.
    AddJobDialog* openDialog()
    {
        // Assigning here destroys the dialog of an earlier call, so a pointer kept from that call
        // must not be used again. saved is left alone and goes on growing across calls within one
        // test.
        dialog = std::make_unique<AddJobDialog>(providers.clientListProvider().state(),
                                                providers.propertyListProvider().state(),
                                                [this](const NewJob& job) { saved.push_back(job); });
        dialog->show();
        // Clicks and visibility checks need a window that is really on screen. EXPECT is used
        // because the ASSERT macros return without a value and so do not compile in a function
        // that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog.get();
    }
    // findData gives -1 for an unknown id, and setting that as the index selects nothing, so a
    // missing client shows up as a property box that stays empty.
    int clientRow(const Client& client) const { return dialog->clientBox()->findData(client.id); }
    QString dateText() const { return dialog->findChild<QLabel*>("addJobDateText")->text(); }

    // Members are destroyed in reverse order: the dialog goes before the providers, and the
    // providers before the store they were built on.
    test::TempStore temp;
    ProviderContainer providers{temp.store()};
    Client ada, bo;
    Property home, cabin;
    std::unique_ptr<AddJobDialog> dialog;
    std::vector<NewJob> saved;
};

TEST_F(AddJobDialogTest, ScheduleNeedsAClientAndOneOfItsProperties)
{
    AddJobDialog* d = openDialog();
    EXPECT_EQ(d->windowTitle(), "Schedule Job");
    EXPECT_EQ(comboTexts(d->clientBox()).size(), 2);
    // -1 is Qt's index for no selection: both clients are offered, but neither is chosen in
    // advance.
    EXPECT_EQ(d->clientBox()->currentIndex(), -1);
    EXPECT_EQ(d->propertyBox()->count(), 0);
    EXPECT_FALSE(d->scheduleButton()->isEnabled());
    // The picture is taken only when the variable is set, and its value is the target directory.
    // The outcome of save is not checked, so a failed write does not fail the test.
    if (qEnvironmentVariableIsSet("BRIGHTWICK_SCREENSHOTS"))
        d->grab().save(qEnvironmentVariable("BRIGHTWICK_SCREENSHOTS") + "/add_job_dialog.png");

    // A client without properties: nothing to choose, "Schedule" stays off.
    d->clientBox()->setCurrentIndex(clientRow(bo));
    EXPECT_EQ(d->propertyBox()->count(), 0);
    EXPECT_FALSE(d->scheduleButton()->isEnabled());

    // The client's properties in list order; choosing one enables "Schedule".
    d->clientBox()->setCurrentIndex(clientRow(ada));
    QStringList expected;
    // This takes the whole property list without filtering by client, which works because both
    // properties belong to Ada. A property added to the fixture for Bo would have to be filtered
    // out here.
    for (const auto& property : providers.propertyListProvider().state())
        expected << property->name;
    EXPECT_EQ(comboTexts(d->propertyBox()), expected);
    EXPECT_EQ(d->propertyBox()->currentIndex(), -1);
    EXPECT_FALSE(d->scheduleButton()->isEnabled());
    d->propertyBox()->setCurrentIndex(d->propertyBox()->findData(cabin.id));
    EXPECT_TRUE(d->scheduleButton()->isEnabled());
    EXPECT_EQ(d->propertyId(), cabin.id);

    // Changing the client clears the property again.
    d->clientBox()->setCurrentIndex(clientRow(bo));
    EXPECT_FALSE(d->propertyId().has_value());
    EXPECT_FALSE(d->scheduleButton()->isEnabled());
    // Going back to Ada must not bring the cabin back: the earlier choice is dropped, not
    // remembered per client.
    d->clientBox()->setCurrentIndex(clientRow(ada));
    EXPECT_FALSE(d->propertyId().has_value());
    EXPECT_FALSE(d->scheduleButton()->isEnabled());
}

TEST_F(AddJobDialogTest, DefaultsAreHandedOverAndTheDialogCloses)
{
    // The dialog reads the clock itself at some moment between these two readings, so its default
    // date can be checked as a range without knowing the exact instant.
    const DateTime before = DateTime::now();
    AddJobDialog* d = openDialog();
    const DateTime after = DateTime::now();
    EXPECT_EQ(comboTexts(d->serviceTypeBox()),
              QStringList({"standardClean", "deepClean", "moveInOut", "postConstruction", "carpetCleaning",
                           "windowCleaning", "turnoverClean", "custom"}));
    EXPECT_EQ(d->timeSlotEdit()->text(), "09:00-11:00");
    EXPECT_EQ(d->findChild<QLabel*>("addJobHoursValue")->text(), "2.0h");
    EXPECT_EQ(dateText(), "Date: " + formatIsoDay(before.addSecs(86400)));

    d->clientBox()->setCurrentIndex(clientRow(ada));
    d->propertyBox()->setCurrentIndex(d->propertyBox()->findData(home.id));
    QTest::mouseClick(d->scheduleButton(), Qt::LeftButton);

    // The ASSERT stops the test here if nothing was handed over, since front() on an empty vector
    // is undefined.
    ASSERT_EQ(saved.size(), 1u);
    const NewJob& job = saved.front();
    EXPECT_EQ(job.clientId, ada.id);
    EXPECT_EQ(job.propertyId, home.id);
    EXPECT_EQ(job.serviceType, ServiceType::standardClean);
    EXPECT_EQ(job.scheduledTime, "09:00-11:00");
    // Exact comparison is fine for these values, because halves such as 0.5 and 2.5 have an exact
    // binary form.
    EXPECT_EQ(job.estimatedHours, 2.0);
    // Exactly 24 hours after the dialog opened, time of day included.
    EXPECT_GE(job.scheduledDate, before.addSecs(86400));
    EXPECT_LE(job.scheduledDate, after.addSecs(86400));
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST_F(AddJobDialogTest, TimeSlotServiceTypeAndHoursAreTakenAsChosen)
{
    // The slider counts half hours, so the hours are its value divided by two: 5 becomes 2.5 and
    // 16 becomes 8.0. The typed texts include an empty one and free wording, because the time slot
    // is handed over as typed and not parsed.
    const struct {
        const char* typed;
        int halfHours;
        double hours;
        const char* label;
    } cases[] = {{"", 1, 0.5, "0.5h"}, {"whenever suits", 5, 2.5, "2.5h"}, {"7-9pm", 16, 8.0, "8.0h"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // saved outlives the single round, so without this the second case would find two jobs and
        // fail the size check.
        saved.clear();
        AddJobDialog* d = openDialog();
        d->clientBox()->setCurrentIndex(clientRow(ada));
        d->propertyBox()->setCurrentIndex(0);
        d->serviceTypeBox()->setCurrentIndex(d->serviceTypeBox()->findText("windowCleaning"));
        // The field starts with "09:00-11:00" and key clicks only add to it. For the empty case no
        // key is pressed, and the field has to be empty already.
        d->timeSlotEdit()->clear();
        QTest::keyClicks(d->timeSlotEdit(), c.typed);
        d->hoursSlider()->setValue(c.halfHours);
        EXPECT_EQ(d->findChild<QLabel*>("addJobHoursValue")->text(), c.label);
        QTest::mouseClick(d->scheduleButton(), Qt::LeftButton);
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].scheduledTime, c.typed);
        EXPECT_EQ(saved[0].estimatedHours, c.hours);
        EXPECT_EQ(saved[0].serviceType, ServiceType::windowCleaning);
    }
}

TEST_F(AddJobDialogTest, PickedDayIsStoredAtMidnightAndDismissingChangesNothing)
{
    AddJobDialog* d = openDialog();
    // Still carries the time of day at which the dialog opened, so the later comparison also
    // notices if dismissing the picker cut it down to midnight.
    const DateTime opened = d->scheduledDate();

    // Dismissed: nothing changes.
    QTest::mouseClick(d->dateButton(), Qt::LeftButton);
    // The picker is found right after the click, so opening it must not block in an event loop of
    // its own. It also has to be a descendant of the dialog for findChild to see it.
    auto* picker = d->findChild<DatePickerDialog*>();
    ASSERT_NE(picker, nullptr);
    const QDate today = DateTime::now().date();
    EXPECT_EQ(picker->calendar()->minimumDate(), today);
    // 31536000 seconds are 365 days of 86400 seconds.
    EXPECT_EQ(picker->calendar()->maximumDate(), DateTime::now().addSecs(31536000).date());
    EXPECT_EQ(picker->selectedDate(), opened.date());
    picker->reject();
    // Carries out pending deleteLater calls now. findChild returns a single match, so a dismissed
    // picker still hanging under the dialog could be mistaken for the one opened next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(d->scheduledDate(), opened);

    // Picked: that day at local midnight.
    QTest::mouseClick(d->dateButton(), Qt::LeftButton);
    picker = d->findChild<DatePickerDialog*>();
    ASSERT_NE(picker, nullptr);
    // Forty days ahead lies inside the calendar's range of 365 days, so the calendar accepts the
    // date as given.
    const QDate day = today.addDays(40);
    picker->calendar()->setSelectedDate(day);
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    EXPECT_EQ(d->scheduledDate(), DateTime::fromLocal(day.year(), day.month(), day.day()));
    EXPECT_EQ(dateText(), "Date: " + day.toString(Qt::ISODate));

    d->clientBox()->setCurrentIndex(clientRow(ada));
    d->propertyBox()->setCurrentIndex(0);
    QTest::mouseClick(d->scheduleButton(), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].scheduledDate.hour(), 0);
    EXPECT_EQ(saved[0].scheduledDate.minute(), 0);
    EXPECT_EQ(saved[0].scheduledDate.date(), day);
}

TEST_F(AddJobDialogTest, CancelHandsNothingOver)
{
    AddJobDialog* d = openDialog();
    d->clientBox()->setCurrentIndex(clientRow(ada));
    d->propertyBox()->setCurrentIndex(0);
    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(d->isVisible());
}

TEST_F(AddJobDialogTest, EmptyFieldsSayWhatTheyWaitForAndEveryServiceTypeShows)
{
    AddJobDialog* d = openDialog();
    EXPECT_EQ(d->clientBox()->placeholderText(), "Choose a client");
    // The hint follows the state of the client box: no client yet, a client without properties,
    // then a client with some.
    EXPECT_EQ(d->propertyBox()->placeholderText(), "Choose a client first");
    d->clientBox()->setCurrentIndex(clientRow(bo));
    EXPECT_EQ(d->propertyBox()->placeholderText(), "This client has no properties");
    d->clientBox()->setCurrentIndex(clientRow(ada));
    EXPECT_EQ(d->propertyBox()->placeholderText(), "Choose a property");

    // The drop-down opens as a list below the field with all eight service types in view.
    d->serviceTypeBox()->showPopup();
    QAbstractItemView* view = d->serviceTypeBox()->view();
    ASSERT_TRUE(view->isVisible());
    // A scroll bar maximum of 0 means there is nothing to scroll to. The loop then checks that
    // each row lies wholly inside the viewport.
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    for (int row = 0; row < d->serviceTypeBox()->count(); ++row)
        EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 0)))) << row;
    // The list is a window of its own, so both positions are turned into screen coordinates before
    // they are compared.
    EXPECT_GE(view->mapToGlobal(QPoint(0, 0)).y(), d->serviceTypeBox()->mapToGlobal(QPoint(0, 0)).y());
    if (qEnvironmentVariableIsSet("BRIGHTWICK_SCREENSHOTS"))
        view->window()->grab().save(qEnvironmentVariable("BRIGHTWICK_SCREENSHOTS") + "/service_type_list.png");
    d->serviceTypeBox()->hidePopup();
}

TEST_F(AddJobDialogTest, TheHoursTipShowsTheNewValueOverTheHandle)
{
    AddJobDialog* d = openDialog();
    QSlider* slider = d->hoursSlider();
    slider->setFocus(Qt::TabFocusReason);
    // One key press moves the slider by one half hour, from 4 to 5, which takes the hours from 2.0
    // to 2.5.
    QTest::keyClick(slider, Qt::Key_Right);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "2.5h"); // the new value, as the label says it
    EXPECT_EQ(d->findChild<QLabel*>("addJobHoursValue")->text(), "2.5h");

    QWidget* tip = nullptr;
    // QToolTip offers no access to its widget, so the tip is looked up among the top-level windows
    // by the object name Qt gives it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "qtooltip_label" && w->isVisible())
            tip = w;
    ASSERT_NE(tip, nullptr);
    // QSlider's initStyleOption is protected, so the option is filled by hand. Range and position
    // must match the slider, or the style would place the handle somewhere else.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QPoint handleCentre = slider->mapToGlobal(handle.center());
    // The tip has to span the handle's centre sideways and end no lower than the handle's top
    // edge, so that it does not cover the handle.
    EXPECT_LE(tip->geometry().left(), handleCentre.x());
    EXPECT_GE(tip->geometry().right(), handleCentre.x());
    EXPECT_LE(tip->geometry().bottom(), slider->mapToGlobal(handle.topLeft()).y());
    // The tip is shared by the whole application and would otherwise stay up for the tests that
    // follow.
    QToolTip::hideText();
}

TEST_F(AddJobDialogTest, TabFollowsTheReadingOrderWithoutHiddenStops)
{
    AddJobDialog* d = openDialog();
    d->clientBox()->setFocus(Qt::TabFocusReason);
    QStringList order;
    // Eight presses visit the seven other stops and then wrap round to the client box, which shows
    // that the chain is closed.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    // "Schedule" is disabled until a client and a property are chosen, so Tab passes over it; the parts of
    // "Repeats" shown only when it repeats are no stops while it does not.
    EXPECT_EQ(order, QStringList({"addJobProperty", "addJobServiceType", "addJobDate", "repeatChoice", "addJobTimeSlot",
                                  "addJobHours", "addJobCancel", "addJobClient"}));
}

} // namespace
} // namespace brightwick
