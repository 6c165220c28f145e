#pragma once
// Colours and text sizes of the theme on screen, for widgets that set their own: the nine colour roles
// and the text styles scaled by the UI scale. ThemedLabel is a label that keeps a text style and a colour
// role through every theme change, the animated colour frames included.

#include <QColor>
#include <QFont>
#include <QLabel>

#include <functional>

#include "core/theme/app_theme.h"
#include "models/color_role.h"

namespace brightwick {

// A role of the theme on screen, with an optional opacity (0..1) for washes such as a 15 % indicator.
QColor roleColor(ColorRole role, double opacity = 1.0);
// The application font at a text style's size times the UI scale, with the style's weight.
QFont styleFont(TextStyle style);
// The same in bold, for a name or a figure that leads its card.
QFont boldStyleFont(TextStyle style);
// The application font at `logicalPixels` times the UI scale.
QFont scaledFont(double logicalPixels, QFont::Weight weight = QFont::Normal);
// `logicalPixels` times the UI scale, at least 1.
int scaledPixels(double logicalPixels);
// The colour role a text style uses by default: `textMuted` for the small and label styles, else `text`.
ColorRole styleRole(TextStyle style);

class ThemedLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemedLabel)

public:
    explicit ThemedLabel(const QString& text, TextStyle style = TextStyle::bodyMedium, QWidget* parent = nullptr);
    ThemedLabel(const QString& text, TextStyle style, ColorRole role, QWidget* parent = nullptr);

    TextStyle textStyle() const { return m_style; }
    ColorRole colorRole() const { return m_role; }
    void setTextStyle(TextStyle style);
    void setColorRole(ColorRole role);
    // Bold on top of the style's weight.
    void setBold(bool bold);
    // A size a screen names, in logical pixels (scaled like every text), in place of the style's size.
    void setLogicalPixelSize(double logicalPixels);
    // A colour worked out from the theme on screen in place of the role (a role made readable on a tint,
    // core/theme/kit_colors.h); asked again at every theme change. An empty function goes back to the role.
    void setColorSource(std::function<QColor()> source);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    TextStyle m_style;
    ColorRole m_role;
    bool m_bold = false;
    double m_logicalSize = 0; // 0: the style's size
    std::function<QColor()> m_colorSource;
    bool m_refreshing = false;
};

} // namespace brightwick
