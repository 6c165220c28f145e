/*
 * Draws a catalog entry as a checkable button, entirely by hand and without child widgets.
 * paintEvent works inwards from the edges: the panel, the radio mark at the left, the price column
 * at the right, then the name and description in the width that remains. sizeHint adds up the same
 * rows with the same fonts, so a change to the rows in one needs the same change in the other.
 */
#include "ui/screens/booking/service_card.h"

#include <QPainter>
#include <QTextLayout>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"
#include "core/time/money.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"
#include "views/job_views.h"

namespace brightwick {

namespace {

QFont nameFont()
{
    // Used for the name, the price, the height of the mark's row and sizeHint, which keeps what is
    // measured equal to what is drawn.
    QFont font = styleFont(TextStyle::bodyMedium);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The text wrapped into at most two lines of `width`, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0)
        return lines;
    // The text layout serves only to find where the first line breaks. Everything after that is
    // treated as one line and elided: if "Dust and vacuum all rooms" breaks after "vacuum", the
    // result is "Dust and vacuum" and "all rooms".
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return lines;
    }
    // The line has no settled text length until it is given a width, so this comes before
    // textLength() is read.
    first.setLineWidth(width);
    layout.endLayout();
    // The space at the break belongs to the first line; trimming drops it.
    lines << text.mid(first.textStart(), first.textLength()).trimmed();
    const QString rest = text.mid(first.textStart() + first.textLength()).trimmed();
    if (!rest.isEmpty())
        lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    return lines;
}

} // namespace

ServiceCard::ServiceCard(const CatalogService& entry, QWidget* parent) : PaintedButton(parent), m_entry(entry)
{
    // The id in the name is how BookingScreen::chooseService matches a card to its service. The
    // entry itself is copied, so a changed catalog needs new cards.
    setObjectName(QStringLiteral("serviceCard_") + entry.id);
    // The text is painted and no label holds it, so assistive tools get it from here.
    setAccessibleName(entry.name + QStringLiteral(", ") + formatMoney(entry.basePrice, 0) + QStringLiteral(", ") +
                      hoursText(entry.estimatedHours));
    setAccessibleDescription(entry.description);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ServiceCard::sizeHint() const
{
    const QMargins pad = metrics::cardInner.px();
    const int name = QFontMetrics(nameFont()).height();
    // Two lines are reserved even for a short or empty description, which gives the cards of a
    // list the same height.
    const int description = 2 * QFontMetrics(styleFont(TextStyle::bodySmall)).height();
    return {metrics::dialogContent.px(), pad.top() + name + metrics::xxs.px() + description + pad.bottom()};
}

void ServiceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool chosen = isChecked();
    if (chosen) {
        paintPanel(painter, rect(),
                   {roleColor(ColorRole::accent, 0.10), roleColor(ColorRole::accent), metrics::cardRadius,
                    metrics::focusRingWidth});
    } else {
        paintPanel(painter, rect(), {roleColor(ColorRole::surface), roleColor(ColorRole::border), metrics::cardRadius});
    }
    paintInteraction(painter, rect(), metrics::cardRadius);

    const QRect inner = rect().marginsRemoved(metrics::cardInner.px());
    const TallowThemeExtension colors = currentTallowColors();
    // Radio mark.
    const int mark = metrics::iconMedium.px();
    // As tall as the name's line, so that the mark centres on the name and not on the whole card.
    const QRect markRect(inner.left(), inner.top(), mark, QFontMetrics(nameFont()).height());
    painter.setFont(icons::font(mark));
    painter.setPen(chosen ? kitColor(iconOnSurface(colors, ColorRole::accent)) : roleColor(ColorRole::textMuted));
    painter.drawText(markRect, Qt::AlignCenter,
                     icons::glyph(chosen ? u"radio_button_checked" : u"radio_button_unchecked"));

    // Price and hours at the right.
    const QFont priceFont = nameFont();
    const QFont smallFont = styleFont(TextStyle::bodySmall);
    const QString price = formatMoney(m_entry.basePrice, 0);
    const QString hours = hoursText(m_entry.estimatedHours);
    // The wider of the two texts sets the column, and both are aligned to its right edge.
    const int priceWidth =
        std::max(QFontMetrics(priceFont).horizontalAdvance(price), QFontMetrics(smallFont).horizontalAdvance(hours));
    // QRect::right() is the last pixel inside, hence the + 1: with inner from 10 to 109 and a
    // price 30 wide, the column starts at 80 and ends at 109.
    const QRect priceRect(inner.right() + 1 - priceWidth, inner.top(), priceWidth, QFontMetrics(priceFont).height());
    painter.setFont(priceFont);
    painter.setPen(chosen ? kitColor(iconOnSurface(colors, ColorRole::accent)) : roleColor(ColorRole::text));
    painter.drawText(priceRect, Qt::AlignRight | Qt::AlignVCenter, price);
    painter.setFont(smallFont);
    painter.setPen(roleColor(ColorRole::textMuted));
    painter.drawText(QRect(priceRect.left(), priceRect.bottom() + 1, priceWidth, QFontMetrics(smallFont).height()),
                     Qt::AlignRight | Qt::AlignVCenter, hours);

    // Name and the description's first two lines.
    const int left = markRect.right() + 1 + metrics::m.px();
    // On a very narrow card the difference turns negative; it is held at 0, for which twoLines
    // returns no lines.
    const int width = std::max(0, priceRect.left() - metrics::m.px() - left);
    const QFontMetrics nameMetrics(priceFont);
    painter.setFont(priceFont);
    painter.setPen(roleColor(ColorRole::text));
    painter.drawText(QRect(left, inner.top(), width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_entry.name, Qt::ElideRight, width));
    painter.setFont(smallFont);
    painter.setPen(roleColor(ColorRole::textMuted));
    const QFontMetrics small(smallFont);
    int y = inner.top() + nameMetrics.height() + metrics::xxs.px();
    for (const QString& line : twoLines(m_entry.description, smallFont, width)) {
        painter.drawText(QRect(left, y, width, small.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += small.height();
    }
}

} // namespace brightwick
