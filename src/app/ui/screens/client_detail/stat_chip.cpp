/*
 * Shows a figure over its label, tinted by a colour role. All three are fixed at construction, so
 * a new figure needs a new chip. The height comes from sizeHint() through the Fixed vertical
 * policy, while the width may stretch; sizeHint() and paintEvent() have to use the same two fonts
 * for both lines to fit.
 */
#include "ui/screens/client_detail/stat_chip.h"

#include <QPainter>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

StatChip::StatChip(const QString& value, const QString& label, ColorRole role, QWidget* parent)
    : QWidget(parent), m_value(value), m_label(label), m_role(role)
{
    setObjectName(QStringLiteral("clientStatChip"));
    setAccessibleName(label);
    setAccessibleDescription(value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize StatChip::sizeHint() const
{
    const int height = QFontMetrics(boldStyleFont(TextStyle::titleLarge)).height() +
                       QFontMetrics(styleFont(TextStyle::bodySmall)).height() + 2 * metrics::m.px();
    return {metrics::iconLarge.px() * 3, height};
}

QSize StatChip::minimumSizeHint() const
{
    // Just the width may shrink below the hint, from three large icons to two.
    return {metrics::iconLarge.px() * 2, sizeHint().height()};
}

void StatChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPanel(painter, rect(), {roleColor(m_role, 0.10), roleColor(m_role, 0.30), metrics::cardRadius});
    const TintColors colors = statusChipColors(currentTallowColors(), m_role);
    const QFont big = boldStyleFont(TextStyle::titleLarge);
    const QFontMetrics bigMetrics(big);
    const QFont small = styleFont(TextStyle::bodySmall);
    const QFontMetrics smallMetrics(small);
    const int textWidth = width() - 2 * metrics::s.px();
    // Both lines are centred as one block: in a height of 80 with lines of 28 and 16, the figure
    // starts at 18 and the label at 46.
    int y = (height() - bigMetrics.height() - smallMetrics.height()) / 2;
    painter.setFont(big);
    painter.setPen(kitColor(colors.label));
    // A figure too wide for the chip is cut here, while the accessible description set in the
    // constructor keeps it whole.
    painter.drawText(QRect(metrics::s.px(), y, textWidth, bigMetrics.height()), Qt::AlignCenter,
                     bigMetrics.elidedText(m_value, Qt::ElideRight, textWidth));
    y += bigMetrics.height();
    painter.setFont(small);
    painter.setPen(roleColor(ColorRole::textMuted));
    painter.drawText(QRect(metrics::s.px(), y, textWidth, smallMetrics.height()), Qt::AlignCenter,
                     smallMetrics.elidedText(m_label, Qt::ElideRight, textWidth));
}

} // namespace brightwick
