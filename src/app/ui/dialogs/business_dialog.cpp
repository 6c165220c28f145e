/*
 * Edits the business details and hands back a trimmed and checked set. The tax rate changes its
 * unit on the way: BusinessDetails holds a fraction, the field shows a percentage, so the
 * constructor multiplies by 100 and save() divides by it. save() checks the rate and the e-mail,
 * and the dialog closes only when both pass and the callback succeeds.
 */
#include "ui/dialogs/business_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "ui/widgets/form_dialog.h"
#include "ui/widgets/message_bar.h"

namespace brightwick {

// A rate of 0.055 shows as "5.5". Six significant digits hide the rounding noise of the
// multiplication: 0.07 * 100.0 is slightly over 7 in a double, yet shows as "7".
BusinessDialog::BusinessDialog(const BusinessDetails& current, OnSave onSave, QWidget* parent)
    : QDialog(parent), m_onSave(std::move(onSave)), m_name(formLineEdit(QStringLiteral("businessName"), current.name)),
      m_address(formLineEdit(QStringLiteral("businessAddress"), current.address)),
      m_phone(formLineEdit(QStringLiteral("businessPhone"), current.phone)),
      m_email(formLineEdit(QStringLiteral("businessEmail"), current.email)),
      m_taxRate(formLineEdit(QStringLiteral("businessTaxRate"), QString::number(current.taxRate * 100.0, 'g', 6))),
      m_terms(formLineEdit(QStringLiteral("businessPaymentTerms"), current.paymentTerms)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))), m_save(new QPushButton(QStringLiteral("Save")))
{
    setObjectName(QStringLiteral("businessDialog"));
    QVBoxLayout* layout = formDialogLayout(this, QStringLiteral("Your Business"), QStringLiteral("businessTitle"));
    QVBoxLayout* column = addFormColumn(layout);
    column->addWidget(new FormField(QStringLiteral("Business Name (on your invoices)"), m_name));
    column->addWidget(new FormField(QStringLiteral("Address"), m_address));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(new FormField(QStringLiteral("Phone"), m_phone));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(new FormField(QStringLiteral("Email"), m_email));
    m_taxRate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(new FormField(QStringLiteral("Tax Rate (%)"), m_taxRate));
    m_terms->setPlaceholderText(QStringLiteral("e.g. Payment due within 30 days"));
    column->addWidget(new FormField(QStringLiteral("Payment Terms"), m_terms));
    addFormButtons(layout, m_cancel, QStringLiteral("businessCancel"), m_save, QStringLiteral("businessSave"));

    // Tab order follows this list, each widget linked to the one before it, so a new field must be
    // added here as well as to the column.
    const QList<QWidget*> chain{m_name, m_address, m_phone, m_email, m_taxRate, m_terms, m_cancel, m_save};
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    m_name->setFocus();
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &BusinessDialog::save);
}

QString BusinessDialog::errorOf(const QLineEdit* field) const
{
    return formErrorOf(field);
}

// Both checks run before the early return, so two mistakes are shown together, and a field that
// passes loses its earlier message.
void BusinessDialog::save()
{
    bool ok = false;
    const double percent = m_taxRate->text().trimmed().remove(QLatin1Char('%')).toDouble(&ok);
    const bool rateReads = ok && std::isfinite(percent) && percent >= 0 && percent < 100;
    formFieldOf(m_taxRate)->setError(rateReads ? QString() : QStringLiteral("A percentage from 0 to under 100"));
    const QString email = m_email->text().trimmed();
    const bool emailReads = email.isEmpty() || email.contains(QLatin1Char('@'));
    formFieldOf(m_email)->setError(emailReads ? QString() : QStringLiteral("Valid email required"));
    if (!rateReads || !emailReads)
        return;
    // Back to a fraction: 5.5 is stored as 0.055, the form the constructor expects next time.
    const BusinessDetails details{.name = m_name->text().trimmed(),
                                  .address = m_address->text().trimmed(),
                                  .phone = m_phone->text().trimmed(),
                                  .email = email,
                                  .taxRate = percent / 100.0,
                                  .paymentTerms = m_terms->text().trimmed()};
    // A failed save returns before accept(), so the entries stay in the form for another try.
    if (m_onSave && !guarded(this, QStringLiteral("Saving"), [&] { m_onSave(details); }))
        return;
    accept();
}

} // namespace brightwick
