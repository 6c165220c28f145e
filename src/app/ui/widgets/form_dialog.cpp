/*
 * Assembles the frame, fields and button row of a form dialog and carries check messages to and
 * from its fields. formDialogLayout() installs the dialog's layout, and addFormColumn() and
 * addFormButtons() append to it, so the order of calls is the order from top to bottom. Widgets
 * start without a parent and get one from the layout they join. That makes a FormField the parent
 * of its input, the link formErrorOf() follows to find a message.
 */
#include "ui/widgets/form_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

FormField::FormField(const QString& caption, QWidget* input, QWidget* parent)
    : QWidget(parent), m_input(input), m_error(new ThemedLabel(QString(), TextStyle::bodySmall, ColorRole::danger))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    metrics::setLayoutSpacing(column, metrics::xxs);
    input->setAccessibleName(caption);
    column->addWidget(fieldCaption(caption, input));
    column->addWidget(input);
    // The input's name is read here once, so it must be set before wrapping: "email" gives
    // "emailError".
    m_error->setObjectName(input->objectName() + QStringLiteral("Error"));
    m_error->hide();
    column->addWidget(m_error);
}

void FormField::setError(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    // Goes with the label: an empty message also empties the description, replacing whatever was
    // set on the input before.
    m_input->setAccessibleDescription(message);
}

QString FormField::error() const
{
    // Asks about visibility relative to this field, so a message set before the dialog is on
    // screen is still reported; isVisible() would be false then.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

ThemedLabel* fieldCaption(const QString& text, QWidget* buddy)
{
    auto* label = new ThemedLabel(text, TextStyle::bodySmall, ColorRole::textMuted);
    label->setBuddy(buddy);
    return label;
}

QLineEdit* formLineEdit(const QString& objectName, const QString& text)
{
    auto* edit = new QLineEdit(text);
    edit->setObjectName(objectName);
    return edit;
}

FormField* formFieldOf(const QWidget* input)
{
    // Looks at the direct parent only: an input nested one widget deeper gives null.
    return input ? qobject_cast<FormField*>(input->parentWidget()) : nullptr;
}

QString formErrorOf(const QWidget* input)
{
    const FormField* field = formFieldOf(input);
    return field ? field->error() : QString();
}

QVBoxLayout* formDialogLayout(QDialog* dialog, const QString& title, const QString& headingName,
                              metrics::Length spacing)
{
    dialog->setWindowTitle(title);
    dialog->setAccessibleName(title);
    auto* layout = new QVBoxLayout(dialog);
    metrics::setLayoutMetrics(layout, metrics::dialogPadding, spacing);
    auto* heading = new ThemedLabel(title, TextStyle::titleLarge, ColorRole::text);
    heading->setObjectName(headingName);
    layout->addWidget(heading);
    return layout;
}

QVBoxLayout* addFormColumn(QVBoxLayout* layout, metrics::Length spacing)
{
    auto* content = new QWidget;
    content->setFixedWidth(metrics::dialogContent.px());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    metrics::setLayoutSpacing(column, spacing);
    layout->addWidget(content);
    return column;
}

void addFormButtons(QVBoxLayout* layout, QPushButton* cancel, const QString& cancelName, QPushButton* accept,
                    const QString& acceptName)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel->setObjectName(cancelName);
    cancel->setProperty(kButtonKindProperty, "text");
    // Push buttons in a dialog are autoDefault, and a focused one takes over Enter; without this,
    // Enter on Cancel would cancel instead of pressing `accept`.
    cancel->setAutoDefault(false);
    accept->setObjectName(acceptName);
    accept->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    layout->addLayout(buttons);
}

void fillClientCombo(QComboBox* combo, const std::vector<RecordPtr<Client>>& clients,
                     const std::optional<QString>& current)
{
    combo->clear();
    combo->setPlaceholderText(QStringLiteral("Choose a client"));
    for (const RecordPtr<Client>& client : clients)
        combo->addItem(client->fullName(), client->id);
    // findData() gives -1 for an id not in the list, so an unknown client ends up as no choice,
    // like an absent `current`.
    combo->setCurrentIndex(current ? combo->findData(*current) : -1);
}

} // namespace brightwick
