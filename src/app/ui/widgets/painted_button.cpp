/*
 * Turns Enter and Return into clicks and paints the pointer and focus state that subclasses lay
 * over their faces.
 */
#include "ui/widgets/painted_button.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

PaintedButton::PaintedButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the button when the pointer enters or leaves, which the wash depends on.
    setAttribute(Qt::WA_Hover);
}

void PaintedButton::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The Enter key of the number pad carries KeypadModifier, so that one is masked out;
    // Ctrl+Enter and the like go to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (isEnabled())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PaintedButton::paintInteraction(QPainter& painter, const QRect& rect, metrics::Length radius) const
{
    if (!isEnabled())
        return;
    if (isDown() || underMouse())
        paintPanel(painter, rect, {roleColor(ColorRole::text, isDown() ? 0.08 : 0.04), Qt::transparent, radius});
    if (showsFocusRing(this))
        paintFocusRing(painter, rect, radius);
}

} // namespace brightwick
