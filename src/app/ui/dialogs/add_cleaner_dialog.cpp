/*
 * Builds the form for a new cleaner and hands the entered values to a callback. The constructor
 * creates the fields, lays them out and wires Cancel to reject and Add to add(), which collects
 * the values, calls the callback if there is one and then accepts the dialog.
 */
#include "ui/dialogs/add_cleaner_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/widgets/form_dialog.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/theme_text.h"
#include "views/cleaner_views.h"

namespace brightwick {

namespace {

// The hints steer input methods and do not validate the text, so the values still need parsing
// when they are read.
QLineEdit* lineEdit(const QString& objectName, Qt::InputMethodHints hints = Qt::ImhNone)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setInputMethodHints(hints);
    return edit;
}

} // namespace

// Adding the field to the row's layout makes the row its parent. The stretch of 1 gives the field
// the width left beside the prefix.
QWidget* rateFieldRow(QLineEdit* rate)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    metrics::setLayoutSpacing(layout, metrics::xs);
    auto* prefix = new ThemedLabel(QStringLiteral("$ "), TextStyle::bodyLarge, ColorRole::textMuted);
    prefix->setObjectName(QStringLiteral("ratePrefix"));
    layout->addWidget(prefix);
    layout->addWidget(rate, 1);
    row->setFocusProxy(rate);
    return row;
}

AddCleanerDialog::AddCleanerDialog(OnAdd onAdd, QWidget* parent)
    : QDialog(parent), m_onAdd(std::move(onAdd)), m_first(lineEdit(QStringLiteral("cleanerFirstName"))),
      m_last(lineEdit(QStringLiteral("cleanerLastName"))),
      m_phone(lineEdit(QStringLiteral("cleanerPhone"), Qt::ImhDialableCharactersOnly)),
      m_email(lineEdit(QStringLiteral("cleanerEmail"), Qt::ImhEmailCharactersOnly)),
      m_rate(lineEdit(QStringLiteral("cleanerRate"), Qt::ImhFormattedNumbersOnly)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))), m_add(new QPushButton(QStringLiteral("Add")))
{
    const QString title = QStringLiteral("Add Cleaner");
    setObjectName(QStringLiteral("addCleanerDialog"));
    QVBoxLayout* layout = formDialogLayout(this, title, QStringLiteral("addCleanerTitle"));
    QVBoxLayout* column = addFormColumn(layout);
    column->addWidget(new FormField(QStringLiteral("First Name"), m_first));
    column->addWidget(new FormField(QStringLiteral("Last Name"), m_last));
    column->addWidget(new FormField(QStringLiteral("Phone"), m_phone));
    column->addWidget(new FormField(QStringLiteral("Email"), m_email));
    auto* rate = new FormField(QStringLiteral("Hourly Rate"), rateFieldRow(m_rate));
    // The form field receives the whole row rather than the line edit, so the edit gets its own
    // name for assistive tools.
    m_rate->setAccessibleName(QStringLiteral("Hourly Rate"));
    column->addWidget(rate);

    // Enter in any field adds.
    addFormButtons(layout, m_cancel, QStringLiteral("addCleanerCancel"), m_add, QStringLiteral("addCleanerAdd"));

    // Qt links tab order only between widgets of one window, so these calls come after the fields
    // and buttons are placed.
    setTabOrder(m_first, m_last);
    setTabOrder(m_last, m_phone);
    setTabOrder(m_phone, m_email);
    setTabOrder(m_email, m_rate);
    setTabOrder(m_rate, m_cancel);
    setTabOrder(m_cancel, m_add);
    m_first->setFocus();

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &AddCleanerDialog::add);
}

void AddCleanerDialog::add()
{
    const QString first = m_first->text().trimmed();
    const QString last = m_last->text().trimmed();
    // One name is enough: "Ann" with a blank last name is added, while spaces alone in both fields
    // are trimmed to nothing and stop here.
    if (first.isEmpty() && last.isEmpty())
        return; // no message; the dialog stays open
    // Designated initializers must follow the declaration order of NewCleaner, where email comes
    // before phone, unlike in the form.
    const NewCleaner cleaner{.firstName = first,
                             .lastName = last,
                             .email = optionalText(m_email->text()),
                             .phone = optionalText(m_phone->text()),
                             .hourlyRate = parseRate(m_rate->text())};
    if (m_onAdd)
        m_onAdd(cleaner);
    accept();
}

} // namespace brightwick
