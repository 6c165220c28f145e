/*
 * Asks for a device name and passes the answer to a callback. ask() creates the dialog, connects
 * its finished signal and opens it; the result code then decides between the name and nothing. The
 * name is not checked, so the callback must tell an empty string, saved from a blank field, from
 * nullopt, which means cancelled.
 */
#include "ui/dialogs/device_name_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

DeviceNameDialog::DeviceNameDialog(const QString& current, QWidget* parent)
    : QDialog(parent), m_field(new QLineEdit(current)), m_cancel(new QPushButton(QStringLiteral("Cancel"))),
      m_save(new QPushButton(QStringLiteral("Save")))
{
    setObjectName(QStringLiteral("deviceNameDialog"));
    setWindowTitle(QStringLiteral("Name This Device"));
    setAccessibleName(QStringLiteral("Name This Device"));
    auto* layout = new QVBoxLayout(this);
    metrics::setLayoutMetrics(layout, metrics::dialogPadding, metrics::l);
    auto* title = new ThemedLabel(QStringLiteral("Name This Device"), TextStyle::titleLarge, ColorRole::text);
    title->setObjectName(QStringLiteral("deviceNameTitle"));
    layout->addWidget(title);
    auto* text = new ThemedLabel(QStringLiteral("Give this device a friendly name so you can identify it in sync."),
                                 TextStyle::bodyMedium, ColorRole::text);
    text->setWordWrap(true);
    text->setMinimumWidth(metrics::confirmTextWidth.px());
    layout->addWidget(text);

    m_field->setObjectName(QStringLiteral("deviceNameField"));
    m_field->setAccessibleName(QStringLiteral("Device name"));
    m_field->setPlaceholderText(QStringLiteral("e.g., Maria's Phone, Office Computer"));
    // Ties the explanation to the field, so assistive tools can present them together.
    text->setBuddy(m_field);
    layout->addWidget(m_field);
    m_field->setInputMethodHints(Qt::ImhNoPredictiveText);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("deviceNameCancel"));
    m_cancel->setProperty(kButtonKindProperty, "text");
    // Buttons in a QDialog are auto-default, so Cancel would take over Enter on gaining focus;
    // this leaves Save as the default.
    m_cancel->setAutoDefault(false);
    m_save->setObjectName(QStringLiteral("deviceNameSave"));
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);

    setTabOrder(m_field, m_cancel);
    setTabOrder(m_cancel, m_save);
    m_field->setFocus(Qt::OtherFocusReason);
}

// Trims on reading and leaves the field as typed: "  Office " gives "Office".
QString DeviceNameDialog::result() const
{
    return m_field->text().trimmed();
}

DeviceNameDialog* DeviceNameDialog::ask(QWidget* parent, const QString& current,
                                        std::function<void(std::optional<QString>)> done)
{
    // The parent is the asker's window, not the asking widget, so the dialog can outlive that
    // widget; `done` must not rely on it still existing.
    auto* dialog = new DeviceNameDialog(current, parent ? parent->window() : nullptr);
    // finished is emitted for accept and reject alike, so Cancel and Escape are answered too. With
    // the dialog as context object the connection ends with it, which keeps the captured pointer
    // valid whenever this runs.
    connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int code) {
        if (done)
            done(code == QDialog::Accepted ? std::optional<QString>(dialog->result()) : std::nullopt);
    });
    openModal(dialog);
    // Repeats the constructor's focus request now that the dialog has been opened, so typing goes
    // to the name.
    dialog->m_field->setFocus(Qt::OtherFocusReason);
    return dialog;
}

} // namespace brightwick
