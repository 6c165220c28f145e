#pragma once
// Painting shared by every widget and delegate that paints itself: the rounded panel (cards, chips,
// banners, message bars, painted buttons, photo slots) and the keyboard focus ring.
//
//     paintPanel(painter, rect, {roleColor(ColorRole::surface), roleColor(ColorRole::border), metrics::cardRadius});
//     if (showsFocusRing(this))
//         paintFocusRing(painter, rect, metrics::cardRadius);

#include <QColor>
#include <QRectF>

#include "core/theme/tallow_theme_extension.h"
#include "ui/widgets/metrics.h"

class QPainter;
class QWidget;

namespace brightwick {

struct PanelStyle {
    QColor fill;                                  // transparent: no fill
    QColor outline = Qt::transparent;             // transparent: no outline
    metrics::Length radius = metrics::cardRadius; // scaled with the UI scale
    metrics::Length outlineWidth = metrics::outlineWidth;
};

// A rounded panel filling `rect`, its outline drawn inside the rectangle, antialiased.
void paintPanel(QPainter& painter, const QRectF& rect, const PanelStyle& style);

// The focus ring around `rect` (drawn inside it), in the kit's ring colour drawn from `accent`.
void paintFocusRing(QPainter& painter, const QRectF& rect, metrics::Length radius);

// True while `widget` has the focus and the focus came from the keyboard: a click shows no ring.
bool showsFocusRing(const QWidget* widget);

// A colour of the kit (core/theme/kit_colors.h) as a QColor.
inline QColor kitColor(Argb argb)
{
    return QColor::fromRgba(argb);
}

} // namespace brightwick
