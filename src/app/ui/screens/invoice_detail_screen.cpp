/*
 * Shows one invoice on a page of cards and carries out the changes, the PDF and the printing
 * offered for it. The page keeps the invoice's id, not the record: the rebuild looks the record
 * up, fills the cards from it, and hides the ones with nothing to show. User actions look it up
 * again by id or pass the id to the invoice list, and the page redraws because it watches that
 * list, not because the action touches a widget. Dialogs may be answered after the method that
 * opened them has returned, so their callbacks carry ids, values or a guarded pointer instead of
 * references to a record.
 */
#include "ui/screens/invoice_detail_screen.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "core/theme/app_theme.h"
#include "core/time/date_format.h"
#include "core/time/money.h"
#include "providers/providers.h"
#include "ui/dialogs/payment_dialog.h"
#include "ui/print/invoice_print.h"
#include "ui/screens/invoice_detail/value_row.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/card.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/detail_page.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel_button.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/status_chip.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/undo_bar.h"
#include "views/card_rows.h"
#include "views/record_names.h"

namespace brightwick {

namespace {

// The number ties two places together: the row delegate registers its delete icon under it, and
// the constructor's partActivated handler compares against it. A second icon on the row needs a
// number of its own.
constexpr int kDeletePaymentPart = 1;

// The card comes without a parent; the constructor hands it to the body's column, which takes
// ownership.
SectionCard* section(const QString& title, const QString& objectName)
{
    auto* card = new SectionCard(title);
    card->setObjectName(objectName);
    return card;
}

// A null `kind` leaves the style property unset, as for "Record Payment"; the others pass
// "outlined" or "danger". Auto-default is turned off so that Enter cannot press the button should
// it ever sit inside a dialog.
QPushButton* actionButton(const QString& text, const QString& objectName, const char* kind)
{
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    if (kind)
        button->setProperty(kButtonKindProperty, kind);
    return button;
}

// The test ignores case, so "A.PDF" stays as it is, while "A" becomes "A.pdf" and "A.txt" becomes
// "A.txt.pdf". saveAsPdf compares the result with what was chosen to learn whether a suffix was
// added.
QString ensurePdfSuffix(QString path)
{
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    return path;
}

// The rows of a section, made anew at each rebuild, spaced as a card spaces its content.
QWidget* rowColumn(const QList<QWidget*>& rows)
{
    // Adding the rows to the layout makes them children of `column`, so deleting the column
    // deletes them too. The layout is a QVBoxLayout, and buildJob and buildLines cast it back to
    // that type to append more; change it here and those casts must follow.
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    metrics::setLayoutMetrics(layout, metrics::Insets::all(metrics::none), metrics::s);
    for (QWidget* row : rows)
        layout->addWidget(row);
    return column;
}

} // namespace

// Members are initialised in the order the header declares them, so m_paymentsModel must stay
// declared before m_paymentsList, which is built on it. The cards and rows start without a parent
// and get one when the body below takes them in.
InvoiceDetailScreen::InvoiceDetailScreen(ProviderContainer& providers, Navigator& navigator, const QString& invoiceId,
                                         QWidget* parent)
    : DetailPage(QStringLiteral("invoice"), QStringLiteral("Invoice not found"), parent), m_providers(providers),
      m_navigator(navigator), m_invoiceId(invoiceId), m_clock([] { return DateTime::now(); }),
      m_printButton(
          new TopBarButton(QStringLiteral("invoicePrintButton"), QStringLiteral("print"), QStringLiteral("Print"))),
      m_pdfButton(new TopBarButton(QStringLiteral("invoicePdfButton"), QStringLiteral("picture_as_pdf"),
                                   QStringLiteral("Save as PDF"))),
      m_summaryCard(new Card), m_linesCard(section(QStringLiteral("Lines"), QStringLiteral("invoiceLinesSection"))),
      m_paymentsCard(section(QStringLiteral("Payments"), QStringLiteral("invoicePaymentsSection"))),
      m_paymentsModel(new CardRowModel(this)),
      m_paymentsList(
          makeEmbeddedRecordList(m_paymentsModel,
                                 new FlatRowDelegate({}, {{kDeletePaymentPart, QStringLiteral("delete_outline"),
                                                           QStringLiteral("Delete payment"), ColorRole::danger}}),
                                 QStringLiteral("invoicePaymentsList"), QStringLiteral("Payments"))),
      m_noPayments(new ThemedLabel(QStringLiteral("No payments yet"), TextStyle::bodyMedium, ColorRole::textMuted)),
      m_amountPaid(new ValueRow(QStringLiteral("Amount Paid"), QString(), ValueRow::Kind::amount)),
      m_amountDueRow(new ValueRow(QStringLiteral("Amount Due"), QString(), ValueRow::Kind::strongAmount)),
      m_clientCard(section(QStringLiteral("Client"), QStringLiteral("invoiceClientSection"))),
      m_jobCard(section(QStringLiteral("Job"), QStringLiteral("invoiceJobSection"))),
      m_detailsCard(section(QStringLiteral("Invoice Details"), QStringLiteral("invoiceDetailsSection"))),
      m_notesCard(section(QStringLiteral("Notes"), QStringLiteral("invoiceNotesSection")))
{
    setObjectName(QStringLiteral("invoiceDetailScreen"));
    setAccessibleName(QStringLiteral("Invoice"));

    addTopBarAction(m_printButton);
    addTopBarAction(m_pdfButton);
    connect(m_printButton, &QToolButton::clicked, this, &InvoiceDetailScreen::print);
    connect(m_pdfButton, &QToolButton::clicked, this, &InvoiceDetailScreen::saveAsPdf);
    // The default way to ask for a path, which setPdfPathChooser can replace. It blocks until the
    // dialog is answered and returns an empty text on cancel, which saveAsPdf takes as "do
    // nothing".
    m_choosePdfPath = [](QWidget* owner, const QString& suggested) {
        // The dialog adds ".pdf" itself, so that its question before replacing a file is about the file
        // that is then written.
        QFileDialog dialog(owner, QStringLiteral("Save as PDF"), suggested, QStringLiteral("PDF files (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        // The list is tested before front() is called, since taking the front of an empty list is
        // undefined.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                       : QString();
    };

    // The body, top to bottom: summary, lines, payments, client, job, details, notes. Each card stays; its
    // rows are made anew at each rebuild, and the payments are a list updated in place.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("invoiceDetailBody"));
    auto* column = new QVBoxLayout(body);
    metrics::setLayoutMetrics(column, metrics::pageBody, metrics::l);
    m_summaryCard->setObjectName(QStringLiteral("invoiceSummary"));
    m_summaryCard->setAccessibleName(QStringLiteral("Summary"));
    // A RebuiltPart is tied to its card's content layout, so rebuild can swap the rows and leave
    // the card in place. The payments card has none: its list, its "No payments yet" label and its
    // two amount rows live as long as the page and are given new values instead.
    m_summary = RebuiltPart(m_summaryCard->contentLayout());
    m_lines = RebuiltPart(m_linesCard->contentLayout());
    m_noPayments->setObjectName(QStringLiteral("noPayments"));
    m_paymentsCard->addWidget(m_paymentsList);
    m_paymentsCard->addWidget(m_noPayments);
    metrics::addSpacing(m_paymentsCard->contentLayout(), metrics::xs);
    m_paymentsCard->addWidget(m_amountPaid);
    m_paymentsCard->addWidget(m_amountDueRow);
    // The payment's id is read from the index at once and passed on in its place, because rows may
    // move or go while the confirmation is open.
    connect(m_paymentsList, &CardListView::partActivated, this, [this](const QModelIndex& index, int part) {
        if (part == kDeletePaymentPart)
            confirmDeletePayment(index.data(cardrole::RecordId).toString());
    });
    m_client = RebuiltPart(m_clientCard->contentLayout());
    m_job = RebuiltPart(m_jobCard->contentLayout());
    m_details = RebuiltPart(m_detailsCard->contentLayout());
    m_notes = RebuiltPart(m_notesCard->contentLayout());
    // The order of this list is the order on the page. The casts are needed because a braced list
    // in a range-for must have a single element type, and the cards are of two classes.
    for (QWidget* card :
         {static_cast<QWidget*>(m_summaryCard), static_cast<QWidget*>(m_linesCard),
          static_cast<QWidget*>(m_paymentsCard), static_cast<QWidget*>(m_clientCard), static_cast<QWidget*>(m_jobCard),
          static_cast<QWidget*>(m_detailsCard), static_cast<QWidget*>(m_notesCard)})
        column->addWidget(card);
    // Takes up the spare height, so that a short invoice keeps its cards together at the top.
    column->addStretch(1);
    setBody(body);

    // The page shows data from all three lists: the invoice, its client's name and contact
    // details, and its job. The first rebuild comes last because it uses the clock, the parts and
    // the body set up above.
    watch({&m_providers.invoiceListProvider(), &m_providers.clientListProvider(), &m_providers.jobListProvider()});
    rebuild();
}

// The constructor has already run a rebuild, so the page reaches the navigator with its title and
// cards filled in.
NavigatorPage* InvoiceDetailScreen::open(ProviderContainer& providers, Navigator& navigator, const QString& invoiceId)
{
    return pushDetailPage(navigator, new InvoiceDetailScreen(providers, navigator, invoiceId));
}

// Rebuilds at once, because the overdue line on screen was worked out with the former clock. The
// clock must be callable: buildSummary and showPaymentDialog call it without testing it.
void InvoiceDetailScreen::setClock(std::function<DateTime()> clock)
{
    m_clock = std::move(clock);
    rebuild();
}

// ---------------------------------------------------------------------------------------------------
// Slots

void InvoiceDetailScreen::rebuild()
{
    const InvoicePtr invoice = m_providers.invoiceListProvider().find(m_invoiceId);
    // Set before the test below, so the title falls back to "Invoice" when the record is gone as
    // well.
    setTitle(invoice ? invoice->invoiceNumber : QStringLiteral("Invoice"));
    // The builders take the invoice by reference, so none of them may run without one.
    if (!invoice) {
        showNotFound();
        return;
    }
    // Called on each pass that finds the invoice, not just the first, since an earlier pass may
    // have ended in showNotFound.
    showFound();
    m_summary.replace(buildSummary(*invoice));
    m_lines.replace(buildLines(*invoice));
    m_paymentsModel->setCards(paymentRows(*invoice));
    // The list and the "No payments yet" label take turns: exactly one of them is set visible. The
    // two amounts below stay in either case.
    m_paymentsList->setVisible(!invoice->payments.empty());
    m_noPayments->setVisible(invoice->payments.empty());
    m_amountPaid->setValue(formatMoney(invoice->amountPaid()));
    m_amountDueRow->setValue(formatMoney(invoice->amountDue()));
    m_client.replace(buildClient(*invoice));
    // No job id hides the card. An id whose job has been deleted keeps it visible, and buildJob
    // then says that the record is deleted. While the card is hidden its old rows are left alone,
    // as nobody sees them.
    m_jobCard->setVisible(invoice->jobId.has_value());
    if (invoice->jobId)
        m_job.replace(buildJob(*invoice->jobId));
    m_details.replace(buildDetails(*invoice));
    // Absent notes and empty notes count as the same thing, so no blank card appears.
    const bool hasNotes = invoice->notes && !invoice->notes->isEmpty();
    m_notesCard->setVisible(hasNotes);
    if (hasNotes)
        m_notes.replace(buildNotes(*invoice->notes));
}

// Nothing is redrawn here: the change reaches the page through the watched invoice list, which
// leads to rebuild.
void InvoiceDetailScreen::changeStatus(InvoiceStatus status)
{
    guarded(this, QStringLiteral("Status change"),
            [&] { m_providers.invoiceListProvider().updateStatus(m_invoiceId, status); });
}

// The status changes in the confirm callback, so "Keep" leaves the invoice as it was.
void InvoiceDetailScreen::confirmCancel()
{
    ConfirmDialog::ask(
        this, QStringLiteral("Cancel Invoice?"),
        QStringLiteral("The invoice stays on record as cancelled and no longer counts as owed."),
        [this] { changeStatus(InvoiceStatus::cancelled); },
        {.confirmText = QStringLiteral("Cancel Invoice"), .cancelText = QStringLiteral("Keep"), .destructive = true});
}

void InvoiceDetailScreen::showPaymentDialog()
{
    // The method is public and can be called without the button, so it repeats the
    // canRecordPayment test that decides whether buildSummary shows the button.
    const InvoicePtr invoice = m_providers.invoiceListProvider().find(m_invoiceId);
    if (!invoice || !canRecordPayment(*invoice))
        return;
    // The clock is read once, as the dialog is made, so the time it receives is that of opening,
    // not of saving.
    auto* dialog = new PaymentDialog(
        *invoice,
        [this](const NewPayment& payment) {
            guarded(this, QStringLiteral("Recording the payment"),
                    [&] { m_providers.invoiceListProvider().addPayment(m_invoiceId, payment); });
        },
        m_clock(), this);
    openModal(dialog);
}

// Looks the payment up first so that the question can name its amount and date. If the invoice or
// the payment is already gone, it returns without asking.
void InvoiceDetailScreen::confirmDeletePayment(const QString& paymentId)
{
    const InvoicePtr invoice = m_providers.invoiceListProvider().find(m_invoiceId);
    if (!invoice)
        return;
    const auto found = std::find_if(invoice->payments.begin(), invoice->payments.end(),
                                    [&](const Payment& p) { return p.id == paymentId; });
    if (found == invoice->payments.end())
        return;
    // This reference lives inside the record held by `invoice`, so it serves for the question's
    // text alone. The callback copies the id, which stays valid after this method returns.
    const Payment& payment = *found;
    ConfirmDialog::ask(
        this, QStringLiteral("Delete Payment?"),
        QStringLiteral("Delete the payment of ") + formatMoney(payment.amount) + QStringLiteral(" received ") +
            DateFormat::format(skeleton::yMMMd, payment.receivedAt) + QStringLiteral("?"),
        [this, paymentId] {
            // removePayment fills `undo` through the pointer, and the inner function returns it so
            // that deleteWithUndo has what it needs to offer the payment back.
            deleteWithUndo(this, m_providers.undoProvider(), [&] {
                UndoRecord undo;
                m_providers.invoiceListProvider().removePayment(m_invoiceId, paymentId, &undo);
                return undo;
            });
        },
        {.confirmText = QStringLiteral("Delete"), .cancelText = QStringLiteral("Cancel"), .destructive = true});
}

// Steps in order: find the invoice, ask for a path, complete the suffix, gather the data, then
// write at once or after a question about replacing a file.
void InvoiceDetailScreen::saveAsPdf()
{
    const InvoicePtr invoice = m_providers.invoiceListProvider().find(m_invoiceId);
    if (!invoice)
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString chosen = m_choosePdfPath(this, QDir(folder).filePath(suggestedPdfName(*invoice)));
    if (chosen.isEmpty())
        return;
    const QString path = ensurePdfSuffix(chosen);
    // Gathered once, before any question, and captured by value in `write`, which therefore does
    // not look the invoice up again.
    const InvoicePrintData data = invoicePrintData(m_providers, *invoice);
    // The replace question may be answered after the page has been destroyed. The QPointer is null
    // by then, and `write` does nothing.
    QPointer<InvoiceDetailScreen> self(this);
    const auto write = [self, path, data] {
        // The "Saved" message depends on the result of guarded, so it is left out when that
        // reports failure.
        if (self && guarded(self, QStringLiteral("Save as PDF"), [&] { writeInvoicePdf(path, data); }))
            MessageBar::show(self, QStringLiteral("Saved ") + QFileInfo(path).fileName());
    };
    // ".pdf" added here to a name chosen without it: the chooser did not ask about that file, so ask now.
    if (path != chosen && QFileInfo::exists(path)) {
        // With "A" chosen and "A.pdf" on disk, the question names "A.pdf". The three braced values
        // are the confirm text, the cancel text and the destructive flag, in that order.
        ConfirmDialog::ask(this, QStringLiteral("Replace File?"),
                           QStringLiteral("\"") + QFileInfo(path).fileName() +
                               QStringLiteral("\" already exists. Replace it?"),
                           write, {QStringLiteral("Replace"), QStringLiteral("Cancel"), true});
        // From here the question decides whether `write` runs; falling through would replace the
        // file before the answer.
        return;
    }
    // Reached when the chosen name already ended in ".pdf", or when no file has the completed
    // name.
    write();
}

void InvoiceDetailScreen::print()
{
    const InvoicePtr invoice = m_providers.invoiceListProvider().find(m_invoiceId);
    if (!invoice)
        return;
    // Shared because the dialog holds just a raw pointer and this method returns while the dialog
    // is still open. The copy in the accepted handler keeps the printer alive until that
    // connection goes, together with the dialog.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(invoice->invoiceNumber);
    auto* dialog = new QPrintDialog(printer.get(), this);
    dialog->setObjectName(QStringLiteral("invoicePrintDialog"));
    // Without this, each print would leave a closed dialog behind as a child of the page until the
    // page itself is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString invoiceId = invoice->id;
    connect(dialog, &QDialog::accepted, this, [this, printer, invoiceId] {
        // The invoice may have changed or gone while the dialog was open, so it is looked up
        // again: the current record is printed, or nothing if there is none.
        const InvoicePtr current = m_providers.invoiceListProvider().find(invoiceId);
        if (!current)
            return;
        guarded(this, QStringLiteral("Print"),
                [&] { printInvoice(*printer, invoicePrintData(m_providers, *current)); });
    });
    // open() returns at once, unlike exec(), so the work continues in the accepted handler.
    dialog->open();
}

// ---------------------------------------------------------------------------------------------------
// The sections' rows

QWidget* InvoiceDetailScreen::buildSummary(const Invoice& invoice)
{
    // A fresh widget is made for each rebuild, so the optional parts below are simply added or
    // left out, with no old ones to hide or update.
    auto* card = new QWidget;
    auto* layout = new QVBoxLayout(card);
    metrics::setLayoutMetrics(layout, metrics::Insets::all(metrics::none), metrics::s);

    auto* top = new QHBoxLayout;
    metrics::setLayoutSpacing(top, metrics::s);
    auto* chip = new StatusChip(enumLabel(invoice.status), enumColor(invoice.status));
    chip->setObjectName(QStringLiteral("invoiceStatusChip"));
    top->addWidget(chip);
    const DateTime now = m_clock();
    // Judged at the moment the summary is built, so the line reflects the clock at the last
    // rebuild.
    if (isOverdue(invoice, now)) {
        auto* overdue =
            new ThemedLabel(QStringLiteral("Overdue since ") + DateFormat::format(skeleton::yMMMd, invoice.dueDate),
                            TextStyle::bodyMedium, ColorRole::danger);
        overdue->setObjectName(QStringLiteral("invoiceOverdue"));
        top->addWidget(overdue);
    }
    top->addStretch(1);
    layout->addLayout(top);
    // Numbers made on two devices at once may meet after a sync: the page says so (the id, not the
    // number, tells the two apart everywhere).
    if (const int others = invoicesSharingNumber(m_providers.invoiceListProvider().state(), invoice); others > 0) {
        auto* duplicate = new ThemedLabel(sharedNumberText(others), TextStyle::bodyMedium, ColorRole::warning);
        duplicate->setObjectName(QStringLiteral("invoiceSharedNumber"));
        duplicate->setWordWrap(true);
        layout->addWidget(duplicate);
    }

    auto* dueCaption = new ThemedLabel(QStringLiteral("Amount Due"), TextStyle::bodySmall, ColorRole::textMuted);
    layout->addWidget(dueCaption);
    auto* due = new ThemedLabel(formatMoney(invoice.amountDue()), TextStyle::titleLarge, ColorRole::text);
    due->setLogicalPixelSize(28);
    due->setObjectName(QStringLiteral("invoiceAmountDue"));
    due->setBold(true);
    // The caption is a separate label, so the amount's accessible name repeats it; a screen reader
    // then says "Amount Due $50.00" rather than a bare figure.
    due->setAccessibleName(QStringLiteral("Amount Due ") + due->text());
    layout->addWidget(due);
    auto* figures = new ThemedLabel(QStringLiteral("Total ") + formatMoney(invoice.total) +
                                        QStringLiteral(" \u00b7 Paid ") + formatMoney(invoice.amountPaid()),
                                    TextStyle::bodyMedium, ColorRole::textMuted);
    figures->setObjectName(QStringLiteral("invoiceFigures"));
    layout->addWidget(figures);

    // The changes this invoice offers, in one row.
    auto* actions = new QHBoxLayout;
    metrics::setLayoutSpacing(actions, metrics::s);
    // The four tests are independent, so the row may hold several buttons or none. "Mark as Sent"
    // and "Back to Draft" act at once, while "Record Payment" opens a dialog and "Cancel Invoice"
    // asks first.
    if (canRecordPayment(invoice)) {
        auto* record = actionButton(QStringLiteral("Record Payment"), QStringLiteral("recordPaymentButton"), nullptr);
        connect(record, &QPushButton::clicked, this, &InvoiceDetailScreen::showPaymentDialog);
        actions->addWidget(record);
    }
    if (canMarkSent(invoice)) {
        auto* sent = actionButton(QStringLiteral("Mark as Sent"), QStringLiteral("markSentButton"), "outlined");
        connect(sent, &QPushButton::clicked, this, [this] { changeStatus(InvoiceStatus::sent); });
        actions->addWidget(sent);
    }
    if (canReturnToDraft(invoice)) {
        auto* draft = actionButton(QStringLiteral("Back to Draft"), QStringLiteral("backToDraftButton"), "outlined");
        connect(draft, &QPushButton::clicked, this, [this] { changeStatus(InvoiceStatus::draft); });
        actions->addWidget(draft);
    }
    if (canCancel(invoice)) {
        auto* cancel = actionButton(QStringLiteral("Cancel Invoice"), QStringLiteral("cancelInvoiceButton"), "danger");
        connect(cancel, &QPushButton::clicked, this, &InvoiceDetailScreen::confirmCancel);
        actions->addWidget(cancel);
    }
    actions->addStretch(1);
    // The stretch counts as an item: with no buttons the count is 1, with one button it is 2. More
    // than 1 therefore means there is something to show.
    if (actions->count() > 1) {
        metrics::addSpacing(layout, metrics::s);
        layout->addLayout(actions);
    } else {
        // The row was not added to a parent layout, so nothing else owns it, and it has to be
        // deleted here.
        delete actions;
    }
    return card;
}

QWidget* InvoiceDetailScreen::buildDetails(const Invoice& invoice)
{
    QList<QWidget*> rows{
        new ValueRow(QStringLiteral("Invoice Number"), invoice.invoiceNumber),
        new ValueRow(QStringLiteral("Status"), enumLabel(invoice.status)),
        new ValueRow(QStringLiteral("Due"), DateFormat::format(skeleton::yMMMMd, invoice.dueDate)),
        new ValueRow(QStringLiteral("Created"), formatDateAndTime(invoice.createdAt)),
    };
    // The sent and paid times are optional, and their rows appear only when a time is set.
    // "Updated" is appended afterwards so that it stays last.
    if (invoice.sentAt)
        rows << new ValueRow(QStringLiteral("Sent"), formatDateAndTime(*invoice.sentAt));
    if (invoice.paidAt)
        rows << new ValueRow(QStringLiteral("Paid"), formatDateAndTime(*invoice.paidAt));
    rows << new ValueRow(QStringLiteral("Updated"), formatDateAndTime(invoice.updatedAt));
    return rowColumn(rows);
}

QWidget* InvoiceDetailScreen::buildClient(const Invoice& invoice)
{
    const ClientPtr client = m_providers.clientListProvider().find(invoice.clientId);
    // A deleted client leaves its id on the invoice, so the card keeps one row that says so
    // instead of standing empty.
    if (!client)
        return rowColumn({new ValueRow(QStringLiteral("Client"), deletedRecordText())});
    return rowColumn({new ValueRow(QStringLiteral("Name"), client->fullName()),
                      new ValueRow(QStringLiteral("Email"), client->email),
                      new ValueRow(QStringLiteral("Phone"), client->phone)});
}

QWidget* InvoiceDetailScreen::buildJob(const QString& jobId)
{
    const JobPtr job = m_providers.jobListProvider().find(jobId);
    if (!job)
        return rowColumn({new ValueRow(QStringLiteral("Job"), deletedRecordText())});
    // Made after the job has been found; made earlier, the button would have no owner on the
    // return above.
    auto* openJob = new PanelButton(QStringLiteral("work_outline"), QStringLiteral("Open Job"));
    openJob->setObjectName(QStringLiteral("openJobButton"));
    // The id is captured by value, because the button outlives this call and the parameter refers
    // to a text inside the invoice record.
    connect(openJob, &PanelButton::clicked, this,
            [this, jobId] { JobDetailScreen::open(m_providers, m_navigator, jobId); });
    QWidget* rows = rowColumn(
        {new ValueRow(QStringLiteral("Job Number"), job->jobNumber),
         new ValueRow(QStringLiteral("Service Type"), enumLabel(job->serviceType)),
         new ValueRow(QStringLiteral("Scheduled"), DateFormat::format(skeleton::yMMMMd, job->scheduledDate))});
    // The cast relies on rowColumn installing a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(rows->layout());
    metrics::addSpacing(layout, metrics::xs);
    layout->addWidget(openJob);
    return rows;
}

QWidget* InvoiceDetailScreen::buildLines(const Invoice& invoice)
{
    QList<QWidget*> rows;
    // A copy, because the invoice is const and sorting must not disturb the order in which its
    // lines are stored.
    std::vector<InvoiceItem> items = invoice.lineItems;
    // A stable sort keeps lines with equal `order` as they were stored: lines A, B, C with orders
    // 2, 1, 1 come out as B, C, A.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    // A line of 2 at $25.00 with a total of $50.00 reads "2 × $25.00   $50.00". The last figure is
    // the item's own stored total, not a product worked out here.
    for (const InvoiceItem& item : items)
        rows << new ValueRow(item.description.isEmpty() ? QStringLiteral("(no description)") : item.description,
                             QString::number(item.quantity) + QStringLiteral(" \u00d7 ") + formatMoney(item.unitPrice) +
                                 QStringLiteral("   ") + formatMoney(item.total),
                             ValueRow::Kind::amount);
    // An invoice without lines says so, and still shows the three sums below.
    if (items.empty())
        rows << new ThemedLabel(QStringLiteral("No lines"), TextStyle::bodyMedium, ColorRole::textMuted);
    QWidget* column = rowColumn(rows);
    auto* layout = static_cast<QVBoxLayout*>(column->layout());
    metrics::addSpacing(layout, metrics::xs);
    // The sums are the invoice's stored figures, not added up from the lines shown above.
    layout->addWidget(new ValueRow(QStringLiteral("Subtotal"), formatMoney(invoice.subtotal), ValueRow::Kind::amount));
    layout->addWidget(new ValueRow(QStringLiteral("Tax"), formatMoney(invoice.tax), ValueRow::Kind::amount));
    layout->addWidget(new ValueRow(QStringLiteral("Total"), formatMoney(invoice.total), ValueRow::Kind::strongAmount));
    return column;
}

QWidget* InvoiceDetailScreen::buildNotes(const QString& notes)
{
    auto* text = new ThemedLabel(notes, TextStyle::bodyMedium, ColorRole::text);
    // By default a QLabel guesses whether its text is rich text, so notes containing "<b>" could
    // lose characters and turn into formatting. Plain text shows them as typed.
    text->setTextFormat(Qt::PlainText);
    // Without wrapping, one long line of notes would set the minimum width of the whole page.
    text->setWordWrap(true);
    return text;
}

} // namespace brightwick
