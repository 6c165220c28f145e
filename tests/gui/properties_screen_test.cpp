// The properties list over a real store: rows with their owner and size, "Add a client first", the add
// dialog's checks and numbers, edits that keep the record's identity, and deleting.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "support/screen_fixture_gui.h"
#include "support/temp_store.h"
#include "ui/dialogs/add_property_dialog.h"
#include "ui/screens/properties_screen.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/floating_action_button.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/value_menu.h"
#include "views/property_views.h"

namespace brightwick {
namespace {

// Drives the real properties screen with key presses and clicks, then checks both what the list
// shows and what the providers hold. Records go in through the provider container inherited from
// the fixture, the screen's model picks them up, and the dialogs write back to the same container,
// so a test can compare both ends. Tests that open a dialog for a property add its client first,
// because the dialog needs one to choose. Dialogs are looked up as children of the screen or
// through the fixture's findDialog, and are answered while the test keeps running.
class PropertiesScreenTest : public test::ScreenFixture {
protected:
    Client addClient(const QString& first, const QString& last, std::optional<QString> business = std::nullopt)
    {
        return providers.clientListProvider().add(first, last, first + "@example.com", "1", ClientType::residential,
                                                  business);
    }
    // The returned pointer is only borrowed: the fixture owns the screen, and a second call in the
    // same test would destroy the first one.
    PropertiesScreen* showScreen()
    {
        auto* screen = new PropertiesScreen(providers, navigator);
        screen->resize(700, 600);
        screen->show();
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this method must
        // return the screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen));
        shown.reset(screen);
        return screen;
    }

    // Declared in the derived fixture, so it is destroyed before the base's providers and
    // navigator, which the screen was built on.
    std::unique_ptr<PropertiesScreen> shown;
};

TEST_F(PropertiesScreenTest, RowsShowOwnerAndSizeAndTheAddButtonWantsAClient)
{
    PropertiesScreen* screen = showScreen();
    // Stays attached for the rest of the test, so the adds and the removal below are checked as
    // well; Fatal aborts at the first inconsistent model signal.
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(screen->emptyState()->isVisible());
    EXPECT_EQ(screen->emptyState()->title(), "No properties yet");

    // Properties without clients: no owner line; the add button opens nothing.
    providers.propertyListProvider().add("gone", "Loft", "5 Mill St", "Bath", "ME", "04530", PropertyType::vrbo);
    // The store now holds a property but still no client, so the click must end in the message and
    // not in a dialog.
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    ASSERT_NE(MessageBar::current(screen), nullptr);
    EXPECT_EQ(MessageBar::current(screen)->text(), "Add a client first");
    EXPECT_EQ(screen->findChild<AddPropertyDialog*>(), nullptr);
    EXPECT_EQ(screen->model()->index(0, 0).data(cardrole::Lines).toStringList(),
              QStringList{"5 Mill St, Bath, ME 04530"});

    const Client ada = addClient("Ada", "Lovelace", QString("Labs"));
    providers.propertyListProvider().add(ada.id, "Home", "1 Elm St", "Portland", "ME", "04101", PropertyType::airbnb,
                                         1500);
    // Home was added second but is expected in row 0, which puts Loft in row 1; the row numbers
    // below rely on that.
    const QModelIndex home = screen->model()->index(0, 0);
    EXPECT_EQ(home.data().toString(), "Home");
    EXPECT_EQ(home.data(cardrole::Lines).toStringList(),
              QStringList({"1 Elm St, Portland, ME 04101", "Client: Ada Lovelace"}));
    EXPECT_EQ(home.data(cardrole::Trailing).toString(), "1500 sqft");
    EXPECT_EQ(home.data(cardrole::LeadingIcon).toString(),
              screen->model()->index(1, 0).data(cardrole::LeadingIcon).toString()); // airbnb and vrbo alike
    // Loft was added without a size, which must give an empty text and not "0 sqft".
    EXPECT_EQ(screen->model()->index(1, 0).data(cardrole::Trailing).toString(), "");

    // The owner's deletion removes the line at once.
    providers.clientListProvider().remove(ada.id);
    // The property outlives its client: row 0 is still Home, now with the address line alone
    // instead of two lines.
    EXPECT_EQ(screen->model()->index(0, 0).data(cardrole::Lines).toStringList().size(), 1);
}

TEST_F(PropertiesScreenTest, AddDialogChecksItsFieldsAndReadsTheNumbers)
{
    const Client ada = addClient("Ada", "Lovelace", QString("Labs"));
    PropertiesScreen* screen = showScreen();
    QTest::keyClick(screen, Qt::Key_N, Qt::ControlModifier);
    auto* dialog = screen->findChild<AddPropertyDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Add Property");
    // No client is preselected, even though there is just one, so the owner has to be a deliberate
    // choice.
    EXPECT_EQ(dialog->clientBox()->currentIndex(), -1);
    EXPECT_EQ(dialog->clientBox()->itemText(0), "Ada Lovelace"); // the person, not the business
    EXPECT_EQ(dialog->stateEdit()->text(), "ME");
    EXPECT_EQ(dialog->propertyTypeBox()->currentText(), "house");
    EXPECT_EQ(dialog->propertyTypeBox()->count(), 11);

    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The casts give the braced list one element type; a combo box pointer and line edit pointers
    // would not deduce to a common one.
    for (QWidget* field : {static_cast<QWidget*>(dialog->clientBox()), static_cast<QWidget*>(dialog->nameEdit()),
                           static_cast<QWidget*>(dialog->addressEdit()), static_cast<QWidget*>(dialog->cityEdit()),
                           static_cast<QWidget*>(dialog->zipEdit())})
        EXPECT_EQ(dialog->errorOf(field), "Required") << field->objectName().toStdString();
    EXPECT_EQ(dialog->errorOf(dialog->stateEdit()), "");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(providers.propertyListProvider().state().empty());

    dialog->clientBox()->setCurrentIndex(0);
    // The spaces around the name are there to be trimmed: the stored name is compared with plain
    // "Home" below.
    QTest::keyClicks(dialog->nameEdit(), " Home ");
    QTest::keyClicks(dialog->addressEdit(), "1 Elm St");
    QTest::keyClicks(dialog->cityEdit(), "Portland");
    // Clears the prefilled "ME" to show that an empty state does not block saving and is stored as
    // an empty string.
    dialog->stateEdit()->clear();
    QTest::keyClicks(dialog->zipEdit(), "04101");
    dialog->propertyTypeBox()->setCurrentText("medicalFacility");
    QTest::keyClicks(dialog->squareFeetEdit(), " 1,500 ");
    // A comma is accepted as a thousands separator only: " 1,500 " reads as 1500, while "1,5" must
    // be refused and not become 15 or 1.
    QTest::keyClicks(dialog->bedroomsEdit(), "1,5");
    QTest::keyClicks(dialog->bathroomsEdit(), "2.5");
    // A number that does not read is said, not dropped.
    QTest::keyClick(dialog->zipEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->errorOf(dialog->bedroomsEdit()), "A whole number");
    EXPECT_EQ(dialog->errorOf(dialog->squareFeetEdit()), "");
    // An empty number field is valid and is stored as nullopt, so this alone lets the second
    // Return save.
    dialog->bedroomsEdit()->clear();
    QTest::keyClick(dialog->zipEdit(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());

    // Stops the test here if nothing was saved, since front() on an empty list is undefined.
    ASSERT_EQ(providers.propertyListProvider().state().size(), 1u);
    const Property& stored = *providers.propertyListProvider().state().front();
    EXPECT_EQ(stored.clientId, ada.id);
    EXPECT_EQ(stored.name, "Home");
    EXPECT_EQ(stored.state, "");
    EXPECT_EQ(stored.propertyType, PropertyType::medicalFacility);
    EXPECT_EQ(stored.squareFeet, 1500);
    EXPECT_EQ(stored.bedrooms, std::nullopt);
    EXPECT_EQ(stored.bathrooms, 2.5);
}

TEST_F(PropertiesScreenTest, EnterEditsTheCurrentPropertyAndDeleteAsksFirst)
{
    const Client ada = addClient("Ada", "Lovelace");
    const Client bob = addClient("Bob", "Stone");
    Property home = providers.propertyListProvider().add(ada.id, "Home", "1 Elm St", "Portland", "ME", "04101",
                                                         PropertyType::house, 1500, 3, 2.0);
    // Notes the dialog does not show survive the edit.
    home.accessNotes = QString("Key under the mat");
    // Keeps the record as the provider returns it, so the createdAt and updatedAt checks below
    // compare with what was stored just before the dialog's save.
    home = providers.propertyListProvider().update(home);
    PropertiesScreen* screen = showScreen();
    screen->listView()->setFocus();
    screen->listView()->setCurrentIndex(screen->model()->index(0, 0));
    QTest::keyClick(screen->listView(), Qt::Key_Return);
    auto* dialog = screen->findChild<AddPropertyDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Edit Property");
    EXPECT_EQ(dialog->clientBox()->currentText(), "Ada Lovelace");
    EXPECT_EQ(dialog->squareFeetEdit()->text(), "1500");
    EXPECT_EQ(dialog->bathroomsEdit()->text(), "2.0");
    // setText replaces the address already in the field; typed keys would be added to it.
    dialog->addressEdit()->setText("2 Elm St");
    dialog->clientBox()->setCurrentText("Bob Stone");
    // No jobs are booked at this property, so changing its client saves without the question about
    // moving jobs.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

    const PropertyPtr stored = providers.propertyListProvider().find(home.id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(providers.propertyListProvider().state().size(), 1u);
    EXPECT_EQ(stored->address, "2 Elm St");
    EXPECT_EQ(stored->clientId, bob.id);
    EXPECT_EQ(stored->accessNotes, QString("Key under the mat"));
    EXPECT_EQ(stored->createdAt, home.createdAt);
    // Strictly later: a save that left the old time stamp in place would fail here.
    EXPECT_GT(stored->updatedAt, home.updatedAt);

    // Puts the keyboard back on the list after the dialog. No row is selected again, so Delete
    // relies on the edited property still being current.
    screen->listView()->setFocus();
    QTest::keyClick(screen->listView(), Qt::Key_Delete);
    auto* confirm = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), "Delete Property?");
    EXPECT_EQ(confirm->message(), "Are you sure you want to delete \"Home\"?");
    QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
    EXPECT_NE(providers.propertyListProvider().find(home.id), nullptr);

    // Activates the menu part of the row and not the card, which opens the row's menu without
    // needing a mouse position.
    screen->listView()->activate(screen->model()->index(0, 0), RecordCardDelegate::menuPart);
    auto* menu = screen->findChild<ValueMenu*>("propertyRowMenu");
    ASSERT_NE(menu, nullptr);
    menu->findChild<QAction*>("valueMenuEntry_delete")->trigger();
    // Triggering an action from code does not close its menu, so it is closed by hand.
    menu->close();
    confirm = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(providers.propertyListProvider().find(home.id), nullptr);
    EXPECT_TRUE(screen->emptyState()->isVisible());
}

// A property moved to another client: its open jobs may go with it (the question says how many); done ones
// stay with the client they were done for.
TEST_F(PropertiesScreenTest, MovingAPropertyOffersToMoveItsOpenJobs)
{
    const Client ada = addClient("Ada", "Lovelace");
    const Client bob = addClient("Bob", "Stone");
    const Client cy = addClient("Cy", "Young");
    const Property home = providers.propertyListProvider().add(ada.id, "Home", "1 Elm St", "Portland", "ME", "04101",
                                                               PropertyType::house);
    JobListNotifier& jobs = providers.jobListProvider();
    // Returns the id and not the job, because the checks below read each job afresh after the
    // property has moved.
    const auto addJob = [&](JobStatus status) {
        Job job = jobs.add(ada.id, home.id, DateTime::fromLocal(2025, 5, 1, 9), "09:00-11:00",
                           ServiceType::standardClean, 2.0);
        if (status != JobStatus::scheduled)
            job = jobs.updateStatus(job.id, status);
        return job.id;
    };
    const QString next = addJob(JobStatus::scheduled);
    const QString underway = addJob(JobStatus::inProgress);
    const QString done = addJob(JobStatus::completed);
    PropertiesScreen* screen = showScreen();
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move);
        // In the second pass the property goes from Bob to Cy while the jobs are still Ada's. The
        // question must count them all the same, so it cannot look only for jobs of the property's
        // last owner.
        const Client& to = move ? cy : bob; // kept with Ada first, then moved on with the property
        screen->listView()->setFocus();
        screen->listView()->setCurrentIndex(screen->model()->index(0, 0));
        QTest::keyClick(screen->listView(), Qt::Key_Return);
        auto* dialog = screen->findChild<AddPropertyDialog*>();
        ASSERT_NE(dialog, nullptr);
        dialog->clientBox()->setCurrentText(to.fullName());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        auto* ask = findDialog<ConfirmDialog>("confirmDialog");
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->windowTitle(), "Move Open Jobs?");
        // Two of the three jobs count as open, the scheduled one and the one in progress; the
        // completed one is left out.
        EXPECT_EQ(ask->message(), "2 open jobs at Home are still booked for the previous client. Move them to " +
                                      to.fullName() + " as well?");
        QTest::mouseClick(move ? ask->confirmButton() : ask->cancelButton(), Qt::LeftButton);
        // The property moves whichever button is pressed; the answer decides only about the open
        // jobs.
        EXPECT_EQ(providers.propertyListProvider().find(home.id)->clientId, to.id);
        EXPECT_EQ(jobs.find(next)->clientId, move ? to.id : ada.id);
        EXPECT_EQ(jobs.find(underway)->clientId, move ? to.id : ada.id);
        EXPECT_EQ(jobs.find(done)->clientId, ada.id);
        // No event loop runs between the passes, so deferred deletions are carried out here;
        // otherwise the next findChild could return the dialog closed in this pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace brightwick
