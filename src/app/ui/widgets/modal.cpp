/*
 * Opens a dialog window-modally over a dimmed parent window. The dimming layer is a child of that
 * window, created just before the dialog opens; it watches both through event filters and deletes
 * itself once the dialog finishes, hides or is destroyed.
 */
#include "ui/widgets/modal.h"

#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace brightwick {

namespace {

// Black at 54 %, laid over the whole window below a modal dialog; it follows the window's size and goes
// when the dialog closes.
class Scrim final : public QWidget {
public:
    Scrim(QWidget* window, QDialog* dialog) : QWidget(window), m_window(window), m_dialog(dialog)
    {
        setObjectName(QStringLiteral("modalScrim"));
        // The layer only paints; input to the window is held back by the dialog's modality.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
        window->installEventFilter(this);
        dialog->installEventFilter(this);
        // Several of these endings can occur for one dialog, which is fine because repeated
        // deleteLater() calls delete the object once.
        connect(dialog, &QDialog::finished, this, &QObject::deleteLater);
        connect(dialog, &QObject::destroyed, this, &QObject::deleteLater);
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize)
            setGeometry(m_window->rect());
        else if (watched == m_window && event->type() == QEvent::ChildAdded)
            raise(); // stays above bars and buttons placed on the window later
        else if (watched == m_dialog && event->type() == QEvent::Hide)
            deleteLater();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // An alpha of 138 out of 255 is about 54 %.
        painter.fillRect(rect(), QColor(0, 0, 0, 138));
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QDialog> m_dialog;
};

} // namespace

void openModal(QDialog* dialog)
{
    // The dialog deletes itself on closing, so it must be heap-allocated and not used by the
    // caller afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (QWidget* parent = dialog->parentWidget())
        new Scrim(parent->window(), dialog);
    // Returns at once instead of waiting for an answer; results arrive through the dialog's
    // signals.
    dialog->open();
}

QWidget* modalScrim(const QWidget* window)
{
    // Direct children only, so pass the window itself. A layer whose dialog has just closed can
    // still be found until its deferred deletion runs.
    return window != nullptr ? window->findChild<QWidget*>(QStringLiteral("modalScrim"), Qt::FindDirectChildrenOnly)
                             : nullptr;
}

} // namespace brightwick
