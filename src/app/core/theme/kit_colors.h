#pragma once
// The colours the UI kit paints, worked out from the nine roles of a theme, and their contrast as WCAG 2
// measures it. Widgets, delegates and the application style take every derived colour (labels on
// filled buttons, disabled controls, chips, banners, focus rings) from here, and the contrast test walks
// kitColorPairs() over all 39 colour sets, so what is checked is what is painted.
//
// The rule for a foreground: the role the design names is kept when it reaches 3:1 against what lies
// behind it (pairs between 3:1 and 4.5:1 are listed in docs/CONTRAST.md); below 3:1 it is mixed towards
// `text` until it reaches 4.5:1 for text and 3:1 for icons, rings and outlines. Where the design leaves
// the choice open (the label on a filled button), the higher contrast of black and white is taken.
// Plain data and arithmetic: no Qt Gui types, so core tests use it without a display.

#include <QString>

#include <vector>

#include "core/theme/tallow_theme_extension.h"
#include "models/color_role.h"

namespace brightwick {

inline constexpr Argb kBlack = 0xFF000000;
inline constexpr Argb kWhite = 0xFFFFFFFF;
inline constexpr double kTextContrast = 4.5;    // body text (WCAG AA)
inline constexpr double kNonTextContrast = 3.0; // large text, icons, focus rings, disabled controls

// WCAG 2 relative luminance of an opaque colour (alpha is ignored), 0..1.
double relativeLuminance(Argb color);
// (lighter + 0.05) / (darker + 0.05), 1..21.
double contrastRatio(Argb a, Argb b);
// `color` with its alpha multiplied by `opacity` (0..1).
Argb withOpacity(Argb color, double opacity);
// `top` painted over the opaque `bottom` (source over): an opaque colour.
Argb over(Argb top, Argb bottom);

Argb roleArgb(const TallowThemeExtension& colors, ColorRole role);

// `preferred` when it reaches `keep` against every colour of `behind`; otherwise `preferred` mixed
// towards `towards` in steps of a tenth until it reaches `target` against all of them (`towards` itself
// at worst).
Argb readableOn(Argb preferred, std::initializer_list<Argb> behind, Argb towards, double keep, double target);
// The kit's rule for a role used as a foreground (kept at 3:1, mixed towards `text` up to `target`).
Argb readableRole(const TallowThemeExtension& colors, Argb preferred, std::initializer_list<Argb> behind,
                  double target = kTextContrast);

// Black or white, whichever stands out more from `fill`.
Argb blackOrWhiteOn(Argb fill);

enum class ControlState { normal, hovered, pressed, disabled };

struct ButtonColors {
    Argb fill = 0;    // transparent (alpha 0) for outlined and text buttons at rest
    Argb label = 0;   // text and icon
    Argb outline = 0; // transparent for none
};

// Filled (accent), danger (filled with `danger`), outlined and text buttons, on `surface` or
// `background` (both are checked, since buttons sit on cards and dialogs as well as on pages).
ButtonColors filledButtonColors(const TallowThemeExtension& colors, ControlState state);
ButtonColors dangerButtonColors(const TallowThemeExtension& colors, ControlState state);
ButtonColors outlinedButtonColors(const TallowThemeExtension& colors, ControlState state);
ButtonColors textButtonColors(const TallowThemeExtension& colors, ControlState state);

// Text and icons on `accent` (filled buttons, the floating add button, selected days, selections).
Argb onAccent(const TallowThemeExtension& colors);
// The fill of a disabled filled control and the label on it.
Argb disabledFill(const TallowThemeExtension& colors, Argb behind);
Argb disabledLabel(const TallowThemeExtension& colors);
// The focus ring, drawn from `accent`, on `surface` and `background`.
Argb focusRing(const TallowThemeExtension& colors);

// A status chip: the role at 15 % over `surface` and the label in the role's colour.
struct TintColors {
    Argb fill = 0;
    Argb outline = 0;
    Argb label = 0;
    Argb icon = 0;
    Argb caption = 0; // the small word beside the label ("Status")
};
TintColors statusChipColors(const TallowThemeExtension& colors, ColorRole role);
// A status banner: the role at 10 % over `background`, outlined at 30 %, the status text and icon.
TintColors statusBannerColors(const TallowThemeExtension& colors, ColorRole role);
// A role-coloured icon on a card (`surface`): the role, or mixed towards `text` below 3:1.
Argb iconOnSurface(const TallowThemeExtension& colors, ColorRole role);
// Role-coloured body text on a card (the outstanding line of an invoice): the role where it reaches 4.5:1 on
// `surface`, else mixed towards `text` until it does.
Argb textOnSurface(const TallowThemeExtension& colors, ColorRole role);

// Days of the date picker on `surface`.
struct CalendarColors {
    Argb weekday = 0;
    Argb weekend = 0;
    Argb unavailable = 0; // days outside the pickable range, drawn on `background` cells
    Argb header = 0;      // the weekday names
    Argb selectedFill = 0;
    Argb selectedLabel = 0;
};
CalendarColors calendarColors(const TallowThemeExtension& colors);

// One foreground on one background that the kit paints.
struct ColorPair {
    QString name;
    Argb foreground = 0;
    Argb background = 0;
    double minimum = kNonTextContrast; // below this the test fails
    bool text = true;                  // text (AA 4.5:1) or a non-text part (3:1)
    bool decorative = false;           // drawn faint on purpose (empty state icon): listed, not checked
};

// Every pair of one colour set, in a fixed order.
std::vector<ColorPair> kitColorPairs(const TallowThemeExtension& colors);

} // namespace brightwick
