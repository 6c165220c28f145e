/*
 * Builds one form that serves for adding a client and for editing one, depending on whether the
 * constructor receives an existing client. save() checks the fields, sets a message on those that
 * fail, and otherwise passes the trimmed values to the callback through guarded, closing the
 * dialog when that succeeds.
 */
#include "ui/dialogs/add_client_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/widgets/form_dialog.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {

// A null editing means a new client. The pointer is read during construction and not stored, so it
// need not outlive this call, and the callback has to know which client it updates.
AddClientDialog::AddClientDialog(OnSave onSave, QWidget* parent, const Client* editing)
    : QDialog(parent), m_onSave(std::move(onSave)), m_first(formLineEdit(QStringLiteral("clientFirstName"))),
      m_last(formLineEdit(QStringLiteral("clientLastName"))), m_email(formLineEdit(QStringLiteral("clientEmail"))),
      m_phone(formLineEdit(QStringLiteral("clientPhone"))),
      m_business(formLineEdit(QStringLiteral("clientBusinessName"))), m_type(new QComboBox),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))), m_save(new QPushButton(QStringLiteral("Save")))
{
    const QString title = editing ? QStringLiteral("Edit Client") : QStringLiteral("Add Client");
    setObjectName(QStringLiteral("addClientDialog"));
    QVBoxLayout* layout = formDialogLayout(this, title, QStringLiteral("addClientTitle"));
    QVBoxLayout* column = addFormColumn(layout);

    auto* names = new QHBoxLayout;
    metrics::setLayoutSpacing(names, metrics::m);
    names->addWidget(new FormField(QStringLiteral("First Name"), m_first), 1);
    names->addWidget(new FormField(QStringLiteral("Last Name"), m_last), 1);
    column->addLayout(names);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(new FormField(QStringLiteral("Email"), m_email));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(new FormField(QStringLiteral("Phone"), m_phone));
    column->addWidget(new FormField(QStringLiteral("Business Name (optional)"), m_business));
    m_type->setObjectName(QStringLiteral("clientType"));
    // The selected entry is given by its enum name, and save() turns the combo's value back with
    // enumFromName, so both sides must use the same names. A new client starts as residential.
    fillValueCombo(m_type, enumEntries<ClientType>(),
                   enumName(editing ? editing->clientType : ClientType::residential));
    column->addWidget(new FormField(QStringLiteral("Client Type"), m_type));

    if (editing) {
        m_first->setText(editing->firstName);
        m_last->setText(editing->lastName);
        m_email->setText(editing->email);
        m_phone->setText(editing->phone);
        // An absent business name shows as an empty field, and save() turns an empty field back
        // into an absent name, so an untouched edit keeps it absent.
        m_business->setText(editing->businessName.value_or(QString()));
    }

    // Enter in any field saves.
    addFormButtons(layout, m_cancel, QStringLiteral("addClientCancel"), m_save, QStringLiteral("addClientSave"));

    // Set after the fields and buttons are placed, because Qt links tab order only between widgets
    // of one window.
    setTabOrder(m_first, m_last);
    setTabOrder(m_last, m_email);
    setTabOrder(m_email, m_phone);
    setTabOrder(m_phone, m_business);
    setTabOrder(m_business, m_type);
    setTabOrder(m_type, m_cancel);
    setTabOrder(m_cancel, m_save);
    m_first->setFocus();

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &AddClientDialog::save);
}

QString AddClientDialog::errorOf(const QLineEdit* field) const
{
    return formErrorOf(field);
}

void AddClientDialog::save()
{
    // Every field is checked at once, on the text as typed.
    bool valid = true;
    // An empty message clears the error left by an earlier try. Once a check fails valid stays
    // false, yet the later checks still run so that their messages show too.
    const auto check = [&](QLineEdit* field, bool ok, const QString& message) {
        formFieldOf(field)->setError(ok ? QString() : message);
        valid = valid && ok;
    };
    check(m_first, !m_first->text().isEmpty(), QStringLiteral("Required"));
    check(m_last, !m_last->text().isEmpty(), QStringLiteral("Required"));
    // The test asks for an "@" and nothing more: "a@b" passes, "ab" does not.
    check(m_email, m_email->text().contains(QLatin1Char('@')), QStringLiteral("Valid email required"));
    check(m_phone, !m_phone->text().isEmpty(), QStringLiteral("Required"));
    if (!valid)
        return;
    // Spaces alone count as no business name: they are trimmed to nothing and passed on as absent.
    const QString business = m_business->text().trimmed();
    // A type name that matches no enum value falls back to residential rather than blocking the
    // save.
    const NewClient client{
        .email = m_email->text().trimmed(),
        .firstName = m_first->text().trimmed(),
        .lastName = m_last->text().trimmed(),
        .phone = m_phone->text().trimmed(),
        .businessName = business.isEmpty() ? std::nullopt : std::optional<QString>(business),
        .clientType = enumFromName<ClientType>(comboValue(m_type).toString()).value_or(ClientType::residential),
    };
    // A save that fails (the client was deleted meanwhile, a full disk) keeps the form open with what was
    // typed; the bar over the dialog says why.
    if (m_onSave && !guarded(this, QStringLiteral("Saving"), [&] { m_onSave(client); }))
        return;
    // Reached when the callback succeeded or when none was set.
    accept();
}

} // namespace brightwick
