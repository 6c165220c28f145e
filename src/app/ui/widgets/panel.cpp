#include "ui/widgets/panel.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"

namespace brightwick {

void paintPanel(QPainter& painter, const QRectF& rect, const PanelStyle& style)
{
    // The outline is filled as a ring between two rounded rectangles rather than stroked: an antialiased
    // stroke of a rounded rectangle costs the raster engine some thirty times a fill of the same size.
    const bool outlined = style.outline.alpha() > 0 && style.outlineWidth.logical > 0;
    const qreal width = outlined ? style.outlineWidth.px() : 0;
    const qreal radius = std::min<qreal>(style.radius.px(), std::min(rect.width(), rect.height()) / 2);
    const QRectF inner = rect.adjusted(width, width, -width, -width);
    const qreal innerRadius = std::max<qreal>(0, radius - width);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (style.fill.alpha() > 0) {
        painter.setBrush(style.fill);
        painter.drawRoundedRect(inner, innerRadius, innerRadius);
    }
    if (outlined) {
        QPainterPath ring;
        ring.addRoundedRect(rect, radius, radius);
        ring.addRoundedRect(inner, innerRadius, innerRadius);
        painter.fillPath(ring, style.outline); // odd-even: the band between the two
    }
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
