/*
 * Paints the whole button itself from one role: the tint, the outline and the foreground are
 * derived from it at each paint. sizeHint() and paintEvent() build on the same font, icon size and
 * gap, so a change to one belongs in the other.
 */
#include "ui/widgets/panel_button.h"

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

constexpr metrics::Insets kPadding = metrics::Insets::symmetric(metrics::m, metrics::sm);

QFont labelFont()
{
    return styleFont(TextStyle::labelLarge);
}

} // namespace

PanelButton::PanelButton(const QString& iconName, const QString& text, ColorRole role, QWidget* parent)
    : QPushButton(parent), m_iconName(iconName), m_role(role)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The padding around an icon, a gap and the label side by side; the height follows the taller of
// icon and label.
QSize PanelButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    const QMargins padding = kPadding.px();
    const int content = std::max(metrics.height(), metrics::iconMedium.px());
    return {padding.left() + metrics::iconMedium.px() + metrics::s.px() + metrics.horizontalAdvance(text()) +
                padding.right(),
            padding.top() + content + padding.bottom()};
}

void PanelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TallowThemeExtension colors = currentTallowColors();
    const Argb role = roleArgb(colors, m_role);
    // Pressed is tested first, since the pointer is normally over the button while it is held
    // down.
    const double wash = isDown() ? 0.20 : underMouse() ? 0.14 : 0.08;
    const QColor fill = kitColor(withOpacity(role, wash));
    paintPanel(painter, rect(), {fill, kitColor(withOpacity(role, 0.30)), metrics::cardRadius});
    // The foreground must be readable on the tint as it appears, so the translucent wash is laid
    // over `surface` first. A deeper tint can therefore change the text colour too.
    const QColor foreground =
        isEnabled() ? kitColor(readableRole(colors, role, {over(withOpacity(role, wash), colors.surface)}))
                    : kitColor(disabledLabel(colors));

    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    const int iconSize = metrics::iconMedium.px();
    const int gap = metrics::s.px();
    const int width = iconSize + gap + metrics.horizontalAdvance(text());
    // Icon and label are centred as one block. In a button 200 wide, an icon of 20, a gap of 8 and
    // a label of 72 make 100, so the icon starts at 50 and the label at 78.
    int x = (this->width() - width) / 2;
    painter.setFont(icons::font(iconSize));
    painter.setPen(foreground);
    painter.drawText(QRect(x, (height() - iconSize) / 2, iconSize, iconSize), Qt::AlignCenter,
                     icons::glyph(m_iconName));
    x += iconSize + gap;
    painter.setFont(font);
    painter.drawText(QRect(x, 0, this->width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (showsFocusRing(this))
        paintFocusRing(painter, rect(), metrics::cardRadius);
}

// A theme change can alter the font and metrics behind sizeHint(), so the layout must ask again.
void PanelButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        updateGeometry();
}

} // namespace brightwick
