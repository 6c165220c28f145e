#include "ui/widgets/panel.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"

namespace brightwick {

void paintPanel(QPainter& painter, const QRectF& rect, const PanelStyle& style)
{
    const bool outlined = style.outline.alpha() > 0 && style.outlineWidth.logical > 0;
    const qreal width = outlined ? style.outlineWidth.px() : 0;
    const QRectF box = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    const qreal radius = std::min<qreal>(style.radius.px(), std::min(box.width(), box.height()) / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(style.fill.alpha() > 0 ? QBrush(style.fill) : QBrush(Qt::NoBrush));
    painter.setPen(outlined ? QPen(style.outline, width) : QPen(Qt::NoPen));
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();
}

void paintFocusRing(QPainter& painter, const QRectF& rect, metrics::Length radius)
{
    paintPanel(painter, rect,
               {Qt::transparent, kitColor(focusRing(currentTallowColors())), radius, metrics::focusRingWidth});
}

bool showsFocusRing(const QWidget* widget)
{
    return widget != nullptr && widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

} // namespace brightwick
