/*
 * Paints one dashboard figure as a button and keeps its value readable at the width the card has.
 * The value is the button's own text, so setValue writes it there, rebuilds the accessible name
 * from it and asks for a repaint. Each paint lays out the header first, then draws the value in
 * the font valueFont picks for the present width. The size hints measure the full-size figure
 * instead, so a long value shrinks inside the card without changing its height.
 */
#include "ui/screens/dashboard/stat_card.h"

#include <QPainter>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

constexpr double kFigurePixels = 28;
constexpr metrics::Length kStatCardMinWidth{120};

QFont figureFont()
{
    return scaledFont(kFigurePixels, QFont::Bold);
}

} // namespace

StatCard::StatCard(const QString& title, const QString& iconName, ColorRole role, const QString& opensText,
                   QWidget* parent)
    : PaintedButton(parent), m_title(title), m_iconName(iconName), m_role(role)
{
    setToolTip(opensText);
    setAccessibleDescription(opensText);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refreshAccessibleName();
}

void StatCard::setValue(const QString& value)
{
    if (value == text())
        return;
    setText(value);
    // Must follow setText, since the name is put together from text(); otherwise a screen reader
    // would be given the old value.
    refreshAccessibleName();
    update();
}

void StatCard::refreshAccessibleName()
{
    setAccessibleName(m_title + QStringLiteral(": ") + text());
}

QFont StatCard::valueFont() const
{
    // The figure's size, or as much smaller as the card's width needs: a figure is read whole or not at all.
    QFont font = figureFont();
    const int available = rect().marginsRemoved(metrics::cardPadding.px()).width();
    const int wanted = QFontMetrics(font).horizontalAdvance(text());
    // With 100 pixels available and 140 wanted, a 28 pixel font starts at 20. Glyph widths do not
    // scale exactly, so each size is measured again and lowered by one until it fits. A card with
    // no width yet keeps the full size.
    if (available > 0 && wanted > available) {
        qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
        const bool inPixels = font.pixelSize() > 0;
        pixels = pixels * available / wanted;
        for (; pixels >= 1; pixels -= 1) {
            if (inPixels)
                font.setPixelSize(static_cast<int>(pixels));
            else
                font.setPointSizeF(pixels);
            if (QFontMetrics(font).horizontalAdvance(text()) <= available)
                break;
        }
    }
    return font;
}

QSize StatCard::sizeHint() const
{
    const QMargins padding = metrics::cardPadding.px();
    // The same header height as in paintEvent; if the two differ, the value's line no longer ends
    // at the bottom padding.
    const int header = std::max(metrics::icon.px(), QFontMetrics(styleFont(TextStyle::bodySmall)).height());
    const int height =
        padding.top() + header + metrics::s.px() + QFontMetrics(figureFont()).height() + padding.bottom();
    return {2 * kStatCardMinWidth.px(), height};
}

QSize StatCard::minimumSizeHint() const
{
    return {kStatCardMinWidth.px(), sizeHint().height()};
}

void StatCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TallowThemeExtension colors = currentTallowColors();
    const QRect card = rect();
    paintPanel(painter, card, {roleColor(ColorRole::surface), roleColor(ColorRole::border), metrics::cardRadius});
    paintInteraction(painter, card, metrics::cardRadius);

    const QRect inner = card.marginsRemoved(metrics::cardPadding.px());
    const int iconSize = metrics::icon.px();
    const QFont titleFont = styleFont(TextStyle::bodySmall);
    const QFontMetrics titleMetrics(titleFont);
    const int header = std::max(iconSize, titleMetrics.height());
    // QRect::right() is one less than left plus width, so 1 is added back to set the icon flush
    // with the padding.
    const QRect iconRect(inner.right() + 1 - iconSize, inner.top() + (header - iconSize) / 2, iconSize, iconSize);
    painter.setFont(icons::font(iconSize));
    painter.setPen(kitColor(iconOnSurface(colors, m_role)));
    painter.drawText(iconRect, Qt::AlignCenter, icons::glyph(m_iconName));

    const int titleWidth = std::max(0, iconRect.left() - metrics::s.px() - inner.left());
    painter.setFont(titleFont);
    painter.setPen(roleColor(ColorRole::textMuted));
    painter.drawText(QRect(inner.left(), inner.top(), titleWidth, header), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_title, Qt::ElideRight, titleWidth));

    // The value in the figure's line, whatever size it needed.
    const int lineHeight = QFontMetrics(figureFont()).height();
    painter.setFont(valueFont());
    painter.setPen(roleColor(ColorRole::text));
    painter.drawText(QRect(inner.left(), inner.top() + header + metrics::s.px(), inner.width(), lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace brightwick
