/*
 * Fills the widget's whole rectangle through paintPanel, resolving both tint roles inside the
 * paint event, so the widget itself stores roles and never finished colours.
 */
#include "ui/widgets/tinted_panel.h"

#include <QPainter>

#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

TintedPanel::TintedPanel(PanelTint tint, QWidget* parent) : QWidget(parent), m_tint(tint) {}

void TintedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPanel(
        painter, rect(),
        {roleColor(m_tint.fill, m_tint.fillOpacity), roleColor(m_tint.outline, m_tint.outlineOpacity), m_tint.radius});
}

} // namespace brightwick
