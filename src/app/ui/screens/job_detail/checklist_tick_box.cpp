/*
 * Draws a check box as one icon glyph in a fixed square and leaves the checked state, the keyboard
 * and the clicked signal to QCheckBox. Size, hit test and painting share that square: the size
 * hint adds a margin round the glyph, and the other two use the whole widget rectangle.
 */
#include "ui/screens/job_detail/checklist_tick_box.h"

#include <QEvent>
#include <QPainter>

#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

ChecklistTickBox::ChecklistTickBox(QWidget* parent) : QCheckBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves; without it the wash that depends on
    // underMouse() would go stale.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ChecklistTickBox::sizeHint() const
{
    const int side = metrics::iconButton.px() + 2 * metrics::xs.px();
    return {side, side};
}

void ChecklistTickBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (underMouse() || isDown()))
        paintPanel(painter, rect(),
                   {roleColor(ColorRole::text, isDown() ? 0.08 : 0.04), Qt::transparent, metrics::controlRadius});
    const int size = metrics::iconButton.px();
    painter.setFont(icons::font(size));
    painter.setPen(roleColor(isChecked() ? ColorRole::success : ColorRole::textMuted, isEnabled() ? 1.0 : 0.5));
    painter.drawText(rect(), Qt::AlignCenter, icons::glyph(isChecked() ? u"check_box" : u"check_box_outline_blank"));
    if (showsFocusRing(this))
        paintFocusRing(painter, rect(), metrics::controlRadius);
}

bool ChecklistTickBox::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void ChecklistTickBox::changeEvent(QEvent* event)
{
    QCheckBox::changeEvent(event);
    // Layouts keep the size hint they were given, so they are told to ask for it again.
    if (event->type() == QEvent::ThemeChange)
        updateGeometry();
}

} // namespace brightwick
