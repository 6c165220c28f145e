/*
 * Builds the title, the message and a row of two buttons once, then lets QDialog's own accept and
 * reject carry the answer. `ask` ties the caller's callback to accepted() before it hands the
 * dialog to openModal, and gives the caller the pointer back without waiting. Cancelling ends in
 * reject, so no callback runs.
 */
#include "ui/widgets/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

ConfirmDialog::ConfirmDialog(const QString& title, const QString& message, const Options& options, QWidget* parent)
    : QDialog(parent), m_message(new ThemedLabel(message, TextStyle::bodyMedium, ColorRole::text)),
      m_confirm(new QPushButton(options.confirmText)), m_cancel(new QPushButton(options.cancelText))
{
    setObjectName(QStringLiteral("confirmDialog"));
    setAccessibleName(title);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    metrics::setLayoutMetrics(layout, {metrics::xxl, metrics::xxl, metrics::xxl, metrics::l}, metrics::l);
    auto* heading = new ThemedLabel(title, TextStyle::titleLarge);
    heading->setObjectName(QStringLiteral("confirmDialogTitle"));
    layout->addWidget(heading);
    m_message->setObjectName(QStringLiteral("confirmDialogMessage"));
    m_message->setWordWrap(true);
    // A word-wrapped label can be squeezed to very little width; the minimum keeps the message
    // from folding into a tall, narrow column.
    m_message->setMinimumWidth(metrics::confirmTextWidth.px());
    layout->addWidget(m_message);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("confirmDialogCancel"));
    m_cancel->setAccessibleName(options.cancelText);
    m_cancel->setProperty(kButtonKindProperty, "text");
    m_confirm->setObjectName(QStringLiteral("confirmDialogConfirm"));
    m_confirm->setAccessibleName(options.confirmText);
    if (options.destructive)
        m_confirm->setProperty(kButtonKindProperty, "danger");
    // Enter is tied to the confirm button from the start only when the action is not destructive.
    m_confirm->setDefault(!options.destructive);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
}

ConfirmDialog* ConfirmDialog::ask(QWidget* parent, const QString& title, const QString& message,
                                  std::function<void()> onConfirm, const Options& options)
{
    // Owned by the top-level window and not by `parent` itself, so a rebuild that deletes the
    // asking widget does not take the open question with it.
    auto* dialog = new ConfirmDialog(title, message, options, parent ? parent->window() : nullptr);
    // With the dialog as context, the stored callback lives as long as the dialog does. What the
    // callback captures is not guarded and must still exist on accept.
    connect(dialog, &QDialog::accepted, dialog, [onConfirm = std::move(onConfirm)] {
        if (onConfirm)
            onConfirm();
    });
    openModal(dialog);
    return dialog;
}

QString ConfirmDialog::message() const
{
    return m_message->text();
}

} // namespace brightwick
