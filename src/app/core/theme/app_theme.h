#pragma once
// Turns a theme family's colour set into what the widgets need: an application palette, fonts (the
// dyslexia-friendly font and the hacker-terminal stack come from the bundled resources) and the text
// scale, and installs it on the running application together with the application style (TallowStyle,
// ui/widgets/tallow_style.h), which paints the controls from the colours on screen. There is no style
// sheet: a change of colours is a new palette, and widgets repaint.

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
// "outlined" an accent text with a border outline, "text" an accent text without frame, "danger" a
// button filled with `danger` (confirming a deletion).
inline constexpr char kButtonKindProperty[] = "tallowButton";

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

// A text style's size in logical pixels before scaling, and its weight.
double textStyleSize(TextStyle style);
QFont::Weight textStyleWeight(TextStyle style);

struct TallowTheme {
    bool dark = true;
    TallowThemeExtension colors;      // the one theme extension: the nine roles
    std::optional<QString> fontStack; // the colour set's font stack as written; absent for the default font
    QFont font;                       // the application font, body size, already scaled
    double uiScale = 1.0;             // text scale factor actually applied (always finite and positive)

    // Text and icons on `accent`: black or white, whichever stands out more from `accent`.
    QColor onPrimary() const;
    QColor color(Argb argb) const { return QColor::fromRgba(argb); }

    QPalette palette() const;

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

// The palette of a colour set; the theme change animation installs one per frame.
QPalette tallowPalette(const TallowThemeExtension& colors, bool dark);

// Registers the bundled Atkinson Hyperlegible, JetBrains Mono and Material Icons fonts with the font
// database once; true when all of them loaded. A font that fails to load falls back to the default font.
bool loadBundledFonts();

// Installs a whole theme on the application: the style (once), the scale and font, the palette and the
// current colours.
void applyTallowTheme(const TallowTheme& theme);
// Installs the text scale and then the application font (so that widgets answering the font change
// already read the new scale), and the tooltip font.
void applyTallowFont(const TallowTheme& theme);
// Installs colours only (the current colours, then the palette): one frame of the theme animation.
void applyTallowColors(const TallowThemeExtension& colors, bool dark, double uiScale);

// The colours and scale last installed on the application; custom-painted widgets read them when they
// paint. Every install ends by sending QEvent::ThemeChange to every widget at once (after delivering
// Qt's own palette and font changes, which Qt posts): widgets that keep pixmaps, fonts or sizes made
// from the theme refresh them in changeEvent on QEvent::ThemeChange. Qt alone would not tell widgets
// with a font or colours of their own. Before any theme is installed: the fallback family, dark.
TallowThemeExtension currentTallowColors();
double currentUiScale();

} // namespace brightwick
