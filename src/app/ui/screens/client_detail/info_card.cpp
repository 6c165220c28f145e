/*
 * Shows one labelled fact as a bordered card. Icon and label are fixed at construction and
 * setValue() replaces the value. paintEvent() stacks the three downwards, moving y along by the
 * heights that sizeHint() adds up, so a change to one method has to be made in the other too.
 */
#include "ui/screens/client_detail/info_card.h"

#include <QPainter>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

InfoCard::InfoCard(const QString& icon, const QString& label, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_label(label)
{
    setObjectName(QStringLiteral("clientInfoCard"));
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(metrics::iconLarge.px() * 2);
}

void InfoCard::setValue(const QString& value)
{
    // An equal value causes no repaint. A null QString equals an empty one, so a first empty value
    // also stops here.
    if (value == m_value)
        return;
    m_value = value;
    setAccessibleDescription(value);
    setToolTip(value);
    update();
}

QSize InfoCard::sizeHint() const
{
    const int pad = metrics::m.px();
    const int height = metrics::icon.px() + metrics::xs.px() + QFontMetrics(styleFont(TextStyle::bodySmall)).height() +
                       QFontMetrics(styleFont(TextStyle::bodyMedium)).height() + 2 * pad;
    return {metrics::iconLarge.px() * 4, height};
}

void InfoCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPanel(painter, rect(), {roleColor(ColorRole::surface), roleColor(ColorRole::border), metrics::cardRadius});
    // QMargins times a number scales each side, so the same padding comes off all round, matching
    // 2 * pad in the size hint.
    const QRect inner = rect().marginsRemoved(QMargins(1, 1, 1, 1) * metrics::m.px());
    int y = inner.top();
    const int iconSize = metrics::icon.px();
    painter.setFont(icons::font(iconSize));
    painter.setPen(kitColor(iconOnSurface(currentTallowColors(), ColorRole::accent)));
    painter.drawText(QRect(inner.left(), y, iconSize, iconSize), Qt::AlignCenter, icons::glyph(m_icon));
    y += iconSize + metrics::xs.px();
    const QFont small = styleFont(TextStyle::bodySmall);
    const QFontMetrics smallMetrics(small);
    painter.setFont(small);
    painter.setPen(roleColor(ColorRole::textMuted));
    painter.drawText(QRect(inner.left(), y, inner.width(), smallMetrics.height()), Qt::AlignLeft,
                     smallMetrics.elidedText(m_label, Qt::ElideRight, inner.width()));
    y += smallMetrics.height();
    QFont value = styleFont(TextStyle::bodyMedium);
    // The weight is set before the metrics are made, so the ellipsis is worked out from the widths
    // really drawn.
    value.setWeight(QFont::DemiBold);
    const QFontMetrics valueMetrics(value);
    painter.setFont(value);
    painter.setPen(roleColor(ColorRole::text));
    painter.drawText(QRect(inner.left(), y, inner.width(), valueMetrics.height()), Qt::AlignLeft,
                     valueMetrics.elidedText(m_value, Qt::ElideRight, inner.width()));
}

} // namespace brightwick
