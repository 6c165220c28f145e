/*
 * Paints a bordered panel with an icon, a caption and a hint stacked in its middle. The paint
 * event works out the whole arrangement from the current metrics and fonts, while the height is
 * set once in the constructor and the width follows the layout.
 */
#include "ui/screens/job_detail/photo_slot.h"

#include <QPainter>

#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

PhotoSlot::PhotoSlot(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption)
{
    setObjectName(QStringLiteral("photoSlot"));
    setAccessibleName(caption);
    setFixedHeight(metrics::photoSlotHeight.px());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PhotoSlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPanel(painter, rect(), {roleColor(ColorRole::background), roleColor(ColorRole::border), metrics::cardRadius});

    const int iconSize = metrics::iconLarge.px();
    const QFont captionFont = styleFont(TextStyle::bodyMedium);
    const QFont hintFont = styleFont(TextStyle::bodySmall);
    const int captionHeight = QFontMetrics(captionFont).height();
    const int hintHeight = QFontMetrics(hintFont).height();
    const int total = iconSize + metrics::xs.px() + captionHeight + hintHeight;
    // The three parts are centred as one block: in a slot 120 high with a total of 80, y starts at
    // 20. Each draw then moves y down by the height it used, so the order of the draws is the
    // order on screen.
    int y = (height() - total) / 2;
    painter.setFont(icons::font(iconSize));
    painter.setPen(roleColor(ColorRole::textMuted, 0.5));
    painter.drawText(QRect(0, y, width(), iconSize), Qt::AlignCenter, icons::glyph(u"add_a_photo"));
    y += iconSize + metrics::xs.px();
    painter.setFont(captionFont);
    painter.setPen(roleColor(ColorRole::textMuted));
    painter.drawText(QRect(0, y, width(), captionHeight), Qt::AlignCenter, m_caption);
    y += captionHeight;
    painter.setFont(hintFont);
    painter.setPen(roleColor(ColorRole::textMuted, 0.5));
    painter.drawText(QRect(0, y, width(), hintHeight), Qt::AlignCenter, QStringLiteral("Tap to add"));
}

} // namespace brightwick
