#pragma once
// Turns a theme family's colour set into what the widgets need: an application palette, a style sheet,
// fonts (the dyslexia-friendly font and the hacker-terminal stack come from the bundled resources) and
// the text scale, and installs it on the running application.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <optional>

#include "core/theme/tallow_theme_extension.h"
#include "core/theme/theme_families.h"

namespace brightwick {

struct ThemeState;

// The font family used when the dyslexia-friendly font is on.
inline constexpr char kDyslexiaFontFamily[] = "Atkinson Hyperlegible";

// Dynamic property of a QPushButton choosing its kind: unset is a filled button (accent background),
// "outlined" an accent text with a border outline, "text" an accent text without frame.
inline constexpr char kButtonKindProperty[] = "tallowButton";
// Dynamic property that makes a QFrame a card: `surface`, a one-pixel `border`, radius 8.
inline constexpr char kCardProperty[] = "tallowCard";

// Text styles with the toolkit's default sizes in logical pixels before scaling.
enum class TextStyle {
    titleLarge,  // 22, bold
    titleMedium, // 16, weight 600
    titleSmall,  // 14
    bodyLarge,   // 16
    bodyMedium,  // 14, the application font
    bodySmall,   // 12, muted
    labelLarge,  // 14
    labelMedium, // 12, muted
    labelSmall,  // 11, muted
};

struct TallowTheme {
    bool dark = true;
    TallowThemeExtension colors;      // the one theme extension: the nine roles
    std::optional<QString> fontStack; // the colour set's font stack as written; absent for the default font
    QFont font;                       // the application font, body size, already scaled
    double uiScale = 1.0;             // text scale factor actually applied (always finite and positive)

    // Text and icons on `accent`: black in a dark theme, white in a light one.
    QColor onPrimary() const;
    QColor color(Argb argb) const { return QColor::fromRgba(argb); }

    QPalette palette() const;
    QString styleSheet() const;

    // A logical text size scaled by `uiScale`, in pixels (at least 1).
    int scaled(double logicalPixels) const;
    QFont textFont(TextStyle style) const;
    QColor textColor(TextStyle style) const;
};

// The theme of one colour set of `family`. `highContrast` and `dark` build dark themes. A `uiScale` that
// is not a positive finite number is taken as 1.0.
TallowTheme buildTallowTheme(const ThemeFamily& family, ThemeVariant variant, bool dyslexiaFont, double uiScale = 1.0);
// The theme of the state's family (the fallback family for an unknown id), variant, font and scale.
TallowTheme buildTallowTheme(const ThemeState& state);

// The pieces of a theme that depend on colours only; the theme change animation rebuilds them per frame.
QPalette tallowPalette(const TallowThemeExtension& colors, bool dark);
QString tallowStyleSheet(const TallowThemeExtension& colors, bool dark, double uiScale);

// Registers the bundled Atkinson Hyperlegible, JetBrains Mono and Material Icons fonts with the font
// database once; true when all of them loaded. A font that fails to load falls back to the default font.
bool loadBundledFonts();

// Installs a whole theme on the application: font, palette, style sheet and the current colours.
void applyTallowTheme(const TallowTheme& theme);
// Installs colours only (palette, style sheet, current colours): one frame of the theme animation.
void applyTallowColors(const TallowThemeExtension& colors, bool dark, double uiScale);

// The colours and scale last installed on the application; custom-painted widgets read them when they
// paint and repaint on QEvent::PaletteChange. Before any theme is installed: the fallback family, dark.
TallowThemeExtension currentTallowColors();
double currentUiScale();

} // namespace brightwick
