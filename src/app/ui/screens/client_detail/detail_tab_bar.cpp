/*
 * Draws a row of text tabs by hand: tabSizeHint() says how much room a label asks for, the base
 * class places the tabs and keeps the selection, and paintEvent() draws labels, underline and
 * focus ring into the rectangles the base class returns.
 */
#include "ui/screens/client_detail/detail_tab_bar.h"

#include <QPainter>

#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

DetailTabBar::DetailTabBar(QWidget* parent) : QTabBar(parent)
{
    setObjectName(QStringLiteral("clientDetailTabs"));
    setAccessibleName(QStringLiteral("Client sections"));
    setDrawBase(false);
    setExpanding(true);
    setFocusPolicy(Qt::StrongFocus);
}

QSize DetailTabBar::tabSizeHint(int index) const
{
    const QFontMetrics fm(styleFont(TextStyle::labelLarge));
    return {fm.horizontalAdvance(tabText(index)) + 2 * metrics::l.px(), fm.height() + 2 * metrics::m.px()};
}

void DetailTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, height() - 1, width(), 1), roleColor(ColorRole::border));
    QFont font = styleFont(TextStyle::labelLarge);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        const bool selected = i == currentIndex();
        // The size hint measures the font without this weight, so the extra width of a DemiBold
        // label has to fit into the side padding.
        font.setWeight(selected ? QFont::DemiBold : QFont::Medium);
        painter.setFont(font);
        painter.setPen(roleColor(selected ? ColorRole::accent : ColorRole::textMuted));
        painter.drawText(r, Qt::AlignCenter, tabText(i));
        if (selected) {
            const int thickness = std::max(2, metrics::xxs.px());
            // QRect::bottom() is the last row inside the rectangle, hence the + 1: with bottom 39
            // and thickness 2 the bar covers rows 38 and 39.
            painter.fillRect(QRect(r.left(), r.bottom() - thickness + 1, r.width(), thickness),
                             roleColor(ColorRole::accent));
            if (showsFocusRing(this))
                paintFocusRing(painter, r.adjusted(2, 2, -2, -2), metrics::controlRadius);
        }
    }
}

} // namespace brightwick
