/*
 * Builds a payment for one invoice and passes it to the callback. Each change of the amount runs
 * validate(), which writes the hint and switches the record button; that button's enabled state is
 * what record() goes by. The day lives in m_receivedAt and the date button only displays it, so a
 * new day has to go through setReceivedDay(). The other fields are read from their widgets when
 * payment() is called.
 */
#include "ui/dialogs/payment_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/theme/app_theme.h"
#include "core/time/date_format.h"
#include "core/time/money.h"
#include "ui/widgets/form_dialog.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/picker_dialogs.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"
#include "views/invoice_views.h"

namespace brightwick {

// The amount due is copied here, so the limit stays as it was when the dialog was made, even if
// the invoice changes later.
PaymentDialog::PaymentDialog(const Invoice& invoice, OnSave onSave, const DateTime& today, QWidget* parent)
    : QDialog(parent), m_amountDue(invoice.amountDue()), m_onSave(std::move(onSave)), m_receivedAt(today),
      m_amount(new QLineEdit), m_method(new QComboBox), m_date(new QPushButton), m_reference(new QLineEdit),
      m_hint(new ThemedLabel(QString(), TextStyle::bodySmall, ColorRole::danger)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))), m_record(new QPushButton(QStringLiteral("Record Payment")))
{
    setObjectName(QStringLiteral("paymentDialog"));
    QVBoxLayout* layout =
        formDialogLayout(this, QStringLiteral("Record Payment"), QStringLiteral("paymentTitle"), metrics::l);
    auto* due =
        new ThemedLabel(invoice.invoiceNumber + QStringLiteral(" \u00b7 Amount due: ") + formatMoney(m_amountDue),
                        TextStyle::bodyMedium, ColorRole::textMuted);
    due->setObjectName(QStringLiteral("paymentAmountDue"));
    layout->addWidget(due);
    QVBoxLayout* column = addFormColumn(layout, metrics::xs);

    m_amount->setObjectName(QStringLiteral("paymentAmount"));
    m_amount->setAccessibleName(QStringLiteral("Amount"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // A negative amount due starts the field at "0.00", which validate() then refuses; 120.5
    // starts it at "120.50".
    m_amount->setText(QString::number(std::max(0.0, m_amountDue), 'f', 2));
    column->addWidget(fieldCaption(QStringLiteral("Amount"), m_amount));
    auto* amountRow = new QHBoxLayout;
    metrics::setLayoutSpacing(amountRow, metrics::xs);
    amountRow->addWidget(new ThemedLabel(QStringLiteral("$"), TextStyle::bodyLarge, ColorRole::textMuted));
    amountRow->addWidget(m_amount, 1);
    column->addLayout(amountRow);
    m_hint->setObjectName(QStringLiteral("paymentHint"));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);
    metrics::addSpacing(column, metrics::sm);

    m_method->setObjectName(QStringLiteral("paymentMethod"));
    m_method->setAccessibleName(QStringLiteral("Method"));
    // The entries carry the enum's names as values, and payment() turns the chosen name back into
    // a PaymentMethod.
    fillValueCombo(m_method, enumEntries<PaymentMethod>(&paymentMethodLabel), enumName(PaymentMethod::cash));
    // The list opens with every method in view, without scrolling.
    m_method->setMaxVisibleItems(m_method->count());
    column->addWidget(fieldCaption(QStringLiteral("Method"), m_method));
    column->addWidget(m_method);
    metrics::addSpacing(column, metrics::sm);

    m_date->setObjectName(QStringLiteral("paymentDate"));
    m_date->setProperty(kButtonKindProperty, "outlined");
    m_date->setAutoDefault(false);
    column->addWidget(fieldCaption(QStringLiteral("Received"), m_date));
    column->addWidget(m_date);
    metrics::addSpacing(column, metrics::sm);

    m_reference->setObjectName(QStringLiteral("paymentReference"));
    m_reference->setAccessibleName(QStringLiteral("Reference"));
    m_reference->setPlaceholderText(QStringLiteral("Check number, transaction id (optional)"));
    column->addWidget(fieldCaption(QStringLiteral("Reference"), m_reference));
    column->addWidget(m_reference);

    addFormButtons(layout, m_cancel, QStringLiteral("paymentCancel"), m_record, QStringLiteral("paymentRecord"));

    connect(m_amount, &QLineEdit::textChanged, this, &PaymentDialog::validate);
    connect(m_date, &QPushButton::clicked, this, &PaymentDialog::pickDate);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_record, &QPushButton::clicked, this, &PaymentDialog::record);

    // The field was filled before textChanged was connected, so validate() is called by hand to
    // set the hint and the button for the starting amount. setReceivedDay() likewise gives the
    // date button its first text and moves the time of `today` to noon.
    setReceivedDay(today.date());
    validate();
}

// An invalid day is ignored and the earlier one stays, together with its text on the button.
void PaymentDialog::setReceivedDay(const QDate& day)
{
    if (!day.isValid())
        return;
    // The day chosen, at noon: a payment's day, not its minute, is what the user knows.
    m_receivedAt = DateTime::fromLocal(day.year(), day.month(), day.day(), 12);
    const QString text = DateFormat::format(skeleton::yMMMEd, m_receivedAt);
    m_date->setText(text);
    m_date->setAccessibleName(QStringLiteral("Received: ") + text);
}

// Reads the fields as they stand and checks nothing: the limits on the amount are kept by
// validate() and record(). A reference of blanks alone becomes no transaction id, and a method
// name that matches no enum value becomes `other`.
NewPayment PaymentDialog::payment() const
{
    const QString reference = m_reference->text().trimmed();
    return NewPayment{
        .amount = parseAmount(m_amount->text()),
        .paymentMethod = enumFromName<PaymentMethod>(comboValue(m_method).toString()).value_or(PaymentMethod::other),
        .receivedAt = m_receivedAt,
        .transactionId = reference.isEmpty() ? std::nullopt : std::optional<QString>(reference),
        .notes = std::nullopt,
    };
}

void PaymentDialog::pickDate()
{
    DatePickerDialog::pick(this, m_receivedAt.date(), [this](QDate day) { setReceivedDay(day); });
}

// Amounts are compared in whole cents. With 120.50 due, 120.50 gives 12050 and passes, while
// 120.51 gives 12051 and is refused. With nothing due, no amount passes, since the first test
// refuses 0 and the second anything above it.
void PaymentDialog::validate()
{
    const std::int64_t amount = toCents(parseAmount(m_amount->text()));
    QString hint;
    if (amount <= 0)
        hint = QStringLiteral("Enter an amount above $0.00");
    else if (amount > toCents(m_amountDue))
        hint = QStringLiteral("At most the amount due, ") + formatMoney(m_amountDue);
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
    // An empty hint is the sign of a valid amount, so a new rule needs only to set a hint to block
    // recording.
    m_record->setEnabled(hint.isEmpty());
}

void PaymentDialog::record()
{
    // Repeats the button's rule here, so that a call by another route cannot hand over a refused
    // amount.
    if (!m_record->isEnabled())
        return;
    // The payment is put together before the callback runs, and the dialog closes once the
    // callback returns; without a callback it just closes.
    const NewPayment chosen = payment();
    if (m_onSave)
        m_onSave(chosen);
    accept();
}

} // namespace brightwick
