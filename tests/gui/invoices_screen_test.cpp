// The invoices list over a real store: the row texts and icons, the status filter, deleting after a
// confirmation, the create dialog's figures, and opening an invoice.
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/time/date_format.h"
#include "core/time/money.h"
#include "gui/invoices_fixture.h"
#include "ui/dialogs/add_invoice_dialog.h"
#include "ui/dialogs/payment_dialog.h"
#include "ui/screens/invoice_detail_screen.h"
#include "ui/screens/invoices_screen.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/floating_action_button.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/theme_text.h"
#include "views/invoice_views.h"

namespace brightwick {
namespace {

// Adds a screen built on demand and lookups by invoice id, so that most checks do not depend on
// the order of the rows.
class InvoicesScreenTest : public test::InvoiceFixture {
protected:
    // Called by each test rather than from SetUp, so that a test can first store invoices or
    // remove the client and see how the screen starts from that.
    InvoicesScreen* showScreen()
    {
        auto* screen = new InvoicesScreen(providers, navigator);
        show(screen);
        return screen;
    }
    // Looked up anew at each call, because rows move when invoices are added, filtered or deleted.
    static int rowOf(InvoicesScreen* screen, const QString& id) { return screen->model()->rowOfKey(id); }
    static QVariant cell(InvoicesScreen* screen, const QString& id, int role)
    {
        return screen->model()->index(rowOf(screen, id), 0).data(role);
    }
    static QRect rowRect(InvoicesScreen* screen, int row)
    {
        // In viewport coordinates, so clicks on a card must be sent to listView()->viewport().
        return screen->listView()->visualRect(screen->model()->index(row, 0));
    }
};

// Six invoices cover how status, due date and remainder decide the icon and the outstanding line.
// The fixture adds 5.5% tax, so an amount of 100 has a total of 105.50.
TEST_F(InvoicesScreenTest, RowsShowTheirIconClientDueTotalAndOutstanding)
{
    const Invoice upcoming = addInvoice(100, 10);
    Invoice sentLate = addInvoice(200, -3);
    // The provider returns the changed invoice; the local copy does not follow by itself and is
    // assigned again.
    sentLate = providers.invoiceListProvider().updateStatus(sentLate.id, InvoiceStatus::sent);
    const Invoice cancelledLate =
        providers.invoiceListProvider().updateStatus(addInvoice(50, -3).id, InvoiceStatus::cancelled);
    // Paid through its payments: no remainder, so no outstanding line.
    Invoice settled = addInvoice(100, -3);
    // 50.00 + 55.50 = 105.50, the whole total with tax. Each call returns the updated invoice, so
    // the last result carries the status checked further down.
    settled = providers.invoiceListProvider().addPayment(settled.id, payment(50.0));
    settled = providers.invoiceListProvider().addPayment(settled.id, payment(55.5));
    // Marked paid with a remainder (as a sync can bring it): the check icon and the outstanding line.
    Invoice paidShort = addInvoice(100, -3);
    paidShort.status = InvoiceStatus::paid;
    // Goes through the service because the status is set here with no payment behind it; the list
    // holder learns of it at the refresh below.
    providers.invoiceServiceProvider().update(paidShort);
    // No client has this id. It is added last, so it must also be the top row.
    const Invoice orphan = addInvoice(10, 5, "gone-client");
    providers.invoiceListProvider().refresh();
    InvoicesScreen* screen = showScreen();
    // In Fatal mode an inconsistent model aborts the run at once, where the Warning mode would
    // just log it.
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(screen->model()->rowCount(), 6);
    // Newest first.
    EXPECT_EQ(screen->model()->index(0, 0).data(InvoiceListModel::InvoiceIdRole).toString(), orphan.id);

    struct Expected {
        QString id;
        QString icon;
        ColorRole color;
        // Empty means that the row shows no outstanding line.
        QString outstanding;
    };
    // Totals are amount plus tax: 200 + 11 = 211.00 and 10 + 0.55 = 10.55. The cancelled invoice
    // is unpaid at 52.75, but nothing is shown as outstanding. Of the four that are past due, only
    // the sent one gets the warning icon.
    const Expected cases[] = {
        {upcoming.id, "receipt", ColorRole::accent, "Outstanding: $105.50"},
        {sentLate.id, "warning", ColorRole::danger, "Outstanding: $211.00"},
        {cancelledLate.id, "receipt", ColorRole::accent, ""},
        {settled.id, "check_circle", ColorRole::success, ""},
        {paidShort.id, "check_circle", ColorRole::success, "Outstanding: $105.50"},
        {orphan.id, "receipt", ColorRole::accent, "Outstanding: $10.55"},
    };
    for (const Expected& e : cases) {
        // Names the invoice in a failure message, since all cases share the same three checks.
        SCOPED_TRACE(stored(e.id).invoiceNumber.toStdString());
        EXPECT_EQ(cell(screen, e.id, InvoiceListModel::IconRole).toString(), e.icon);
        // The role carries the colour as a plain int, so the enum class value has to be cast
        // before comparing.
        EXPECT_EQ(cell(screen, e.id, InvoiceListModel::IconColorRole).toInt(), static_cast<int>(e.color));
        EXPECT_EQ(cell(screen, e.id, InvoiceListModel::OutstandingRole).toString(), e.outstanding);
    }
    // The test never sets this status; it follows from the two payments.
    EXPECT_EQ(settled.status, InvoiceStatus::paid);
    // Being late changes the icon but not the status, which still reads sent.
    EXPECT_EQ(cell(screen, sentLate.id, InvoiceListModel::StatusRole).toInt(), static_cast<int>(InvoiceStatus::sent));
    EXPECT_EQ(cell(screen, upcoming.id, InvoiceListModel::ClientRole).toString(), "Ada Lovelace");
    EXPECT_EQ(cell(screen, orphan.id, InvoiceListModel::ClientRole).toString(), "Unknown");
    // The due date is counted from now, so the expected text is built with the date formatter
    // instead of being written out.
    EXPECT_EQ(cell(screen, upcoming.id, InvoiceListModel::DueRole).toString(),
              "Due: " + DateFormat::format(skeleton::yMMMd, upcoming.dueDate) + " | Total: $105.50");
    EXPECT_EQ(cell(screen, upcoming.id, Qt::DisplayRole).toString(), upcoming.invoiceNumber);
    saveShot(&navigator, "invoices_list");
}

// Steps the filter from everything to one match, to no match and back, with one draft and one sent
// invoice in the store.
TEST_F(InvoicesScreenTest, FilterMenuNarrowsTheListAndAllBringsEveryInvoiceBack)
{
    const Invoice draft = addInvoice(100, 10);
    providers.invoiceListProvider().updateStatus(addInvoice(100, 10).id, InvoiceStatus::sent);
    InvoicesScreen* screen = showScreen();
    QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(screen->filterButton()->toolTip(), "Filter by status");

    QTest::mouseClick(screen->filterButton(), Qt::LeftButton);
    // Apart from "All", the entries are the bare status names, and those names are also the keys
    // that choose() takes.
    EXPECT_EQ(menuTexts(screen, "invoicesFilterMenu"),
              QStringList({"All", "draft", "sent", "viewed", "paid", "partiallyPaid", "overdue", "cancelled"}));
    choose(screen, "invoicesFilterMenu", "draft");
    ASSERT_EQ(screen->model()->rowCount(), 1);
    EXPECT_EQ(screen->model()->index(0, 0).data(InvoiceListModel::InvoiceIdRole).toString(), draft.id);

    QTest::mouseClick(screen->filterButton(), Qt::LeftButton);
    choose(screen, "invoicesFilterMenu", "partiallyPaid");
    // findChild returns hidden widgets too, so finding the empty state proves little; its
    // visibility is checked separately.
    auto* empty = screen->findChild<EmptyState*>("invoicesEmptyState");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    // The title is the same as for an empty store, although two invoices exist and the filter
    // merely hides them.
    EXPECT_EQ(empty->title(), "No invoices yet");

    QTest::mouseClick(screen->filterButton(), Qt::LeftButton);
    choose(screen, "invoicesFilterMenu", "all");
    EXPECT_EQ(screen->model()->rowCount(), 2);
    // "All" clears the optional filter instead of storing a value that would match every status.
    EXPECT_FALSE(screen->statusFilter().has_value());
}

TEST_F(InvoicesScreenTest, DeleteAsksFirstAndOnlyDeleteRemoves)
{
    const Invoice invoice = addInvoice(100, 10);
    InvoicesScreen* screen = showScreen();
    QWidget* viewport = screen->listView()->viewport();
    // Worked out once for both passes below: cancelling leaves the row in place, so the same point
    // is right again.
    const QPoint menuButton = InvoiceCardDelegate::menuButtonRect(rowRect(screen, 0)).center();

    // Cancel has to come first. It must leave the invoice for the second pass to delete; the other
    // way round there would be no row left to click.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, menuButton);
        EXPECT_EQ(menuTexts(screen, "invoiceRowMenu"), QStringList{"Delete"});
        choose(screen, "invoiceRowMenu", "delete");
        auto* dialog = findDialog<ConfirmDialog>("confirmDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Delete Invoice?");
        EXPECT_EQ(dialog->message(), "Are you sure you want to delete invoice #" + invoice.invoiceNumber + "?");
        EXPECT_EQ(dialog->confirmButton()->text(), "Delete");
        QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        // The invoice is still stored exactly when the question was cancelled.
        EXPECT_EQ(providers.invoiceServiceProvider().getById(invoice.id).has_value(), !confirm);
        EXPECT_EQ(navigator.depth(), 0); // the menu button does not open the invoice
    }
    EXPECT_TRUE(screen->findChild<EmptyState*>("invoicesEmptyState")->isVisible());

    // The payments recorded on an invoice go with it, and the question names them.
    const Invoice part = addInvoice(300, 10);
    // 150.50 of the 316.50 total is paid, so the invoice is still open when the question lists its
    // payments.
    providers.invoiceListProvider().addPayment(part.id, {.amount = 100, .receivedAt = DateTime::now()});
    providers.invoiceListProvider().addPayment(part.id, {.amount = 50.5, .receivedAt = DateTime::now()});
    // The button's place is worked out again, because row 0 is now a different invoice.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, InvoiceCardDelegate::menuButtonRect(rowRect(screen, 0)).center());
    choose(screen, "invoiceRowMenu", "delete");
    auto* dialog = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->message(), "Are you sure you want to delete invoice #" + part.invoiceNumber +
                                     "? Its 2 payments ($150.50) are deleted with it.");
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
}

// The first dialog goes from its default figures through typed and refused amounts to a stored
// draft; a second one creates an invoice with the Enter key. The refused amounts must store
// nothing, or the later counts of 1 and 2 would be wrong.
TEST_F(InvoicesScreenTest, CreateDialogWorksOutTaxAndTotalAndStoresADraft)
{
    InvoicesScreen* screen = showScreen();
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    auto* dialog = screen->findChild<AddInvoiceDialog*>();
    ASSERT_NE(dialog, nullptr);
    // The dialog opens with an amount of 150: 150 × 0.055 = 8.25, and 150 + 8.25 = 158.25.
    EXPECT_EQ(dialog->taxLabel()->text(), "Tax (5.5%): $8.25");
    EXPECT_EQ(dialog->totalLabel()->text(), "Total: $158.25");
    EXPECT_EQ(dialog->descriptionEdit()->text(), "Cleaning service");
    // Create stays disabled until a client is chosen, which happens further down; the amount has
    // no say in it.
    EXPECT_FALSE(dialog->createButton()->isEnabled());

    // 42.5 × 0.055 = 2.3375 is shown as 2.34, which makes 44.84; the spaces around the number are
    // ignored. Text that is no number counts as zero in these labels and is refused only when
    // Create is pressed.
    const struct {
        const char* typed;
        const char* tax;
        const char* total;
    } amounts[] = {
        {"100", "Tax (5.5%): $5.50", "Total: $105.50"},
        {"  42.5 ", "Tax (5.5%): $2.34", "Total: $44.84"},
        {"", "Tax (5.5%): $0.00", "Total: $0.00"},
        {"abc", "Tax (5.5%): $0.00", "Total: $0.00"},
    };
    for (const auto& a : amounts) {
        SCOPED_TRACE(a.typed);
        // keyClicks adds to what is already in the field, so the previous amount has to go first.
        dialog->amountEdit()->clear();
        QTest::keyClicks(dialog->amountEdit(), a.typed);
        EXPECT_EQ(dialog->taxLabel()->text(), a.tax);
        EXPECT_EQ(dialog->totalLabel()->text(), a.total);
    }

    // Amounts that cannot be billed are refused with the reason under the field; the dialog stays.
    dialog->clientBox()->setCurrentIndex(0);
    EXPECT_TRUE(dialog->createButton()->isEnabled());
    // The first two are no amounts at all; the others are numbers outside the range. 0.004 is less
    // than a cent, 1e9 is read as a number and so meets the upper limit, and 1000000.01 passes
    // that limit by one cent.
    const struct {
        const char* typed;
        const char* reason;
    } refused[] = {
        {"abc", "Enter an amount, such as 150.00"},
        {"", "Enter an amount, such as 150.00"},
        {"0", "At least $0.01"},
        {"-50", "At least $0.01"},
        {"0.004", "At least $0.01"},
        {"1e9", "At most $1,000,000.00"},
        {"1000000.01", "At most $1,000,000.00"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        dialog->amountEdit()->setText(r.typed);
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->amountError()->isVisibleTo(dialog));
        EXPECT_EQ(dialog->amountError()->text(), r.reason);
    }
    // None of the seven clicks on Create stored an invoice.
    EXPECT_TRUE(providers.invoiceListProvider().state().empty());

    // An amount as people type it, with "$" and thousands: accepted.
    dialog->amountEdit()->setText("$1,500.00");
    // 1500 × 0.055 = 82.50. The label shows the total without a thousands comma, although one is
    // accepted in the field.
    EXPECT_EQ(dialog->totalLabel()->text(), "Total: $1582.50");
    // The due date is set from the clock during the click, so it is checked against times taken
    // before and after instead of one exact value.
    const DateTime before = DateTime::now();
    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    ASSERT_EQ(providers.invoiceListProvider().state().size(), 1u);
    const Invoice& made = *providers.invoiceListProvider().state().front();
    EXPECT_EQ(made.clientId, client.id);
    EXPECT_EQ(made.status, InvoiceStatus::draft);
    // The fixture has a job for this client, but an invoice made in this dialog is not tied to
    // one.
    EXPECT_FALSE(made.jobId.has_value());
    EXPECT_EQ(made.total, 1582.5);
    ASSERT_EQ(made.lineItems.size(), 1u);
    EXPECT_EQ(made.lineItems[0].description, "Cleaning service");
    EXPECT_EQ(made.lineItems[0].quantity, 1);
    EXPECT_GE(made.dueDate, before.addSecs(AddInvoiceDialog::kDueAfterSeconds));
    EXPECT_LE(made.dueDate, DateTime::now().addSecs(AddInvoiceDialog::kDueAfterSeconds));
    EXPECT_EQ(screen->model()->rowCount(), 1);

    // 100 gives the figures stored as shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed dialog goes
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    // The first dialog must already be deleted here: while it was still a child of the screen,
    // findChild could return it instead of the new one.
    dialog = screen->findChild<AddInvoiceDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->clientBox()->setCurrentIndex(0);
    dialog->amountEdit()->setText("100");
    saveShot(dialog, "invoice_create_dialog");
    QTest::keyClick(dialog->amountEdit(), Qt::Key_Return); // Enter creates
    ASSERT_EQ(providers.invoiceListProvider().state().size(), 2u);
    const Invoice& hundred = *providers.invoiceListProvider().state().front();
    EXPECT_EQ(hundred.subtotal, 100.0);
    // Tax and total come out of floating-point arithmetic, so they are compared within a few units
    // in the last place, while the subtotal is the typed amount itself.
    EXPECT_DOUBLE_EQ(hundred.tax, 5.5);
    EXPECT_DOUBLE_EQ(hundred.total, 105.5);
}

// The client is removed before the screen is built. The add button still takes the click, but
// answers with a message in place of a dialog.
TEST_F(InvoicesScreenTest, WithoutClientsTheAddButtonSaysAddAClientFirst)
{
    providers.clientListProvider().remove(client.id);
    InvoicesScreen* screen = showScreen();
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    ASSERT_NE(MessageBar::current(screen), nullptr);
    EXPECT_EQ(MessageBar::current(screen)->text(), "Add a client first");
    EXPECT_EQ(screen->findChild<AddInvoiceDialog*>(), nullptr);
}

TEST_F(InvoicesScreenTest, ClickingACardOpensTheInvoicePage)
{
    const Invoice invoice = addInvoice(100, 10);
    InvoicesScreen* screen = showScreen();
    // The centre of the card is away from its menu button, which would open the row menu instead.
    QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, rowRect(screen, 0).center());
    ASSERT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.top()->title(), invoice.invoiceNumber);
    // The navigator's top is a page with a title; the screen itself is its content, so that is
    // what gets cast.
    auto* detail = qobject_cast<InvoiceDetailScreen*>(navigator.top()->content());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->invoiceId(), invoice.id);
}

// Odd whole dollars that used to stay "Partial" after being paid in full: created through the dialog, paid
// through the payment dialog by the amount due it offers, each ends paid with nothing due, and the shown
// amount plus the shown tax is the shown total.
TEST_F(InvoicesScreenTest, InvoicesMadeAndPaidThroughTheDialogsSettleToTheCent)
{
    InvoicesScreen* screen = showScreen();
    // Turns shown money into whole cents so that sums compare exactly: "Tax (5.5%): $8.25" becomes
    // 825. Reading starts after the dollar sign, which skips the 5.5 in the label. The text needs
    // two decimals and no thousands comma, as is the case for the small amounts here.
    const auto cents = [](QString shown) {
        shown = shown.mid(shown.indexOf(QLatin1Char('$')) + 1);
        return shown.remove(QLatin1Char('.')).toLongLong();
    };
    // Each whole dollar amount gives a tax that ends in half a cent, such as 99 × 0.055 = 5.445,
    // where rounding tax and total separately can leave them a cent apart. 33.33 gives 1.83315,
    // with no such tie.
    for (const char* amount : {"1", "7", "15", "99", "149", "33.33"}) {
        SCOPED_TRACE(amount);
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto* dialog = screen->findChild<AddInvoiceDialog*>();
        ASSERT_NE(dialog, nullptr);
        dialog->clientBox()->setCurrentIndex(0);
        dialog->amountEdit()->setText(amount);
        EXPECT_EQ(toCents(parseAmount(amount)) + cents(dialog->taxLabel()->text()),
                  cents(dialog->totalLabel()->text()));
        // Cut down to the bare "$" amount and kept as a copy, because the dialog is deleted before
        // the later comparisons use it.
        const QString total = dialog->totalLabel()->text().mid(QStringLiteral("Total: ").size());
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A copy of the newest invoice as created, before any payment; the paid state is read from
        // the service again below.
        const Invoice made = *providers.invoiceListProvider().state().front();
        EXPECT_EQ(formatMoney(made.total), total);

        auto* page =
            qobject_cast<InvoiceDetailScreen*>(InvoiceDetailScreen::open(providers, navigator, made.id)->content());
        ASSERT_NE(page, nullptr);
        auto* record = page->findChild<QPushButton*>("recordPaymentButton");
        ASSERT_NE(record, nullptr);
        QTest::mouseClick(record, Qt::LeftButton);
        auto* payment = page->findChild<PaymentDialog*>();
        ASSERT_NE(payment, nullptr);
        EXPECT_EQ(QStringLiteral("$") + payment->amountEdit()->text(), total); // offers the whole total
        QTest::mouseClick(payment->recordButton(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const Invoice paid = *providers.invoiceServiceProvider().getById(made.id);
        EXPECT_EQ(paid.status, InvoiceStatus::paid);
        // The label is looked up after the payment instead of being kept from before, so the check
        // reads what the page shows now.
        EXPECT_EQ(page->findChild<QLabel*>("invoiceAmountDue")->text(), "$0.00");
        // With nothing left to pay, the page no longer offers the button that was clicked above.
        EXPECT_EQ(page->findChild<QPushButton*>("recordPaymentButton"), nullptr);
        // Leaves the invoice page, so that the next amount starts from the list and its add
        // button.
        navigator.pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace brightwick
