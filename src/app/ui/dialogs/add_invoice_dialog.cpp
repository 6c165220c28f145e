/*
 * Builds the invoice form and turns what it holds into a NewInvoice. The client combo feeds
 * m_clientId, which decides whether "Create" is enabled. The amount field is read afresh through
 * amounts(), both for the tax and total labels and for the values handed over, so the two come
 * from the same calculation. The billing choice, built only when the preset has hours, rewrites
 * the description and amount, and the amount's change signal then refreshes the totals. "Create"
 * checks the amount, builds the invoice, passes it to the callback and accepts the dialog.
 */
#include "ui/dialogs/add_invoice_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/widgets/choice_controls.h"
#include "ui/widgets/form_dialog.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

// The preset is copied whole into m_preset because chooseBilling() needs both sets of texts long
// after construction. The controls start without a parent and get one as the layouts take them in.
AddInvoiceDialog::AddInvoiceDialog(std::vector<ClientPtr> clients, OnSave onSave, const InvoicePreset& preset,
                                   QWidget* parent)
    : QDialog(parent), m_clients(std::move(clients)), m_onSave(std::move(onSave)), m_jobId(preset.jobId),
      m_taxRate(preset.taxRate), m_preset(preset), m_client(new QComboBox), m_description(new QLineEdit),
      m_amount(new QLineEdit), m_amountError(new ThemedLabel(QString(), TextStyle::bodySmall, ColorRole::danger)),
      m_tax(new ThemedLabel(QString(), TextStyle::bodyMedium, ColorRole::textMuted)),
      m_total(new ThemedLabel(QString(), TextStyle::titleLarge, ColorRole::text)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))), m_create(new QPushButton(QStringLiteral("Create")))
{
    setObjectName(QStringLiteral("addInvoiceDialog"));
    QVBoxLayout* layout =
        formDialogLayout(this, QStringLiteral("Create Invoice"), QStringLiteral("addInvoiceTitle"), metrics::l);
    QVBoxLayout* column = addFormColumn(layout, metrics::xs);

    m_client->setObjectName(QStringLiteral("addInvoiceClient"));
    m_client->setAccessibleName(QStringLiteral("Client"));
    fillClientCombo(m_client, m_clients);
    column->addWidget(fieldCaption(QStringLiteral("Client"), m_client));
    column->addWidget(m_client);
    metrics::addSpacing(column, metrics::sm);

    // Without hours in the preset m_billing and m_billingDetail stay null, so callers of their
    // accessors must check.
    if (preset.hours) {
        // What to bill: the catalog price or the hours worked; the description and amount follow.
        m_billing = new SegmentedControl;
        m_billing->setObjectName(QStringLiteral("addInvoiceBilling"));
        m_billing->setAccessibleName(QStringLiteral("Bill"));
        m_billing->addSegment(QStringLiteral("Catalog price"), false);
        m_billing->addSegment(QStringLiteral("Actual hours"), true);
        m_billing->segment(0)->setAccessibleName(preset.hours->priceText);
        m_billing->segment(1)->setAccessibleName(preset.hours->hoursText);
        // Starts on the price text, in step with the description and amount filled from the preset
        // below: all three speak of the catalog price until the choice changes.
        m_billingDetail = new ThemedLabel(preset.hours->priceText, TextStyle::bodySmall, ColorRole::textMuted);
        m_billingDetail->setObjectName(QStringLiteral("addInvoiceBillingDetail"));
        m_billingDetail->setWordWrap(true);
        column->addWidget(fieldCaption(QStringLiteral("Bill"), m_billing));
        column->addWidget(m_billing, 0, Qt::AlignLeft);
        column->addWidget(m_billingDetail);
        metrics::addSpacing(column, metrics::sm);
        // The segment's index carries the meaning: 0 is the catalog price and 1 the actual hours,
        // so the order of the addSegment calls above must stay.
        connect(m_billing, &SegmentedControl::currentChanged, this, [this](int index) { chooseBilling(index == 1); });
    }

    m_description->setObjectName(QStringLiteral("addInvoiceDescription"));
    m_description->setAccessibleName(QStringLiteral("Description"));
    m_description->setText(preset.description);
    column->addWidget(fieldCaption(QStringLiteral("Description"), m_description));
    column->addWidget(m_description);
    metrics::addSpacing(column, metrics::sm);

    // The amount with its "$" prefix in front of the field.
    m_amount->setObjectName(QStringLiteral("addInvoiceAmount"));
    m_amount->setAccessibleName(QStringLiteral("Amount"));
    // Only a hint for on-screen keyboards. It does not stop other text from being typed, which is
    // why create() checks the amount.
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setText(preset.amount);
    column->addWidget(fieldCaption(QStringLiteral("Amount"), m_amount));
    auto* amountRow = new QHBoxLayout;
    metrics::setLayoutSpacing(amountRow, metrics::xs);
    auto* dollar = new ThemedLabel(QStringLiteral("$"), TextStyle::bodyLarge, ColorRole::textMuted);
    dollar->setObjectName(QStringLiteral("addInvoiceAmountPrefix"));
    amountRow->addWidget(dollar);
    amountRow->addWidget(m_amount, 1);
    column->addLayout(amountRow);
    m_amountError->setObjectName(QStringLiteral("addInvoiceAmountError"));
    m_amountError->hide();
    column->addWidget(m_amountError);
    metrics::addSpacing(column, metrics::m);

    m_tax->setObjectName(QStringLiteral("addInvoiceTax"));
    column->addWidget(m_tax);
    m_total->setObjectName(QStringLiteral("addInvoiceTotal"));
    m_total->setBold(true);
    column->addWidget(m_total);

    // Enter in a field creates, once a client is chosen.
    addFormButtons(layout, m_cancel, QStringLiteral("addInvoiceCancel"), m_create, QStringLiteral("addInvoiceCreate"));

    // Connected before the preset's client is selected below, so that the selection runs
    // chooseClient() and fills m_clientId.
    connect(m_client, &QComboBox::currentIndexChanged, this, &AddInvoiceDialog::chooseClient);
    connect(m_amount, &QLineEdit::textChanged, this, &AddInvoiceDialog::recompute);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &AddInvoiceDialog::create);

    // findData gives -1 for a client that is not in the list, and chooseClient() takes a negative
    // index as no client.
    if (preset.clientId)
        m_client->setCurrentIndex(m_client->findData(*preset.clientId));
    // Needed even without a preset client: no index change need have happened by then, and a new
    // button starts enabled.
    m_create->setEnabled(m_clientId.has_value());
    // The amount was set before its signal was connected, so the tax and total are still empty and
    // have to be filled once by hand.
    recompute();
}

// Nothing is cached: each call works from the text as it stands and the rate taken from the
// preset.
InvoiceAmounts AddInvoiceDialog::amounts() const
{
    return invoiceAmounts(m_amount->text(), m_taxRate);
}

// The form makes a single line of quantity 1, so one figure serves as unit price, line total and
// subtotal: an amount of 150.00 appears in all three. The due date counts 30 × 86,400 seconds from
// `now`, and the line's id is `now` in milliseconds since the epoch, so the same `now` gives the
// same two values. With no client chosen the client id is an empty string; create() returns before
// that can happen.
NewInvoice AddInvoiceDialog::newInvoice(const DateTime& now) const
{
    const InvoiceAmounts figures = amounts();
    return NewInvoice{
        .clientId = m_clientId.value_or(QString()),
        .dueDate = now.addSecs(kDueAfterSeconds),
        .lineItems = {InvoiceItem{
            .id = QString::number(now.toMSecsSinceEpoch()),
            .description = m_description->text(),
            .quantity = 1,
            .unitPrice = figures.amount,
            .total = figures.amount,
            .order = 0,
        }},
        .subtotal = figures.amount,
        .tax = figures.tax,
        .total = figures.total,
        .jobId = m_jobId,
    };
}

// The id is taken from the item's data, not from m_clients by position, so the combo may list
// clients in another order than the vector.
void AddInvoiceDialog::chooseClient(int index)
{
    if (index < 0)
        m_clientId.reset();
    else
        m_clientId = m_client->itemData(index).toString();
    m_create->setEnabled(m_clientId.has_value());
}

// Both directions copy from m_preset, so switching replaces whatever was typed in the two fields,
// and switching back brings the preset's texts, not the typed ones. A changed amount emits
// textChanged, which runs recompute(); no call is needed here.
void AddInvoiceDialog::chooseBilling(bool hours)
{
    // Without hours there is neither a text to read nor a detail label to write to.
    if (!m_preset.hours)
        return;
    m_billingDetail->setText(hours ? m_preset.hours->hoursText : m_preset.hours->priceText);
    m_description->setText(hours ? m_preset.hours->description : m_preset.description);
    m_amount->setText(hours ? m_preset.hours->amount : m_preset.amount);
}

void AddInvoiceDialog::recompute()
{
    const InvoiceAmounts figures = amounts();
    m_tax->setText(invoiceTaxText(figures));
    m_total->setText(invoiceTotalText(figures));
    // The accessible name is set by hand and would otherwise keep an earlier total.
    m_total->setAccessibleName(m_total->text());
}

// Runs on the button's click. A refusal leaves the dialog open with the focus in the amount; its
// message stays through later edits until a press is accepted or gives another reason.
void AddInvoiceDialog::create()
{
    if (!m_clientId)
        return;
    // An amount that does not read, or is not from $0.01 to $1,000,000, is refused with the reason.
    if (const std::optional<QString> problem = invoiceAmountProblem(m_amount->text())) {
        m_amountError->setText(*problem);
        m_amountError->show();
        // The reason is also attached to the field that receives the focus, so a screen reader can
        // give it there.
        m_amount->setAccessibleDescription(*problem);
        m_amount->setFocus();
        return;
    }
    m_amountError->hide();
    m_amount->setAccessibleDescription(QString());
    // The clock is read once per press, so the due date and the line's id rest on the same moment.
    const NewInvoice invoice = newInvoice(DateTime::now());
    // Calling an empty std::function throws, so a dialog opened without a callback just closes.
    if (m_onSave)
        m_onSave(invoice);
    accept();
}

} // namespace brightwick
