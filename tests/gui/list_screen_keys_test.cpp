// The keys every list screen shares (the list screen frame's): Ctrl+N adds, Enter on the focused add
// button presses it, Ctrl+F searches where the list has a search field and Escape clears it; and Enter in
// the scheduling dialog schedules.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include "support/screen_fixture_gui.h"
#include "ui/dialogs/add_job_dialog.h"
#include "ui/screens/cleaners_screen.h"
#include "ui/screens/clients_screen.h"
#include "ui/screens/invoices_screen.h"
#include "ui/screens/jobs_screen.h"
#include "ui/screens/properties_screen.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/floating_action_button.h"
#include "ui/widgets/list_screen_frame.h"

namespace brightwick {
namespace {

class ListScreenKeysTest : public test::ScreenFixture {
protected:
    void SetUp() override
    {
        test::ScreenFixture::SetUp();
        // A client, so that the property, job and invoice dialogs open instead of "Add a client first".
        providers.clientListProvider().add("Ada", "Lovelace", "ada@example.com", "555-0100", ClientType::residential,
                                           std::nullopt);
    }

    // The add dialog open on top of the window, closed again.
    static bool takeDialog(const char* objectName)
    {
        QDialog* dialog = findDialog<QDialog>(objectName);
        if (dialog == nullptr)
            return false;
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }
};

struct ListScreenCase {
    const char* name;
    std::function<QWidget*(ProviderContainer&, Navigator&)> make;
    const char* dialog; // the add dialog's object name
    bool searches;
};

TEST_F(ListScreenKeysTest, EveryListScreenTakesTheSameKeys)
{
    const ListScreenCase cases[] = {
        {"jobs", [](ProviderContainer& p, Navigator& n) { return new JobsScreen(p, n); }, "addJobDialog", false},
        {"invoices", [](ProviderContainer& p, Navigator& n) { return new InvoicesScreen(p, n); }, "addInvoiceDialog",
         false},
        {"clients", [](ProviderContainer& p, Navigator& n) { return new ClientsScreen(p, n); }, "addClientDialog",
         true},
        {"properties", [](ProviderContainer& p, Navigator& n) { return new PropertiesScreen(p, n); },
         "addPropertyDialog", false},
        {"cleaners", [](ProviderContainer& p, Navigator& n) { return new CleanersScreen(p, n); }, "addCleanerDialog",
         false},
    };
    for (const ListScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* screen = c.make(providers, navigator);
        showRoot(screen, 700, 600);
        auto* frame = screen->findChild<ListScreenFrame*>();
        ASSERT_NE(frame, nullptr);

        // Ctrl+N, wherever the focus is on the screen.
        frame->list()->setFocus();
        QTest::keyClick(frame->list(), Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(takeDialog(c.dialog)) << "Ctrl+N";

        // Enter (and Return) on the focused add button, as Space does.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            frame->addButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(frame->addButton(), key);
            EXPECT_TRUE(takeDialog(c.dialog)) << "key " << key;
        }

        // Ctrl+F goes to the search field with its text selected; Escape there clears the search, and an
        // Escape in an empty field passes on.
        QLineEdit* search = frame->searchField();
        EXPECT_EQ(search != nullptr, c.searches);
        if (search != nullptr) {
            search->setText("ada");
            frame->list()->setFocus();
            QTest::keyClick(frame->list(), Qt::Key_F, Qt::ControlModifier);
            EXPECT_TRUE(search->hasFocus());
            EXPECT_EQ(search->selectedText(), "ada");
            QTest::keyClick(search, Qt::Key_Escape);
            EXPECT_EQ(search->text(), "");
            EXPECT_TRUE(search->hasFocus());
        }
        navigator.setRoot(new QWidget);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ListScreenKeysTest, EnterInTheSchedulingDialogSchedulesInsteadOfOpeningTheDatePicker)
{
    auto* screen = new JobsScreen(providers, navigator);
    showRoot(screen, 700, 600);
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    auto* dialog = findDialog<AddJobDialog>("addJobDialog");
    ASSERT_NE(dialog, nullptr);
    const ClientPtr client = providers.clientListProvider().state().front();
    providers.propertyListProvider().add(client->id, "Home", "1 Main St", "Portland", "ME", "04101",
                                         PropertyType::house, std::nullopt, std::nullopt, std::nullopt);
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    dialog = findDialog<AddJobDialog>("addJobDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->clientBox()->setCurrentIndex(0);
    dialog->propertyBox()->setCurrentIndex(0);
    // The date button had the focus last: Enter still schedules.
    dialog->dateButton()->setFocus();
    QTest::keyClick(dialog->dateButton(), Qt::Key_Return);
    EXPECT_EQ(findDialog<QDialog>("datePickerDialog"), nullptr);
    EXPECT_EQ(providers.jobListProvider().state().size(), 1u);
}

} // namespace
} // namespace brightwick
