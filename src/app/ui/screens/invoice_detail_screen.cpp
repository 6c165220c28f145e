#include "ui/screens/invoice_detail_screen.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "core/theme/app_theme.h"
#include "core/time/date_format.h"
#include "core/time/money.h"
#include "providers/providers.h"
#include "ui/dialogs/payment_dialog.h"
#include "ui/print/invoice_print.h"
#include "ui/screens/detail_page.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/card.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/focus_memo.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel_button.h"
#include "ui/widgets/status_chip.h"
#include "ui/widgets/theme_follower.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

// A label at the left and its value beside it (wrapping) or at the right end (amounts).
class ValueRow final : public QWidget {
public:
    ValueRow(const QString& label, const QString& value, bool amount = false, bool strong = false)
    {
        setObjectName(QStringLiteral("invoiceRow"));
        setAccessibleName(label);
        setAccessibleDescription(value);
        auto* layout = new QHBoxLayout(this);
        metrics::setLayoutMetrics(layout, metrics::Insets::symmetric(metrics::none, metrics::xxs), metrics::s);
        auto* labelText = new ThemedLabel(label, strong ? TextStyle::titleMedium : TextStyle::bodyMedium,
                                          strong ? ColorRole::text : ColorRole::textMuted);
        labelText->setObjectName(QStringLiteral("invoiceRowLabel"));
        labelText->setWordWrap(true);
        auto* valueText =
            new ThemedLabel(value, strong ? TextStyle::titleMedium : TextStyle::bodyMedium, ColorRole::text);
        valueText->setObjectName(QStringLiteral("invoiceRowValue"));
        valueText->setTextFormat(Qt::PlainText);
        valueText->setTextInteractionFlags(Qt::TextSelectableByMouse);
        valueText->setBold(strong);
        if (amount) {
            labelText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            valueText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            layout->addWidget(labelText, 1);
            layout->addWidget(valueText);
        } else {
            labelText->setFixedWidth(metrics::labelColumn.px());
            labelText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            valueText->setWordWrap(true);
            valueText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            layout->addWidget(labelText, 0, Qt::AlignTop);
            layout->addWidget(valueText, 1);
        }
    }
};

SectionCard* section(const QString& title, const QString& objectName)
{
    auto* card = new SectionCard(title);
    card->setObjectName(objectName);
    return card;
}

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

QString ensurePdfSuffix(QString path)
{
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    return path;
}

} // namespace

InvoiceDetailScreen::InvoiceDetailScreen(ProviderContainer& providers, const QString& invoiceId, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_invoiceId(invoiceId), m_clock([] { return DateTime::now(); }),
      m_printButton(new QToolButton), m_pdfButton(new QToolButton), m_stack(new QStackedWidget),
      m_scroll(new QScrollArea),
      m_notFound(new ThemedLabel(QStringLiteral("Invoice not found"), TextStyle::bodyLarge, ColorRole::text))
{
    setObjectName(QStringLiteral("invoiceDetailScreen"));
    setAccessibleName(QStringLiteral("Invoice"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll->setObjectName(QStringLiteral("invoiceDetailScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notFound->setObjectName(QStringLiteral("invoiceNotFound"));
    m_notFound->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(m_notFound);
    layout->addWidget(m_stack);

    const auto setUp = [](QToolButton* button, const QString& name, const QString& text) {
        button->setObjectName(name);
        button->setAccessibleName(text);
        button->setToolTip(text);
        button->setAutoRaise(true);
        button->setIconSize(metrics::icon.size());
    };
    setUp(m_printButton, QStringLiteral("invoicePrintButton"), QStringLiteral("Print"));
    setUp(m_pdfButton, QStringLiteral("invoicePdfButton"), QStringLiteral("Save as PDF"));
    refreshIcons();
    new ThemeFollower(
        this, [this] { refreshIcons(); }, [this] { rebuild(); });
    connect(m_printButton, &QToolButton::clicked, this, &InvoiceDetailScreen::print);
    connect(m_pdfButton, &QToolButton::clicked, this, &InvoiceDetailScreen::saveAsPdf);

    m_choosePdfPath = [](QWidget* owner, const QString& suggested) {
        return QFileDialog::getSaveFileName(owner, QStringLiteral("Save as PDF"), suggested,
                                            QStringLiteral("PDF files (*.pdf)"));
    };

    for (ListNotifier* notifier : std::initializer_list<ListNotifier*>{
             &m_providers.invoiceListProvider(), &m_providers.clientListProvider(), &m_providers.jobListProvider()})
        connect(notifier, &ListNotifier::changed, this, &InvoiceDetailScreen::rebuild);
    rebuild();
}

NavigatorPage* InvoiceDetailScreen::open(ProviderContainer& providers, Navigator& navigator, const QString& invoiceId)
{
    auto* screen = new InvoiceDetailScreen(providers, invoiceId);
    return pushDetailPage(navigator, screen, {screen->printButton(), screen->pdfButton()});
}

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
    const QString title = invoice ? invoice->invoiceNumber : QStringLiteral("Invoice");
    if (title != m_title) {
        m_title = title;
        Q_EMIT titleChanged(m_title);
    }
    m_printButton->setVisible(invoice != nullptr);
    m_pdfButton->setVisible(invoice != nullptr);

    const FocusMemo focus = FocusMemo::take(m_scroll);
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    if (!invoice) {
        m_stack->setCurrentWidget(m_notFound);
        return;
    }
    const int scrolled = m_scroll->verticalScrollBar()->value();
    m_scroll->setWidget(buildBody(*invoice));
    m_stack->setCurrentWidget(m_scroll);
    focus.restore(m_scroll->widget(), m_scroll);
    if (scrolled > 0)
        QTimer::singleShot(0, this, [this, scrolled] { m_scroll->verticalScrollBar()->setValue(scrolled); });
}

void InvoiceDetailScreen::changeStatus(InvoiceStatus status)
{
    guarded(this, QStringLiteral("Status change"),
            [&] { m_providers.invoiceListProvider().updateStatus(m_invoiceId, status); });
}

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
    const InvoicePtr invoice = m_providers.invoiceListProvider().find(m_invoiceId);
    if (!invoice || !canRecordPayment(*invoice))
        return;
    auto* dialog = new PaymentDialog(
        *invoice,
        [this](const NewPayment& payment) {
            guarded(this, QStringLiteral("Recording the payment"),
                    [&] { m_providers.invoiceListProvider().addPayment(m_invoiceId, payment); });
        },
        m_clock(), this);
    openModal(dialog);
}

void InvoiceDetailScreen::confirmDeletePayment(const Payment& payment)
{
    const QString paymentId = payment.id;
    ConfirmDialog::ask(
        this, QStringLiteral("Delete Payment?"),
        QStringLiteral("Delete the payment of ") + formatMoney(payment.amount) + QStringLiteral(" received ") +
            DateFormat::format(skeleton::yMMMd, payment.receivedAt) + QStringLiteral("? This cannot be undone."),
        [this, paymentId] {
            guarded(this, QStringLiteral("Deleting the payment"),
                    [&] { m_providers.invoiceListProvider().removePayment(m_invoiceId, paymentId); });
        },
        {.confirmText = QStringLiteral("Delete"), .cancelText = QStringLiteral("Cancel"), .destructive = true});
}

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
    if (guarded(this, QStringLiteral("Save as PDF"),
                [&] { writeInvoicePdf(path, invoicePrintData(m_providers, *invoice)); }))
        MessageBar::show(this, QStringLiteral("Saved ") + QFileInfo(path).fileName());
}

void InvoiceDetailScreen::print()
{
    const InvoicePtr invoice = m_providers.invoiceListProvider().find(m_invoiceId);
    if (!invoice)
        return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(invoice->invoiceNumber);
    auto* dialog = new QPrintDialog(printer.get(), this);
    dialog->setObjectName(QStringLiteral("invoicePrintDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString invoiceId = invoice->id;
    connect(dialog, &QDialog::accepted, this, [this, printer, invoiceId] {
        const InvoicePtr current = m_providers.invoiceListProvider().find(invoiceId);
        if (!current)
            return;
        guarded(this, QStringLiteral("Print"),
                [&] { printInvoice(*printer, invoicePrintData(m_providers, *current)); });
    });
    dialog->open();
}

// ---------------------------------------------------------------------------------------------------
// The body, top to bottom

QWidget* InvoiceDetailScreen::buildBody(const Invoice& invoice)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("invoiceDetailBody"));
    auto* column = new QVBoxLayout(body);
    metrics::setLayoutMetrics(column, metrics::pageBody, metrics::l);
    column->addWidget(buildSummary(invoice));
    column->addWidget(buildLinesSection(invoice));
    column->addWidget(buildPaymentsSection(invoice));
    column->addWidget(buildClientSection(invoice));
    if (invoice.jobId)
        column->addWidget(buildJobSection(*invoice.jobId));
    column->addWidget(buildDetailsSection(invoice));
    if (invoice.notes && !invoice.notes->isEmpty())
        column->addWidget(buildNotesSection(*invoice.notes));
    column->addStretch(1);
    return body;
}

QWidget* InvoiceDetailScreen::buildSummary(const Invoice& invoice)
{
    auto* card = new Card;
    card->setObjectName(QStringLiteral("invoiceSummary"));
    card->setAccessibleName(QStringLiteral("Summary"));

    auto* top = new QHBoxLayout;
    metrics::setLayoutSpacing(top, metrics::s);
    auto* chip = new StatusChip(enumLabel(invoice.status), enumColor(invoice.status));
    chip->setObjectName(QStringLiteral("invoiceStatusChip"));
    top->addWidget(chip);
    const DateTime now = m_clock();
    if (isOverdue(invoice, now)) {
        auto* overdue =
            new ThemedLabel(QStringLiteral("Overdue since ") + DateFormat::format(skeleton::yMMMd, invoice.dueDate),
                            TextStyle::bodyMedium, ColorRole::danger);
        overdue->setObjectName(QStringLiteral("invoiceOverdue"));
        top->addWidget(overdue);
    }
    top->addStretch(1);
    card->contentLayout()->addLayout(top);

    auto* dueCaption = new ThemedLabel(QStringLiteral("Amount Due"), TextStyle::bodySmall, ColorRole::textMuted);
    card->addWidget(dueCaption);
    auto* due = new ThemedLabel(formatMoney(invoice.amountDue()), TextStyle::titleLarge, ColorRole::text);
    due->setLogicalPixelSize(28);
    due->setObjectName(QStringLiteral("invoiceAmountDue"));
    due->setBold(true);
    due->setAccessibleName(QStringLiteral("Amount Due ") + due->text());
    card->addWidget(due);
    auto* figures = new ThemedLabel(QStringLiteral("Total ") + formatMoney(invoice.total) +
                                        QStringLiteral(" \u00b7 Paid ") + formatMoney(invoice.amountPaid()),
                                    TextStyle::bodyMedium, ColorRole::textMuted);
    figures->setObjectName(QStringLiteral("invoiceFigures"));
    card->addWidget(figures);

    // The changes this invoice offers, in one row.
    auto* actions = new QHBoxLayout;
    metrics::setLayoutSpacing(actions, metrics::s);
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
    if (actions->count() > 1) {
        metrics::addSpacing(card->contentLayout(), metrics::s);
        card->contentLayout()->addLayout(actions);
    } else {
        delete actions;
    }
    return card;
}

QWidget* InvoiceDetailScreen::buildDetailsSection(const Invoice& invoice)
{
    SectionCard* card = section(QStringLiteral("Invoice Details"), QStringLiteral("invoiceDetailsSection"));
    card->addWidget(new ValueRow(QStringLiteral("Invoice Number"), invoice.invoiceNumber));
    card->addWidget(new ValueRow(QStringLiteral("Status"), enumLabel(invoice.status)));
    card->addWidget(new ValueRow(QStringLiteral("Due"), DateFormat::format(skeleton::yMMMMd, invoice.dueDate)));
    card->addWidget(new ValueRow(QStringLiteral("Created"), formatDateAndTime(invoice.createdAt)));
    if (invoice.sentAt)
        card->addWidget(new ValueRow(QStringLiteral("Sent"), formatDateAndTime(*invoice.sentAt)));
    if (invoice.paidAt)
        card->addWidget(new ValueRow(QStringLiteral("Paid"), formatDateAndTime(*invoice.paidAt)));
    card->addWidget(new ValueRow(QStringLiteral("Updated"), formatDateAndTime(invoice.updatedAt)));
    return card;
}

QWidget* InvoiceDetailScreen::buildClientSection(const Invoice& invoice)
{
    SectionCard* card = section(QStringLiteral("Client"), QStringLiteral("invoiceClientSection"));
    const ClientPtr client = m_providers.clientListProvider().find(invoice.clientId);
    if (!client) {
        card->addWidget(new ValueRow(QStringLiteral("Client"), QStringLiteral("Unknown (deleted)")));
        return card;
    }
    card->addWidget(new ValueRow(QStringLiteral("Name"), client->fullName()));
    card->addWidget(new ValueRow(QStringLiteral("Email"), client->email));
    card->addWidget(new ValueRow(QStringLiteral("Phone"), client->phone));
    return card;
}

QWidget* InvoiceDetailScreen::buildJobSection(const QString& jobId)
{
    SectionCard* card = section(QStringLiteral("Job"), QStringLiteral("invoiceJobSection"));
    const JobPtr job = m_providers.jobListProvider().find(jobId);
    if (!job) {
        card->addWidget(new ValueRow(QStringLiteral("Job"), QStringLiteral("Unknown (deleted)")));
        return card;
    }
    card->addWidget(new ValueRow(QStringLiteral("Job Number"), job->jobNumber));
    card->addWidget(new ValueRow(QStringLiteral("Service Type"), enumLabel(job->serviceType)));
    card->addWidget(
        new ValueRow(QStringLiteral("Scheduled"), DateFormat::format(skeleton::yMMMMd, job->scheduledDate)));
    auto* openJob = new PanelButton(QStringLiteral("work_outline"), QStringLiteral("Open Job"));
    openJob->setObjectName(QStringLiteral("openJobButton"));
    connect(openJob, &PanelButton::clicked, this, [this, jobId] {
        if (Navigator* navigator = Navigator::of(this))
            JobDetailScreen::open(m_providers, *navigator, jobId);
    });
    metrics::addSpacing(card->contentLayout(), metrics::xs);
    card->addWidget(openJob);
    return card;
}

QWidget* InvoiceDetailScreen::buildLinesSection(const Invoice& invoice)
{
    SectionCard* card = section(QStringLiteral("Lines"), QStringLiteral("invoiceLinesSection"));
    std::vector<InvoiceItem> items = invoice.lineItems;
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    for (const InvoiceItem& item : items) {
        auto* row = new ValueRow(item.description.isEmpty() ? QStringLiteral("(no description)") : item.description,
                                 QString::number(item.quantity) + QStringLiteral(" \u00d7 ") +
                                     formatMoney(item.unitPrice) + QStringLiteral("   ") + formatMoney(item.total),
                                 true);
        card->addWidget(row);
    }
    if (items.empty())
        card->addWidget(new ThemedLabel(QStringLiteral("No lines"), TextStyle::bodyMedium, ColorRole::textMuted));
    metrics::addSpacing(card->contentLayout(), metrics::xs);
    card->addWidget(new ValueRow(QStringLiteral("Subtotal"), formatMoney(invoice.subtotal), true));
    card->addWidget(new ValueRow(QStringLiteral("Tax"), formatMoney(invoice.tax), true));
    card->addWidget(new ValueRow(QStringLiteral("Total"), formatMoney(invoice.total), true, true));
    return card;
}

QWidget* InvoiceDetailScreen::buildPaymentsSection(const Invoice& invoice)
{
    SectionCard* card = section(QStringLiteral("Payments"), QStringLiteral("invoicePaymentsSection"));
    for (const Payment& payment : invoice.payments) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("paymentRow"));
        QString what = DateFormat::format(skeleton::yMMMd, payment.receivedAt) + QStringLiteral(" \u00b7 ") +
                       paymentMethodLabel(payment.paymentMethod);
        if (payment.transactionId && !payment.transactionId->isEmpty())
            what += QStringLiteral(" \u00b7 Ref. ") + *payment.transactionId;
        row->setAccessibleName(what + QStringLiteral(", ") + formatMoney(payment.amount));
        auto* layout = new QHBoxLayout(row);
        metrics::setLayoutMetrics(layout, metrics::Insets::symmetric(metrics::none, metrics::xxs), metrics::s);
        auto* text = new ThemedLabel(what, TextStyle::bodyMedium, ColorRole::text);
        text->setObjectName(QStringLiteral("paymentText"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        layout->addWidget(text, 1);
        auto* amount = new ThemedLabel(formatMoney(payment.amount), TextStyle::bodyMedium, ColorRole::text);
        amount->setObjectName(QStringLiteral("paymentAmountText"));
        layout->addWidget(amount);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("deletePaymentButton"));
        remove->setAccessibleName(QStringLiteral("Delete payment ") + row->accessibleName());
        remove->setToolTip(QStringLiteral("Delete payment"));
        remove->setAutoRaise(true);
        remove->setIconSize(metrics::iconButton.size());
        remove->setIcon(icons::icon(u"delete_outline", roleColor(ColorRole::danger)));
        connect(remove, &QToolButton::clicked, this, [this, payment] { confirmDeletePayment(payment); });
        layout->addWidget(remove);
        card->addWidget(row);
    }
    if (invoice.payments.empty()) {
        auto* none = new ThemedLabel(QStringLiteral("No payments yet"), TextStyle::bodyMedium, ColorRole::textMuted);
        none->setObjectName(QStringLiteral("noPayments"));
        card->addWidget(none);
    }
    metrics::addSpacing(card->contentLayout(), metrics::xs);
    card->addWidget(new ValueRow(QStringLiteral("Amount Paid"), formatMoney(invoice.amountPaid()), true));
    card->addWidget(new ValueRow(QStringLiteral("Amount Due"), formatMoney(invoice.amountDue()), true, true));
    return card;
}

QWidget* InvoiceDetailScreen::buildNotesSection(const QString& notes)
{
    SectionCard* card = section(QStringLiteral("Notes"), QStringLiteral("invoiceNotesSection"));
    auto* text = new ThemedLabel(notes, TextStyle::bodyMedium, ColorRole::text);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    card->addWidget(text);
    return card;
}

// ---------------------------------------------------------------------------------------------------
// Helpers

void InvoiceDetailScreen::refreshIcons()
{
    m_printButton->setIcon(icons::icon(u"print", roleColor(ColorRole::text)));
    m_pdfButton->setIcon(icons::icon(u"picture_as_pdf", roleColor(ColorRole::text)));
}

} // namespace brightwick
