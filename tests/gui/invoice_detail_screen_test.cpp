// An invoice's page over a real store: what it shows, the status changes, payments moving the status
// both ways, and a completed job's "Create invoice".
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/time/date_format.h"
#include "core/time/money.h"
#include "gui/invoices_fixture.h"
#include "ui/dialogs/add_invoice_dialog.h"
#include "ui/dialogs/payment_dialog.h"
#include "ui/screens/invoice_detail_screen.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {
namespace {

// The helpers look widgets up by object name on every call and keep no pointers, so they read what
// the page shows at that moment, even after a change has replaced its sections. Changes come in
// two ways, by clicks on the page or through the providers behind it, and the open page has to
// follow both.
class InvoiceDetailScreenTest : public test::InvoiceFixture {
protected:
    InvoiceDetailScreen* open(const QString& id) { return openPage<InvoiceDetailScreen>(id, 760, 900); }
    // Label -> value of the rows of one section, in order.
    static QList<QPair<QString, QString>> rows(QWidget* screen, const char* sectionName)
    {
        // A section that isn't there gives an empty list. The label is read from the row's
        // accessible name and the value from its accessible description.
        QList<QPair<QString, QString>> out;
        if (QWidget* section = screen->findChild<QWidget*>(sectionName))
            for (QWidget* row : section->findChildren<QWidget*>("invoiceRow"))
                out.append({row->accessibleName(), row->accessibleDescription()});
        return out;
    }
    static QString rowValue(QWidget* screen, const char* sectionName, const QString& label)
    {
        // The first row with the label wins. A missing row gives "(none)", which can't be confused
        // with a row whose value is empty.
        for (const auto& [name, value] : rows(screen, sectionName))
            if (name == label)
                return value;
        return "(none)";
    }
    static QPushButton* button(QWidget* screen, const char* name)
    {
        // A hidden button counts as missing, so null means that the page doesn't offer the action,
        // however it takes the button away.
        auto* found = screen->findChild<QPushButton*>(name);
        return found && found->isVisible() ? found : nullptr;
    }
    static QString amountDue(QWidget* screen)
    {
        // Without the label the result is an empty string, which matches none of the expected
        // amounts.
        auto* label = screen->findChild<QLabel*>("invoiceAmountDue");
        return label ? label->text() : QString();
    }
    // Records a payment through the dialog, with the amount typed over the default.
    void recordThroughDialog(InvoiceDetailScreen* screen, const QString& amount, const QString& method,
                             const QString& reference)
    {
        // A failing ASSERT leaves only this helper; the calling test goes on to its own checks.
        QPushButton* record = button(screen, "recordPaymentButton");
        ASSERT_NE(record, nullptr);
        QTest::mouseClick(record, Qt::LeftButton);
        auto* dialog = screen->findChild<PaymentDialog*>();
        ASSERT_NE(dialog, nullptr);
        // An empty amount means: keep what the dialog proposes.
        if (!amount.isEmpty())
            dialog->amountEdit()->setText(amount);
        setComboValue(dialog->methodBox(), method);
        dialog->referenceEdit()->setText(reference);
        QTest::mouseClick(dialog->recordButton(), Qt::LeftButton);
        // Deletes the closed dialog now. findChild returns the first match, so a leftover one
        // could be picked up at the next call instead of the new dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(InvoiceDetailScreenTest, ShowsTheLinesTotalsClientJobAndPayments)
{
    // The figures below follow from this 100: $5.50 tax, so $105.50 in total and, with no payment,
    // as much due.
    Invoice invoice = addInvoice(100, 10);
    invoice.jobId = job.id;
    providers.invoiceServiceProvider().update(invoice);
    // The update went to the service and not through the list, so the list is reloaded before the
    // page opens.
    providers.invoiceListProvider().refresh();
    InvoiceDetailScreen* screen = open(invoice.id);
    EXPECT_EQ(screen->title(), invoice.invoiceNumber);
    EXPECT_EQ(rowValue(screen, "invoiceLinesSection", "Cleaning service"), QString("1 \u00d7 $100.00   $100.00"));
    EXPECT_EQ(rowValue(screen, "invoiceLinesSection", "Subtotal"), "$100.00");
    EXPECT_EQ(rowValue(screen, "invoiceLinesSection", "Tax"), "$5.50");
    EXPECT_EQ(rowValue(screen, "invoiceLinesSection", "Total"), "$105.50");
    EXPECT_EQ(rowValue(screen, "invoiceClientSection", "Name"), "Ada Lovelace");
    EXPECT_EQ(rowValue(screen, "invoiceJobSection", "Job Number"), job.jobNumber);
    EXPECT_EQ(rowValue(screen, "invoiceJobSection", "Service Type"), "Deep Clean");
    EXPECT_EQ(rowValue(screen, "invoicePaymentsSection", "Amount Due"), "$105.50");
    EXPECT_TRUE(screen->findChild<QWidget*>("noPayments")->isVisible());
    EXPECT_EQ(amountDue(screen), "$105.50");
    // Not overdue yet; the clock set further down changes that for the same invoice.
    EXPECT_EQ(screen->findChild<QWidget*>("invoiceOverdue"), nullptr);

    // The job's button opens the job above the invoice.
    auto* openJob = screen->findChild<QPushButton*>("openJobButton");
    ASSERT_NE(openJob, nullptr);
    QTest::mouseClick(openJob, Qt::LeftButton);
    // The invoice page is one, the job page on top of it two; the pop below brings the invoice
    // back for the remaining checks.
    ASSERT_EQ(navigator.depth(), 2);
    EXPECT_EQ(navigator.top()->title(), job.jobNumber);
    navigator.pop();

    // Client and job deleted: the page says so; the invoice keeps its ids.
    providers.clientListProvider().remove(client.id);
    // Removed directly in the store, so the job list has to be refreshed before the page can
    // notice; the client went through its own provider and needs no such call.
    temp.store().remove("jobs", job.id);
    providers.jobListProvider().refresh();
    // The label changes as well: with the client gone the row is called "Client", where it was
    // "Name" before, and the job's is "Job" in place of "Job Number".
    EXPECT_EQ(rowValue(screen, "invoiceClientSection", "Client"), "Unknown (deleted)");
    EXPECT_EQ(rowValue(screen, "invoiceJobSection", "Job"), "Unknown (deleted)");

    // An invoice past due says since when.
    screen->setClock([&] { return invoice.dueDate.addDays(1); });
    // The clock now stands one day after the due date. The text names the due date itself, not the
    // day after it.
    auto* overdue = screen->findChild<QLabel*>("invoiceOverdue");
    ASSERT_NE(overdue, nullptr);
    EXPECT_EQ(overdue->text(), "Overdue since " + DateFormat::format(skeleton::yMMMd, invoice.dueDate));

    // Deleted meanwhile: "Invoice not found", and the page stays.
    providers.invoiceListProvider().remove(invoice.id);
    // With no record left there is no number to show, so the title falls back to the plain word.
    EXPECT_EQ(screen->title(), "Invoice");
    EXPECT_TRUE(screen->findChild<QLabel*>("invoiceNotFound")->isVisible());
    EXPECT_FALSE(screen->printButton()->isVisible());
}

TEST_F(InvoiceDetailScreenTest, MarkAsSentCancelAndBackToDraft)
{
    const Invoice invoice = addInvoice(100, 10);
    InvoiceDetailScreen* screen = open(invoice.id);
    // A new invoice is a draft already, so there is nothing to go back to.
    EXPECT_EQ(button(screen, "backToDraftButton"), nullptr);

    QTest::mouseClick(button(screen, "markSentButton"), Qt::LeftButton);
    const Invoice sent = stored(invoice.id);
    EXPECT_EQ(sent.status, InvoiceStatus::sent);
    ASSERT_TRUE(sent.sentAt.has_value());
    // Each status change has to move updatedAt forward along with setting its own fields.
    EXPECT_GT(sent.updatedAt, invoice.updatedAt);
    EXPECT_EQ(button(screen, "markSentButton"), nullptr);
    EXPECT_EQ(rowValue(screen, "invoiceDetailsSection", "Status"), "Sent");

    // Cancelling asks; keeping changes nothing.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        // Keeping comes first in the loop because it leaves the invoice sent with its button in
        // place; after a confirmed cancellation there would be no button for a second round.
        QTest::mouseClick(button(screen, "cancelInvoiceButton"), Qt::LeftButton);
        auto* dialog = findDialog<ConfirmDialog>("confirmDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Cancel Invoice?");
        QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(stored(invoice.id).status, confirm ? InvoiceStatus::cancelled : InvoiceStatus::sent);
    }
    // A cancelled invoice takes no payment and is no longer cancellable.
    EXPECT_EQ(button(screen, "recordPaymentButton"), nullptr);
    EXPECT_EQ(button(screen, "cancelInvoiceButton"), nullptr);

    // Offered now that the invoice is cancelled; going back to draft must bring back both sending
    // and taking payments.
    QTest::mouseClick(button(screen, "backToDraftButton"), Qt::LeftButton);
    EXPECT_EQ(stored(invoice.id).status, InvoiceStatus::draft);
    EXPECT_NE(button(screen, "markSentButton"), nullptr);
    EXPECT_NE(button(screen, "recordPaymentButton"), nullptr);
}

TEST_F(InvoiceDetailScreenTest, PaymentsMoveTheStatusToPartialAndPaidAndDeletingMovesItBack)
{
    const Invoice invoice = addInvoice(100, 10);
    // Sent before any payment, so that deleting all payments later has to lead back to sent and
    // not to draft.
    providers.invoiceListProvider().updateStatus(invoice.id, InvoiceStatus::sent);
    InvoiceDetailScreen* screen = open(invoice.id);

    // 50 of $105.50 leaves $55.50, so the invoice is partly paid. The spaces around the reference
    // are typed on purpose: it must be stored as "#1042".
    recordThroughDialog(screen, "50", "check", "  #1042 ");
    Invoice now = stored(invoice.id);
    EXPECT_EQ(now.status, InvoiceStatus::partiallyPaid);
    ASSERT_EQ(now.payments.size(), 1u);
    EXPECT_EQ(now.payments[0].amount, 50.0);
    EXPECT_EQ(now.payments[0].paymentMethod, PaymentMethod::check);
    EXPECT_EQ(now.payments[0].transactionId, QString("#1042"));
    EXPECT_EQ(now.payments[0].invoiceId, invoice.id);
    EXPECT_EQ(now.payments[0].createdBy, "local");
    // Set only once the invoice is paid in full.
    EXPECT_FALSE(now.paidAt.has_value());
    EXPECT_EQ(amountDue(screen), "$55.50");
    ASSERT_EQ(screen->paymentsModel()->rowCount(), 1);
    const QModelIndex first = screen->paymentsModel()->index(0, 0);
    EXPECT_EQ(first.data(cardrole::Trailing).toString(), "$50.00");
    // Only the end is compared, because the text starts with the date of the payment.
    EXPECT_TRUE(first.data(Qt::DisplayRole).toString().endsWith(QStringLiteral(" \u00b7 Check \u00b7 Ref. #1042")));

    // The dialog starts at the amount due; recording it pays the invoice.
    DateTime lastUpdate = now.updatedAt;
    // Both texts are empty: the amount stays at the proposed $55.50, and the missing reference is
    // stored as no transaction id and not as an empty one.
    recordThroughDialog(screen, {}, "zelle", {});
    now = stored(invoice.id);
    EXPECT_EQ(now.status, InvoiceStatus::paid);
    ASSERT_EQ(now.payments.size(), 2u);
    // 105.5 minus 50, compared with the small tolerance for doubles.
    EXPECT_DOUBLE_EQ(now.payments[1].amount, 55.5);
    EXPECT_FALSE(now.payments[1].transactionId.has_value());
    EXPECT_TRUE(now.paidAt.has_value());
    EXPECT_GT(now.updatedAt, lastUpdate);
    EXPECT_EQ(amountDue(screen), "$0.00");
    EXPECT_EQ(button(screen, "recordPaymentButton"), nullptr); // nothing left to pay
    saveShot(&navigator, "invoice_detail_paid");

    // Deleting asks first; each deletion moves the status back.
    const QList<InvoiceStatus> after{InvoiceStatus::partiallyPaid, InvoiceStatus::sent};
    // The first round deletes the 55.50 and leaves 50, so partly paid; the second deletes the 50
    // and leaves nothing, so the invoice returns to sent, its status before the payments.
    for (const InvoiceStatus expected : after) {
        SCOPED_TRACE(enumName(expected).toStdString());
        // The payments are rows: "date · method · Ref.", the amount at the right, a delete button.
        CardRowModel* payments = screen->paymentsModel();
        // Guards the index below, which would be -1 for an empty list.
        ASSERT_GT(payments->rowCount(), 0);
        const QModelIndex last = payments->index(payments->rowCount() - 1, 0);
        // The last row has to show the payment stored last, so the rows follow the order of the
        // invoice's payments.
        EXPECT_EQ(last.data(cardrole::Trailing).toString(), formatMoney(now.payments.back().amount));
        lastUpdate = stored(invoice.id).updatedAt;
        // Part 1 of a payment card is its delete button.
        screen->paymentsList()->activate(last, 1);
        auto* dialog = findDialog<ConfirmDialog>("confirmDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Delete Payment?");
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // Read again because the next round compares its row with the payments left here.
        now = stored(invoice.id);
        EXPECT_EQ(now.status, expected);
        // Cleared with the first deletion already, since the invoice is no longer paid in full
        // from then on.
        EXPECT_FALSE(now.paidAt.has_value());
        EXPECT_GT(now.updatedAt, lastUpdate);
    }
    EXPECT_TRUE(now.payments.empty());
    EXPECT_EQ(amountDue(screen), "$105.50");
}

TEST_F(InvoiceDetailScreenTest, ADraftPaidThenRefundedGoesBackToDraftAndRefusedChangesAreShown)
{
    const Invoice invoice = addInvoice(100, 10);
    // The full $105.50 is paid although the invoice was never sent: a draft can go straight to
    // paid.
    Invoice paid = providers.invoiceListProvider().addPayment(invoice.id, payment(105.5));
    EXPECT_EQ(paid.status, InvoiceStatus::paid);
    // Back to draft and not to sent, unlike the test above, because this invoice was never sent.
    paid = providers.invoiceListProvider().removePayment(invoice.id, paid.payments[0].id);
    EXPECT_EQ(paid.status, InvoiceStatus::draft);

    // The service refuses what the page never offers: no payment of 0, none on a cancelled invoice, no
    // status change while money is recorded.
    EXPECT_THROW(providers.invoiceListProvider().addPayment(invoice.id, payment(0.004)), std::invalid_argument);
    // The 0.004 refused above is less than half a cent and so amounts to $0.00. This 10 is
    // accepted, and it is the recorded money that makes the cancellation below fail.
    providers.invoiceListProvider().addPayment(invoice.id, payment(10));
    EXPECT_THROW(providers.invoiceListProvider().updateStatus(invoice.id, InvoiceStatus::cancelled),
                 std::invalid_argument);
    // An unknown id is reported with an error type of its own, whose text the message at the end
    // of this test shows.
    EXPECT_THROW(providers.invoiceListProvider().addPayment("nope", payment(1)), InvoiceNotFoundError);

    // The invoice is deleted (by a sync, say) under the page: the change is reported, not thrown.
    InvoiceDetailScreen* screen = open(invoice.id);
    // $95.50 is still due after the payment of 10, so the button is there.
    QPushButton* record = button(screen, "recordPaymentButton");
    ASSERT_NE(record, nullptr);
    QTest::mouseClick(record, Qt::LeftButton);
    auto* dialog = screen->findChild<PaymentDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Taken from the store without a refresh, so the page and its open dialog still believe in the
    // invoice and the failure comes only when the payment is recorded.
    temp.store().remove("invoices", invoice.id);
    QTest::mouseClick(dialog->recordButton(), Qt::LeftButton);
    ASSERT_NE(MessageBar::current(screen), nullptr);
    EXPECT_EQ(MessageBar::current(screen)->text(), "Recording the payment failed: Invoice not found: " + invoice.id);
}

// Numbers made on two devices at once can meet after a sync: each page says so, and shows its own invoice.
TEST_F(InvoiceDetailScreenTest, AnInvoiceNumberSharedAfterASyncIsPointedOut)
{
    const Invoice first = addInvoice(100, 10);
    // A different amount, so that the two can be told apart by what is due: with the same tax rate
    // this one comes to $263.75.
    Invoice second = addInvoice(250, 10);
    InvoiceDetailScreen* screen = open(first.id);
    EXPECT_EQ(screen->findChild<QLabel*>("invoiceSharedNumber"), nullptr);
    second.invoiceNumber = first.invoiceNumber; // as another device made it
    // Written past the provider, as a synced record would be, and shown only after the refresh
    // that follows.
    temp.store().put("invoices", second.id, second.toJson());
    providers.invoiceListProvider().refresh();
    // Clears away widgets that the refresh replaced, so the lookup below finds only what the page
    // shows now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* shared = screen->findChild<QLabel*>("invoiceSharedNumber");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->text(),
              QString::fromUtf8("Another invoice has the same number — tell them apart by client and date"));
    EXPECT_EQ(amountDue(screen), "$105.50"); // its own figures, not the other's
}

// Nothing is owed on a cancelled invoice: the page says $0.00 due, not its total.
TEST_F(InvoiceDetailScreenTest, ACancelledInvoiceOwesNothing)
{
    const Invoice invoice = addInvoice(100, 10);
    // Possible because no payment is recorded yet; with money on it the change would be refused.
    providers.invoiceListProvider().updateStatus(invoice.id, InvoiceStatus::cancelled);
    InvoiceDetailScreen* screen = open(invoice.id);
    // The total is still $105.50, so the zero comes from the status and not from the figures.
    EXPECT_EQ(amountDue(screen), "$0.00");
    EXPECT_EQ(button(screen, "recordPaymentButton"), nullptr);
}

TEST_F(InvoiceDetailScreenTest, ACompletedJobOffersCreateInvoiceFilledFromTheJob)
{
    show(new QWidget);
    NavigatorPage* page = JobDetailScreen::open(providers, navigator, job.id);
    auto* jobScreen = qobject_cast<JobDetailScreen*>(page->content());
    ASSERT_NE(jobScreen, nullptr);
    // Only a completed job offers an invoice, and this one isn't completed yet.
    EXPECT_EQ(jobScreen->findChild<QPushButton*>("createInvoiceButton"), nullptr);

    // The dialog takes its price from the catalog, so the services have to be stored and the list
    // reloaded before the button is clicked.
    providers.serviceCatalogServiceProvider().seedDefaults();
    providers.serviceCatalogProvider().refresh();
    // Completed while its page is open: the button has to appear without opening the page again.
    providers.jobListProvider().updateStatus(job.id, JobStatus::completed);
    auto* create = jobScreen->findChild<QPushButton*>("createInvoiceButton");
    ASSERT_NE(create, nullptr);
    QTest::mouseClick(create, Qt::LeftButton);
    auto* dialog = jobScreen->findChild<AddInvoiceDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->clientId(), client.id);
    EXPECT_EQ(dialog->descriptionEdit()->text(), "Deep Clean");
    EXPECT_EQ(dialog->amountEdit()->text(), "200.00"); // the catalog's deep clean
    // 200.00 plus 5.5% tax, which is 11.00.
    EXPECT_EQ(dialog->totalLabel()->text(), "Total: $211.00");
    EXPECT_TRUE(dialog->createButton()->isEnabled());
    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);

    ASSERT_EQ(providers.invoiceListProvider().state().size(), 1u);
    const Invoice& made = *providers.invoiceListProvider().state().front();
    // This link is how the job's page can find the invoice again, both for its button and for the
    // question before a second one.
    EXPECT_EQ(made.jobId, job.id);
    EXPECT_EQ(made.clientId, client.id);
    EXPECT_EQ(made.subtotal, 200.0);
    EXPECT_EQ(made.lineItems.at(0).description, "Deep Clean");

    // The job page now shows its invoice, which opens it; a second one is asked for first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Looked up by the base class of Qt's buttons, so the test doesn't depend on which kind the
    // page uses.
    auto* link = jobScreen->findChild<QAbstractButton*>("jobInvoiceButton");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), "Invoice " + made.invoiceNumber + QString::fromUtf8(" \u00b7 $211.00 \u00b7 Draft"));
    saveShot(jobScreen->window(), "job_detail_with_invoice");
    QTest::mouseClick(jobScreen->findChild<QPushButton*>("createInvoiceButton"), Qt::LeftButton);
    auto* ask = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->message(),
              "This job already has invoice " + made.invoiceNumber + ". Create another invoice for it?");
    QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
    // The first dialog was deleted by the flush above, so finding none means that Cancel opened no
    // second one.
    EXPECT_EQ(jobScreen->findChild<AddInvoiceDialog*>(), nullptr);
    EXPECT_EQ(providers.invoiceListProvider().state().size(), 1u);
    QTest::mouseClick(link, Qt::LeftButton);
    auto* opened = qobject_cast<InvoiceDetailScreen*>(navigator.top()->content());
    ASSERT_NE(opened, nullptr);
    // Compared by id, so it's this very invoice that opens and not just some invoice page.
    EXPECT_EQ(opened->invoiceId(), made.id);
}

} // namespace
} // namespace brightwick
