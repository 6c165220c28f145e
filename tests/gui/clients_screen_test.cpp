// The clients list over a real store: search by name, e-mail and phone, the status filter, the add
// dialog's checks, edits that keep the record's identity, deleting with the counts in the confirmation,
// and the keys of the list.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "support/screen_fixture_gui.h"
#include "support/temp_store.h"
#include "ui/dialogs/add_client_dialog.h"
#include "ui/screens/client_detail_screen.h"
#include "ui/screens/clients_screen.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/floating_action_button.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {
namespace {

// Checks the clients list from the outside: what it shows, finds and filters, and what its add,
// edit and delete paths leave in the store. Each test adds records through the providers, shows
// the screen as the navigator's root, acts by mouse, key or menu, and then compares the row titles
// and the provider's records. Dialogs and menus are looked up by type or object name right after
// the action that opens them, so they must open without blocking. New clients come first in the
// list, and the tests rely on this when they address row 0.
class ClientsScreenTest : public test::ScreenFixture {
protected:
    // A new client starts as a lead, so any other status takes a second step through updateClient.
    // The record returned is then the updated one, with its current status and times.
    Client addClient(const QString& first, const QString& last, const QString& email, const QString& phone,
                     ClientStatus status = ClientStatus::lead)
    {
        Client client = providers.clientListProvider().add(first, last, email, phone, ClientType::residential);
        if (status != ClientStatus::lead)
            client = providers.clientListProvider().updateClient(client.copyWith({.status = status}));
        return client;
    }
    // Call it after seeding when the first state matters. Records added later reach the screen
    // through the providers, as the delete test with Bob shows.
    ClientsScreen* showScreen()
    {
        auto* screen = new ClientsScreen(providers, navigator);
        showRoot(screen, 700, 600);
        return screen;
    }
    // Reads the rows in the order shown, so the comparisons check the sorting as well as the
    // filtering.
    static QStringList titles(ClientsScreen* screen)
    {
        QStringList out;
        for (int row = 0; row < screen->model()->rowCount(); ++row)
            out << screen->model()->index(row, 0).data().toString();
        return out;
    }
    // Opens a row's menu through its painted button and picks an entry.
    static void rowMenu(ClientsScreen* screen, int row, const QString& entry)
    {
        // Part 1 of a row is its menu button. It is painted and not a widget, so it is activated
        // through the view and not clicked.
        screen->listView()->activate(screen->model()->index(row, 0), 1);
        choose(screen, "clientRowMenu", entry);
    }
};

TEST_F(ClientsScreenTest, SearchFindsNamesEmailAndPhoneAndCombinesWithTheStatusFilter)
{
    addClient("Cy", "Park", "cy@park.net", "555 0300", ClientStatus::active);
    addClient("Bob", "Stone", "bob@stone.org", "207.555.0199");
    addClient("Ada", "McKenzie", "ada@example.com", "(207) 555-0101", ClientStatus::active);
    ClientsScreen* screen = showScreen();
    // The tester watches the model's signals for the rest of the test and aborts it on the first
    // inconsistency, so each search and filter change below also checks that rows are inserted and
    // removed correctly.
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(titles(screen), QStringList({"Ada McKenzie", "Bob Stone", "Cy Park"})); // newest first
    EXPECT_EQ(screen->model()->index(0, 0).data(cardrole::Lines).toStringList(),
              QStringList{"ada@example.com | (207) 555-0101"});
    EXPECT_EQ(screen->model()->index(0, 0).data(cardrole::ChipText).toString(), "active");
    // The avatar takes the first letters of first and last name.
    EXPECT_EQ(screen->model()->index(0, 0).data(cardrole::Avatar).toString(), "AM");

    QLineEdit* search = screen->searchField();
    EXPECT_EQ(search->placeholderText(), "Search clients...");
    EXPECT_FALSE(screen->clearSearchAction()->isVisible());
    // The phone cases compare digits only: "207-555-01" becomes 20755501, which is found in Ada's
    // 2075550101 and Bob's 2075550199 but not in Cy's 5550300. "MCKEN" shows that case is ignored,
    // and "stone.org" is found in the e-mail address alone.
    const struct {
        const char* typed;
        QStringList expected;
    } cases[] = {
        {"MCKEN", {"Ada McKenzie"}},      {"stone.org", {"Bob Stone"}},
        {"2075550101", {"Ada McKenzie"}}, {"207-555-01", {"Ada McKenzie", "Bob Stone"}},
        {"555 03", {"Cy Park"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        search->clear();
        // The keys arrive one at a time, so the list is filtered for every prefix on the way. The
        // check follows at once, so the search must not wait for a pause in typing.
        QTest::keyClicks(search, c.typed);
        EXPECT_EQ(titles(screen), c.expected);
    }
    EXPECT_TRUE(screen->clearSearchAction()->isVisible());

    // The filter on active keeps Ada and Cy; with the search, only matches of both.
    QTest::mouseClick(screen->filterButton(), Qt::LeftButton);
    choose(screen, "clientsFilterMenu", "active");
    EXPECT_TRUE(screen->statusChip()->isVisible());
    EXPECT_EQ(screen->statusChip()->text(), "Status: active");
    // The field still holds "555 03" from the last case. Ada is active but does not match it, so
    // only Cy is left.
    EXPECT_EQ(titles(screen), QStringList({"Cy Park"}));
    search->clear();
    QTest::keyClicks(search, "bob");
    // Bob matches the text but is a lead, so the filter on active leaves nothing and the empty
    // state appears.
    EXPECT_EQ(titles(screen), QStringList());
    EXPECT_TRUE(screen->emptyState()->isVisible());
    EXPECT_EQ(screen->emptyState()->title(), "No clients found");

    screen->clearSearchAction()->trigger();
    EXPECT_EQ(search->text(), "");
    EXPECT_FALSE(screen->clearSearchAction()->isVisible());
    // Clearing the search leaves the status filter on, so both active clients are back and Bob is
    // still hidden.
    EXPECT_EQ(titles(screen), QStringList({"Ada McKenzie", "Cy Park"}));
    // Clicking the chip removes the filter, and with the search already empty all three clients
    // return.
    QTest::mouseClick(screen->statusChip(), Qt::LeftButton);
    EXPECT_FALSE(screen->statusFilter().has_value());
    EXPECT_FALSE(screen->statusChip()->isVisible());
    EXPECT_EQ(titles(screen).size(), 3);
}

TEST_F(ClientsScreenTest, AddDialogChecksEveryFieldThenStoresTheClientFirstInTheList)
{
    addClient("Old", "Client", "old@example.com", "1");
    ClientsScreen* screen = showScreen();
    // The key goes to the list and not to a button, so the shortcut has to work while the list has
    // the focus.
    QTest::keyClick(screen->listView(), Qt::Key_N, Qt::ControlModifier);
    auto* dialog = screen->findChild<AddClientDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Add Client");
    EXPECT_EQ(dialog->clientTypeBox()->currentText(), "residential");

    // Only the e-mail is filled in, and wrongly, so a single save attempt has to report all four
    // fields together. Nothing may be stored yet, and the count stays at the one older client.
    QTest::keyClicks(dialog->emailEdit(), "no-at-sign");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->errorOf(dialog->firstNameEdit()), "Required");
    EXPECT_EQ(dialog->errorOf(dialog->lastNameEdit()), "Required");
    EXPECT_EQ(dialog->errorOf(dialog->emailEdit()), "Valid email required");
    EXPECT_EQ(dialog->errorOf(dialog->phoneEdit()), "Required");
    EXPECT_EQ(providers.clientListProvider().state().size(), 1u);

    QTest::keyClicks(dialog->firstNameEdit(), " Grace ");
    QTest::keyClicks(dialog->lastNameEdit(), "Hopper");
    // setText replaces the rejected "no-at-sign", where typed keys would be added to it. The mixed
    // case is there to show that the address is stored in lower case.
    dialog->emailEdit()->setText("Grace@Navy.MIL");
    QTest::keyClicks(dialog->phoneEdit(), "207 555 0123");
    // A business name of spaces alone is stored as no value and not as an empty text, so the title
    // falls back to the person's name.
    QTest::keyClicks(dialog->businessNameEdit(), "   ");
    dialog->clientTypeBox()->setCurrentText("commercial");
    QTest::keyClick(dialog->phoneEdit(), Qt::Key_Return); // Enter saves
    EXPECT_FALSE(dialog->isVisible());

    const ClientPtr stored = providers.clientListProvider().state().front();
    EXPECT_EQ(stored->firstName, "Grace");
    EXPECT_EQ(stored->email, "grace@navy.mil");
    EXPECT_EQ(stored->businessName, std::nullopt);
    EXPECT_EQ(stored->clientType, ClientType::commercial);
    EXPECT_EQ(stored->status, ClientStatus::lead);
    EXPECT_EQ(titles(screen).front(), "Grace Hopper");
    // Grace was stored as a lead, so a filter on active must hide her although she was only just
    // added.
    screen->setStatusFilter(ClientStatus::active);
    EXPECT_FALSE(titles(screen).contains("Grace Hopper"));
}

TEST_F(ClientsScreenTest, EditKeepsIdAndCreationTimeAndMovesTheUpdateTime)
{
    const Client ada = addClient("Ada", "Lovelace", "ada@example.com", "555-0100");
    ClientsScreen* screen = showScreen();
    // The menu opens the same dialog class as adding does, but filled from the record and with its
    // own title.
    rowMenu(screen, 0, "edit");
    auto* dialog = screen->findChild<AddClientDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Edit Client");
    EXPECT_EQ(dialog->phoneEdit()->text(), "555-0100");
    dialog->phoneEdit()->setText("555-0199");
    dialog->businessNameEdit()->setText("Analytical Engines");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

    const ClientPtr stored = providers.clientListProvider().find(ada.id);
    ASSERT_NE(stored, nullptr);
    // Still one client, so the save replaced the record and did not add a second one.
    EXPECT_EQ(providers.clientListProvider().state().size(), 1u);
    EXPECT_EQ(stored->phone, "555-0199");
    EXPECT_EQ(stored->businessName, QString("Analytical Engines"));
    EXPECT_EQ(stored->createdAt, ada.createdAt);
    EXPECT_GT(stored->updatedAt, ada.updatedAt);
    // Once a business name is set, the row shows it in place of the person's name, without a
    // reload by the test.
    EXPECT_EQ(titles(screen), QStringList({"Analytical Engines"}));
}

TEST_F(ClientsScreenTest, DeleteCountsWhatRefersToTheClientAndTakesItAlongOnlyWhenChosen)
{
    const Client ada = addClient("Ada", "Lovelace", "ada@example.com", "1");
    // Two properties, one job and one invoice give the question both plural and singular forms to
    // build.
    const Property home = providers.propertyListProvider().add(ada.id, "Home", "1 Elm St", "Portland", "ME", "04101",
                                                               PropertyType::house);
    const Property cabin = providers.propertyListProvider().add(ada.id, "Cabin", "9 Lake Rd", "Bethel", "ME", "04217",
                                                                PropertyType::house);
    const Job job = providers.jobListProvider().add(ada.id, home.id, DateTime::fromLocal(2025, 1, 5), "09:00",
                                                    ServiceType::deepClean, 2.0);
    const Invoice invoice =
        providers.invoiceListProvider().add(ada.id, DateTime::fromLocal(2025, 2, 1), {}, 100, 0, 100);
    ClientsScreen* screen = showScreen();

    // Cancel keeps everything; the Delete key asks the same question.
    screen->listView()->setFocus();
    // The Delete key acts on the current row, so a row has to be made current first.
    screen->listView()->setCurrentIndex(screen->model()->index(0, 0));
    QTest::keyClick(screen->listView(), Qt::Key_Delete);
    auto* dialog = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Delete Client?");
    EXPECT_EQ(dialog->message(), "Are you sure you want to delete Ada Lovelace?\n\nThey have "
                                 "2 properties, 1 job and 1 invoice. Invoices are always kept.");
    auto* cascade = dialog->findChild<QCheckBox*>("deleteClientCascade");
    ASSERT_NE(cascade, nullptr);
    // The checkbox counts only what it would delete, so the invoice is missing from its numbers
    // and named as kept.
    EXPECT_EQ(cascade->text(), "Also delete their 2 properties and 1 job (invoices are kept)");
    // Unticked by default: taking the other records along must be an explicit choice.
    EXPECT_FALSE(cascade->isChecked());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_NE(providers.clientListProvider().find(ada.id), nullptr);

    // Chosen: the properties and jobs go with the client, the invoice stays.
    rowMenu(screen, 0, "delete");
    dialog = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(dialog, nullptr);
    // The first dialog was cancelled, so the question is opened again, this time from the row
    // menu, and the box is ticked before confirming.
    dialog->findChild<QCheckBox*>("deleteClientCascade")->setChecked(true);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(providers.clientListProvider().find(ada.id), nullptr);
    EXPECT_TRUE(providers.propertyListProvider().state().empty());
    EXPECT_EQ(providers.jobListProvider().find(job.id), nullptr);
    // The invoice outlives its client even with the box ticked, so code that reads invoices must
    // cope with a client id that finds nothing.
    EXPECT_NE(providers.invoiceListProvider().find(invoice.id), nullptr);
    EXPECT_TRUE(screen->emptyState()->isVisible());
    (void)cabin;
}

TEST_F(ClientsScreenTest, DeleteWithoutTheChoiceLeavesTheRecordsThatReferToTheClient)
{
    const Client ada = addClient("Ada", "Lovelace", "ada@example.com", "1");
    const Property home = providers.propertyListProvider().add(ada.id, "Home", "1 Elm St", "Portland", "ME", "04101",
                                                               PropertyType::house);
    ClientsScreen* screen = showScreen();
    rowMenu(screen, 0, "delete");
    auto* dialog = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(providers.clientListProvider().find(ada.id), nullptr);
    // With the box left unticked only the client goes. The property stays and still holds the id
    // of the deleted client.
    EXPECT_NE(providers.propertyListProvider().find(home.id), nullptr);

    // A client nothing refers to is asked about without the choice.
    addClient("Bob", "Stone", "bob@example.com", "2");
    // Ada is gone, so Bob is the only client and stands in row 0.
    rowMenu(screen, 0, "delete");
    dialog = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(dialog, nullptr);
    // The property left over refers to Ada and not to Bob. His question therefore has no checkbox,
    // and its message ends after the first sentence.
    EXPECT_EQ(dialog->findChild<QCheckBox*>("deleteClientCascade"), nullptr);
    EXPECT_EQ(dialog->message(), "Are you sure you want to delete Bob Stone?");
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
}

TEST_F(ClientsScreenTest, KeysFocusTheSearchAndOpenTheCurrentClient)
{
    const Client ada = addClient("Ada", "Lovelace", "ada@example.com", "1");
    ClientsScreen* screen = showScreen();
    // The focus starts on the list, so the check below shows that the shortcut really moved it to
    // the search field.
    screen->listView()->setFocus();
    QTest::keyClick(screen->listView(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(screen->searchField()->hasFocus());

    screen->listView()->setFocus();
    screen->listView()->setCurrentIndex(screen->model()->index(0, 0));
    QTest::keyClick(screen->listView(), Qt::Key_Return);
    // The list itself is the root and does not count, so one opened page gives a depth of 1.
    ASSERT_EQ(navigator.depth(), 1);
    auto* detail = qobject_cast<ClientDetailScreen*>(navigator.top()->content());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->clientId(), ada.id);
    EXPECT_EQ(navigator.top()->title(), "Ada Lovelace");

    // Back: the search text and the filter are as they were.
    screen->searchField()->setText("ada");
    // The text was set while the detail page lay on top. It is still there after going back,
    // because the list screen is kept and not built anew.
    navigator.pop();
    EXPECT_EQ(screen->searchField()->text(), "ada");
}

} // namespace
} // namespace brightwick
