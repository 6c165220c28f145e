#pragma once
// A question before an action that cannot be undone: title, message, a cancel and a confirm button
// (in `danger` when the action destroys data). Opened without blocking; the answer arrives through a
// callback, so tests find the dialog by objectName and click.

#include <QDialog>

#include <functional>

class QPushButton;

class QLabel;

namespace brightwick {

class ConfirmDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfirmDialog)

public:
    struct Options {
        QString confirmText = QStringLiteral("Confirm");
        QString cancelText = QStringLiteral("Cancel");
        bool destructive = false; // confirm button in `danger`
    };

    ConfirmDialog(const QString& title, const QString& message, const Options& options, QWidget* parent = nullptr);

    // Opens a window-modal dialog over `parent`'s window and returns at once. `onConfirm` runs when the
    // user confirms; the dialog deletes itself when closed.
    static ConfirmDialog* ask(QWidget* parent, const QString& title, const QString& message,
                              std::function<void()> onConfirm, const Options& options);
    static ConfirmDialog* ask(QWidget* parent, const QString& title, const QString& message,
                              std::function<void()> onConfirm)
    {
        return ask(parent, title, message, std::move(onConfirm), Options{});
    }

    QString message() const;
    QPushButton* confirmButton() const { return m_confirm; } // objectName "confirmDialogConfirm"
    QPushButton* cancelButton() const { return m_cancel; }   // objectName "confirmDialogCancel"

private:
    QLabel* m_message;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
};

} // namespace brightwick
