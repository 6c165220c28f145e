/*
 * Turns colour roles and text styles into colours and fonts of the theme on screen. The free
 * functions read the current theme at each call and keep nothing, so a stored result goes stale
 * when the theme or scale changes. ThemedLabel stores its choices instead, and its setters and
 * theme-change events lead to one refresh that works out font and colour again.
 */
#include "ui/widgets/theme_text.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <cmath>

#include "core/theme/kit_colors.h"

namespace brightwick {

QColor roleColor(ColorRole role, double opacity)
{
    QColor color = QColor::fromRgba(roleArgb(currentTallowColors(), role));
    // Opacity multiplies the role's own alpha rather than replacing it: alpha 0.8 at opacity 0.5
    // gives 0.4.
    if (opacity < 1.0)
        color.setAlphaF(color.alphaF() * std::clamp(opacity, 0.0, 1.0));
    return color;
}

int scaledPixels(double logicalPixels)
{
    // At scale 1.25, 13 becomes 16.25 and then 16. A result of 0 is raised to 1, because QFont
    // rejects pixel sizes below 1.
    return std::max(1, static_cast<int>(std::lround(logicalPixels * currentUiScale())));
}

QFont scaledFont(double logicalPixels, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(scaledPixels(logicalPixels));
    font.setWeight(weight);
    return font;
}

QFont styleFont(TextStyle style)
{
    return scaledFont(textStyleSize(style), textStyleWeight(style));
}

QFont boldStyleFont(TextStyle style)
{
    QFont font = styleFont(style);
    font.setBold(true);
    return font;
}

ColorRole styleRole(TextStyle style)
{
    switch (style) {
    case TextStyle::bodySmall:
    case TextStyle::labelMedium:
    case TextStyle::labelSmall:
        return ColorRole::textMuted;
    default:
        return ColorRole::text;
    }
}

ThemedLabel::ThemedLabel(const QString& text, TextStyle style, QWidget* parent)
    : ThemedLabel(text, style, styleRole(style), parent)
{
}

ThemedLabel::ThemedLabel(const QString& text, TextStyle style, ColorRole role, QWidget* parent)
    : QLabel(text, parent), m_style(style), m_role(role)
{
    // QLabel would otherwise guess the format and could render markup found in the text.
    setTextFormat(Qt::PlainText);
    refresh();
}

void ThemedLabel::setTextStyle(TextStyle style)
{
    m_style = style;
    refresh();
}

void ThemedLabel::setColorRole(ColorRole role)
{
    m_role = role;
    refresh();
}

void ThemedLabel::setBold(bool bold)
{
    m_bold = bold;
    refresh();
}

void ThemedLabel::setLogicalPixelSize(double logicalPixels)
{
    m_logicalSize = logicalPixels;
    refresh();
}

void ThemedLabel::setColorSource(std::function<QColor()> source)
{
    m_colorSource = std::move(source);
    refresh();
}

void ThemedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        refresh();
}

void ThemedLabel::refresh()
{
    // A theme change that arrives while this runs, for instance out of the colour source, is
    // dropped instead of nesting.
    if (m_refreshing)
        return;
    m_refreshing = true;
    QFont font = styleFont(m_style);
    if (m_logicalSize > 0)
        font.setPixelSize(scaledPixels(m_logicalSize));
    if (m_bold)
        font.setWeight(QFont::Bold);
    if (font != this->font())
        setFont(font);
    const QColor color = m_colorSource ? m_colorSource() : roleColor(m_role);
    // WindowText is enough to compare, since both roles are written together; an unchanged colour
    // causes no palette event.
    if (palette().color(QPalette::WindowText) != color) {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, color);
        pal.setColor(QPalette::Text, color);
        setPalette(pal);
    }
    m_refreshing = false;
}

} // namespace brightwick
