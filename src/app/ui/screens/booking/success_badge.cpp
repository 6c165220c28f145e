/*
 * Paints a check glyph centred on a tinted disc in a widget of fixed size, taking its colours from
 * the theme at each paint, so that no colour is stored.
 */
#include "ui/screens/booking/success_badge.h"

#include <QEvent>
#include <QPainter>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

constexpr metrics::Length kBadgeSize{88};
constexpr metrics::Length kBadgeIcon{48};

} // namespace

SuccessBadge::SuccessBadge(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bookingSuccessBadge"));
    setFixedSize(kBadgeSize.size());
}

void SuccessBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPanel(painter, rect(), {roleColor(ColorRole::success, 0.12), Qt::transparent, metrics::pillRadius});
    painter.setFont(icons::font(kBadgeIcon.px()));
    painter.setPen(kitColor(iconOnSurface(currentTallowColors(), ColorRole::success)));
    painter.drawText(rect(), Qt::AlignCenter, icons::glyph(u"check_circle"));
}

void SuccessBadge::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A fixed size is a stored number, unlike the colours. It is worked out again here because
    // what kBadgeSize yields may differ after a theme change.
    if (event->type() == QEvent::ThemeChange)
        setFixedSize(kBadgeSize.size());
}

} // namespace brightwick
