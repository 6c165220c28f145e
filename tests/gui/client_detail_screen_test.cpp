// The client detail page over a real store: the cards and tabs with their figures, the status change,
// editing, notes added, edited and deleted, and a client that goes away while the page is open.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "support/screen_fixture_gui.h"
#include "support/temp_store.h"
#include "ui/dialogs/add_client_dialog.h"
#include "ui/dialogs/note_dialog.h"
#include "ui/screens/client_detail/note_card_delegate.h"
#include "ui/screens/client_detail_screen.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/status_chip.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {
namespace {

// Drives the client detail page over a real store and checks what it shows and what it writes
// back. The tests seed records through the providers, or straight into the store for invoices,
// then open the page and read its cards, chips, rows and list models. The static helpers find the
// page's widgets by object name and read label and value from their accessible texts, so page and
// tests share those names. Store, providers and navigator come from the base fixture. Invoices put
// into the store reach the page only once the invoice provider is refreshed, and checks follow an
// action directly, so the page has to update within the call.
class ClientDetailTest : public test::ScreenFixture {
protected:
    ClientDetailScreen* open(const QString& clientId) { return openPage<ClientDetailScreen>(clientId, 900, 700); }
    // Stores an invoice under its number as the id, so a second call with the same number puts it
    // under the same key. The provider is bypassed, which lets a test set any mix of status, total
    // and payment, but the caller must refresh the invoice provider afterwards.
    void putInvoice(const QString& clientId, const QString& number, InvoiceStatus status, double total, double paid = 0)
    {
        Invoice invoice{.id = number,
                        .invoiceNumber = number,
                        .clientId = clientId,
                        .total = total,
                        .status = status,
                        .dueDate = DateTime::fromLocal(2025, 1, 5),
                        .createdAt = DateTime::now(),
                        .updatedAt = DateTime::now()};
        // With paid left at 0 the invoice has no payment entry, even when its status is paid.
        // INV-1 below relies on this to show that revenue does not come from the payment list.
        if (paid != 0)
            invoice.payments.push_back(Payment{.id = number + "-p", .invoiceId = number, .amount = paid});
        temp.store().put("invoices", invoice.id, invoice.toJson());
    }
    // Reads one role from each row in model order, so an expected list checks the order as well as
    // the content.
    static QStringList texts(CardRowModel* model, int role = Qt::DisplayRole)
    {
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data(role).toString();
        return out;
    }
    // The label is matched against the accessible name and the value comes from the accessible
    // description. A missing card gives "(none)", which tells it apart from a card with an empty
    // value in a failure message.
    static QString infoValue(ClientDetailScreen* screen, const QString& label)
    {
        for (QWidget* card : screen->findChildren<QWidget*>("clientInfoCard"))
            if (card->accessibleName() == label)
                return card->accessibleDescription();
        return "(none)";
    }
    // Joins each row as name=value, in the order findChildren returns them, so label and value are
    // compared together.
    static QStringList overviewRows(ClientDetailScreen* screen)
    {
        QStringList out;
        for (QWidget* row : screen->findChildren<QWidget*>("clientInfoRow"))
            out << row->accessibleName() + "=" + row->accessibleDescription();
        return out;
    }
    static QString stat(ClientDetailScreen* screen, const QString& label)
    {
        for (QWidget* chip : screen->findChildren<QWidget*>("clientStatChip"))
            if (chip->accessibleName() == label)
                return chip->accessibleDescription();
        return "(none)";
    }
};

TEST_F(ClientDetailTest, CardsTabsAndFiguresFollowTheClientsRecords)
{
    // The business name is set here because the page title and the Business row both depend on it.
    Client ada = providers.clientListProvider().add("Ada", "Lovelace", "ada@example.com", "555-0100",
                                                    ClientType::shortTermRental, QString("Lovelace Labs"));
    const Property home = providers.propertyListProvider().add(ada.id, "Home", "1 Elm St", "Portland", "ME", "04101",
                                                               PropertyType::townhouse);
    // This property and INV-5 belong to the client id "other". If the page did not filter by
    // client, the property count and the revenue below would both be too high.
    providers.propertyListProvider().add("other", "Elsewhere", "2 Oak St", "Bath", "ME", "04530", PropertyType::house);
    JobListNotifier& jobs = providers.jobListProvider();
    const Job done =
        jobs.add(ada.id, home.id, DateTime::fromLocal(2025, 1, 5), "09:00-11:00", ServiceType::deepClean, 2);
    jobs.updateStatus(done.id, JobStatus::completed);
    // No property has the id "gone-property", so this job tests a reference that cannot be
    // resolved. The job must still be listed and counted.
    jobs.add(ada.id, "gone-property", DateTime::fromLocal(2025, 1, 6), "10:00", ServiceType::custom, 2);
    const Job progress = jobs.add(ada.id, home.id, DateTime::fromLocal(2025, 1, 7), "12:00", ServiceType::custom, 2);
    // Left in progress, this job counts in the total of 3 but in neither Completed nor Scheduled,
    // which are 1 each.
    jobs.updateStatus(progress.id, JobStatus::inProgress);
    putInvoice(ada.id, "INV-1", InvoiceStatus::paid, 150);
    putInvoice(ada.id, "INV-2", InvoiceStatus::partiallyPaid, 100, 40);
    putInvoice(ada.id, "INV-3", InvoiceStatus::draft, 20.5);
    putInvoice(ada.id, "INV-4", InvoiceStatus::cancelled, 999);
    putInvoice("other", "INV-5", InvoiceStatus::paid, 1000);
    // putInvoice wrote past the provider, so without this refresh the page would open without the
    // five invoices.
    providers.invoiceListProvider().refresh();

    ClientDetailScreen* screen = open(ada.id);
    // The business name takes the place of the person's name in the title; the next test has no
    // business name and gets "Ada Lovelace".
    EXPECT_EQ(navigator.top()->title(), "Lovelace Labs");
    EXPECT_EQ(screen->statusChip()->text(), "lead");
    EXPECT_EQ(infoValue(screen, "Email"), "ada@example.com");
    EXPECT_EQ(infoValue(screen, "Phone"), "555-0100");
    EXPECT_EQ(infoValue(screen, "Properties"), "1");
    // INV-1 counts with its total of 150 although it has no payment entry, while the 40 paid on
    // the partly paid INV-2 is left out.
    EXPECT_EQ(infoValue(screen, "Revenue"), "$150.00"); // payments received: paid invoices only

    QTabBar* tabs = screen->tabBar();
    ASSERT_EQ(tabs->count(), 5);
    EXPECT_EQ(tabs->tabText(4), "Notes");
    EXPECT_EQ(stat(screen, "Total Jobs"), "3");
    EXPECT_EQ(stat(screen, "Completed"), "1");
    EXPECT_EQ(stat(screen, "Scheduled"), "1");
    // INV-2 leaves 100 - 40 = 60 and the draft INV-3 adds 20.50, which makes 80.50, shown in whole
    // dollars as 81. The paid INV-1 and the cancelled INV-4 add nothing.
    EXPECT_EQ(stat(screen, "Outstanding"), "$81");
    EXPECT_EQ(overviewRows(screen).mid(0, 3),
              QStringList({"Type=shortTermRental", "Status=lead", "Business=Lovelace Labs"}));
    EXPECT_EQ(overviewRows(screen).size(), 4); // no "Lead Source"

    tabs->setCurrentIndex(ClientDetailScreen::propertiesTab);
    EXPECT_EQ(texts(screen->propertiesModel()), QStringList{"Home"});
    EXPECT_EQ(texts(screen->propertiesModel(), cardrole::Trailing), QStringList{"townhouse"});
    tabs->setCurrentIndex(ClientDetailScreen::jobsTab);
    ASSERT_EQ(screen->jobsModel()->rowCount(), 3);
    EXPECT_EQ(screen->jobsModel()->index(0, 0).data().toString(), done.jobNumber + " - deepClean");
    // The second line is the property's name, looked up through the job's property id.
    EXPECT_EQ(screen->jobsModel()->index(0, 0).data(cardrole::Lines).toStringList(),
              QStringList({"Jan 5, 2025 at 09:00-11:00", "Home"}));
    EXPECT_EQ(screen->jobsModel()->index(0, 0).data(cardrole::LeadingIcon).toString(), "check_circle");
    EXPECT_EQ(screen->jobsModel()->index(1, 0).data(cardrole::Lines).toStringList().size(), 1); // no property
    tabs->setCurrentIndex(ClientDetailScreen::invoicesTab);
    // The list keeps the draft and the cancelled invoice, though the cancelled one counts in no
    // figure above. INV-5 is another client's and stays out.
    EXPECT_EQ(screen->invoicesModel()->rowCount(), 4);
    EXPECT_TRUE(texts(screen->invoicesModel(), cardrole::ChipText).contains("partiallyPaid"));

    // A payment elsewhere: the page follows.
    putInvoice(ada.id, "INV-3", InvoiceStatus::paid, 20.5, 20.5);
    // INV-3 was put again under the same id, now as paid, and the refresh announces it. Revenue
    // becomes 150 + 20.50 = 170.50, and only the 60 left on INV-2 stays outstanding.
    providers.invoiceListProvider().refresh();
    EXPECT_EQ(infoValue(screen, "Revenue"), "$170.50");
    EXPECT_EQ(stat(screen, "Outstanding"), "$60");

    // Status change through the menu, also to the same status, writes the client.
    const ClientPtr before = providers.clientListProvider().find(ada.id);
    QTest::mouseClick(screen->statusButton(), Qt::LeftButton);
    // The menu is looked up right after the click, so opening it must not block in an event loop
    // of its own.
    auto* menu = screen->findChild<ValueMenu*>("clientStatusMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 6);
    menu->findChild<QAction*>("valueMenuEntry_active")->trigger();
    // The action was triggered from code and not by a click in the popup, so the test closes the
    // menu itself.
    menu->close();
    EXPECT_EQ(providers.clientListProvider().find(ada.id)->status, ClientStatus::active);
    // The pointer in before still has to show the old time, so the provider must store a new
    // record and not change the existing one in place.
    EXPECT_GT(providers.clientListProvider().find(ada.id)->updatedAt, before->updatedAt);
    EXPECT_EQ(screen->statusChip()->text(), "active");
    EXPECT_TRUE(overviewRows(screen).contains("Status=active"));
}

TEST_F(ClientDetailTest, EmptyTabsEditAndAClientThatGoesAway)
{
    const Client ada =
        providers.clientListProvider().add("Ada", "Lovelace", "ada@example.com", "1", ClientType::residential);
    ClientDetailScreen* screen = open(ada.id);
    EXPECT_EQ(navigator.top()->title(), "Ada Lovelace");
    EXPECT_EQ(infoValue(screen, "Revenue"), "$0.00");
    // Outstanding is shown in whole dollars, while Revenue on the line above keeps its cents, also
    // at zero.
    EXPECT_EQ(stat(screen, "Outstanding"), "$0");
    for (const char* empty : {"clientPropertiesListEmpty", "clientJobsListEmpty", "clientInvoicesListEmpty"}) {
        auto* label = screen->findChild<QWidget*>(empty);
        ASSERT_NE(label, nullptr) << empty;
        // These three lists sit on tabs that are not selected, so isVisible() would be false for
        // them whatever they show. Asking the enclosing stack for its current widget works without
        // switching tabs.
        EXPECT_EQ(qobject_cast<QStackedWidget*>(label->parentWidget())->currentWidget(), label) << empty;
    }

    QTest::mouseClick(screen->editButton(), Qt::LeftButton);
    // The dialog is a child of the page and opens without blocking, which is why it can be filled
    // in from here.
    auto* dialog = screen->findChild<AddClientDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->firstNameEdit()->text(), "Ada");
    dialog->lastNameEdit()->setText("King");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    const ClientPtr stored = providers.clientListProvider().find(ada.id);
    EXPECT_EQ(stored->lastName, "King");
    // An edit keeps the creation time and moves only the update time. Here ada is a copy taken
    // before the edit, so it still holds the old values to compare with.
    EXPECT_EQ(stored->createdAt, ada.createdAt);
    EXPECT_GT(stored->updatedAt, ada.updatedAt);
    EXPECT_EQ(navigator.top()->title(), "Ada King");

    // Removed elsewhere (a sync, the list): "Client not found".
    providers.clientListProvider().remove(ada.id);
    // The page stays open and changes to its not-found state with the plain title "Client".
    // Deleting from the page itself, tested further down, closes it instead.
    EXPECT_TRUE(screen->isShowingNotFound());
    EXPECT_EQ(navigator.top()->title(), "Client");
    EXPECT_FALSE(screen->statusButton()->isVisible());
}

TEST_F(ClientDetailTest, NotesAreAddedEditedAndDeleted)
{
    const Client ada =
        providers.clientListProvider().add("Ada", "Lovelace", "ada@example.com", "1", ClientType::residential);
    ClientDetailScreen* screen = open(ada.id);
    screen->tabBar()->setCurrentIndex(ClientDetailScreen::notesTab);
    EXPECT_EQ(screen->notesModel()->rowCount(), 0);
    // isVisible() is enough here because the notes tab is the selected one.
    EXPECT_TRUE(screen->findChild<QWidget*>("clientNotesListEmpty")->isVisible());

    QTest::mouseClick(screen->findChild<QAbstractButton*>("addNoteButton"), Qt::LeftButton);
    auto* dialog = screen->findChild<NoteDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Add Note");
    // Text of spaces alone counts as empty, so the save is refused with an error and the dialog
    // stays open for the next steps.
    QTest::keyClicks(dialog->textEdit(), "   ");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->error(), "Required");
    dialog->textEdit()->setPlainText("Gate code 1234\nDog is friendly ");
    // Control+Return saves, since a plain Return belongs to the multi-line text as a line break.
    QTest::keyClick(dialog->textEdit(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(dialog->isVisible());

    NoteListNotifier& notes = providers.noteListProvider();
    ASSERT_EQ(notes.state().size(), 1u);
    // Copied by value, because the edit below replaces the stored note and its old text and times
    // are still needed for the comparison.
    const Note added = *notes.state().front();
    EXPECT_EQ(added.clientId, ada.id);
    // The trailing space is trimmed, while the line break inside the text is kept.
    EXPECT_EQ(added.text, "Gate code 1234\nDog is friendly");
    ASSERT_EQ(screen->notesModel()->rowCount(), 1);
    const QModelIndex card = screen->notesModel()->index(0, 0);
    EXPECT_EQ(card.data(cardrole::Lines).toStringList(), QStringList{added.text});
    EXPECT_FALSE(card.data(Qt::DisplayRole).toString().contains("edited"));

    // A deleteLater() is carried out only when such events are delivered, and the test runs no
    // event loop of its own here. Without this line findChild could return the closed Add dialog
    // in place of the Edit one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed dialog goes
    // The buttons on a note are parts that the delegate paints and not widgets, so they are
    // activated by index and part number instead of a mouse click.
    screen->notesList()->activate(card, NoteCardDelegate::editPart);
    dialog = screen->findChild<NoteDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Edit Note");
    EXPECT_EQ(dialog->textEdit()->toPlainText(), added.text);
    dialog->textEdit()->setPlainText("Gate code 9876");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    const Note edited = *notes.find(added.id);
    EXPECT_EQ(edited.text, "Gate code 9876");
    EXPECT_EQ(edited.createdAt, added.createdAt);
    EXPECT_GT(edited.updatedAt, added.updatedAt);
    // The index is fetched anew because the edit may have reset the model, which would leave card
    // invalid. The "edited" mark was absent before the change.
    EXPECT_TRUE(screen->notesModel()->index(0, 0).data(Qt::DisplayRole).toString().contains("edited"));

    screen->notesList()->activate(screen->notesModel()->index(0, 0), NoteCardDelegate::deletePart);
    auto* confirm = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), "Delete Note?");
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(notes.state().empty());
}

TEST_F(ClientDetailTest, TheNotesKeepTheKeyboardFocusAcrossAReloadOfEveryList)
{
    const Client ada =
        providers.clientListProvider().add("Ada", "Lovelace", "ada@example.com", "1", ClientType::residential);
    NoteListNotifier& notes = providers.noteListProvider();
    notes.add(ada.id, "Gate code 1234");
    notes.add(ada.id, "Dog is friendly");
    ClientDetailScreen* screen = open(ada.id);
    navigator.activateWindow();
    // A widget only has the keyboard focus while its window is active, so the focus checks below
    // would fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    screen->tabBar()->setCurrentIndex(ClientDetailScreen::notesTab);
    ASSERT_EQ(screen->notesModel()->rowCount(), 2);

    // The keyboard is on the second note's delete button.
    CardListView* list = screen->notesList();
    // Focus, current row and focused part are three separate states, and all three must survive
    // the reload.
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(screen->notesModel()->index(1, 0));
    list->setFocusedPart(NoteCardDelegate::deletePart);
    // The record id is remembered and not the row number, because the note added later may shift
    // the rows.
    const QString noteId = list->currentIndex().data(cardrole::RecordId).toString();
    ASSERT_TRUE(list->hasFocus());

    // Any list the page shows is announced again (a sync import reloads them all), and a note arrives.
    providers.refreshAllLists();
    notes.add(ada.id, "Key under the mat");
    // Deferred deletions go first, then the other pending events. A list that had been rebuilt
    // would be gone by now and the focus with it, so the checks see the settled state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Compares with the pointer taken before the reload, so the same view must still exist; an
    // equal new one would not pass.
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(list->currentIndex().data(cardrole::RecordId).toString(), noteId);
    EXPECT_EQ(list->focusedPart(), NoteCardDelegate::deletePart);
    EXPECT_EQ(screen->notesModel()->rowCount(), 3);
}

TEST_F(ClientDetailTest, DeletingFromThePageGoesBackToTheList)
{
    const Client ada =
        providers.clientListProvider().add("Ada", "Lovelace", "ada@example.com", "1", ClientType::residential);
    // Her notes belong to nobody else: counted in the question and deleted with her, another's kept.
    const Client bob =
        providers.clientListProvider().add("Bob", "Stone", "bob@example.com", "2", ClientType::residential);
    providers.noteListProvider().add(ada.id, "Gate code 1234");
    providers.noteListProvider().add(ada.id, "Dog is friendly");
    const Note bobs = providers.noteListProvider().add(bob.id, "Side door");
    ClientDetailScreen* screen = open(ada.id);
    QTest::mouseClick(screen->deleteButton(), Qt::LeftButton);
    auto* confirm = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), "Delete Client?");
    // Three notes are stored, but only Ada's two are counted. The kinds of record she has none of
    // are not mentioned.
    EXPECT_EQ(confirm->message(), "Are you sure you want to delete Ada Lovelace?\n\nThey have "
                                  "2 notes. Their notes are deleted with them.");
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(providers.clientListProvider().find(ada.id), nullptr);
    // The depth counts the pages opened over the root, so 0 means that the deletion also closed
    // this page.
    EXPECT_EQ(navigator.depth(), 0);
    ASSERT_EQ(providers.noteListProvider().state().size(), 1u);
    EXPECT_EQ(providers.noteListProvider().state().front()->id, bobs.id);
    // Deleted as records are, so that sync deletes them on the other devices too.
    EXPECT_EQ(temp.store().getAll("notes").size(), 1u);
}

} // namespace
} // namespace brightwick
