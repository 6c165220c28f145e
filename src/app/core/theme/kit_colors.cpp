/*
 * Works out the colours of buttons, chips, banners, calendar and focus ring from a theme's roles,
 * and measures their contrast. Foregrounds mostly pass through readableOn(), which keeps a
 * preferred colour or mixes it towards another until its worst contrast over the given backgrounds
 * is good enough. Translucent washes are made with withOpacity() and flattened with over() before
 * measuring, because the luminance arithmetic ignores alpha. kitColorPairs() calls the same
 * functions the painting code is given and lists the results as pairs, so a new derived colour
 * needs an entry there too. The functions keep no state.
 */
#include "core/theme/kit_colors.h"

#include <algorithm>
#include <cmath>

namespace brightwick {

namespace {

// The wash values are opacities for withOpacity(); the two shift values are mixing fractions for
// lerpArgb().
constexpr double kChipWash = 0.15;
constexpr double kBannerWash = 0.10;
constexpr double kBannerOutline = 0.30;
constexpr double kHoverWash = 0.15;
constexpr double kPressedWash = 0.24;
constexpr double kDisabledWash = 0.12;
constexpr double kHoverShift = 0.12;
constexpr double kPressedShift = 0.24;
constexpr Argb kTransparent = 0x00000000;

// Decodes one sRGB channel to linear light, picked by `shift`: 16 red, 8 green, 0 blue. The curve
// has a straight part near black and a power part above it; 0x80 is about 0.502 and decodes to
// about 0.216.
double channel(Argb color, int shift)
{
    const double c = static_cast<double>((color >> shift) & 0xFF) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double worstContrast(Argb foreground, std::initializer_list<Argb> behind)
{
    // 21 is the highest ratio there is, black against white, so the first background can only
    // lower it. An empty list returns 21 and accepts any foreground.
    double worst = 21.0;
    for (const Argb background : behind)
        worst = std::min(worst, contrastRatio(foreground, background));
    return worst;
}

// A filled button's fill moved away from its label (lighter under a black label, darker under white),
// so hovering and pressing never cost contrast.
Argb shifted(Argb fill, Argb label, double amount)
{
    // The label must be exactly kBlack or kWhite, as blackOrWhiteOn() returns it; any other value
    // is treated like white.
    return lerpArgb(fill, label == kBlack ? kWhite : kBlack, amount);
}

ButtonColors filled(const TallowThemeExtension& colors, Argb fill, ControlState state)
{
    // Chosen once from the resting fill and kept for hovered and pressed, so the label does not
    // flip between black and white while the pointer moves over the button.
    const Argb label = blackOrWhiteOn(fill);
    switch (state) {
    case ControlState::normal:
        return {fill, label, fill};
    case ControlState::hovered:
        return {shifted(fill, label, kHoverShift), label, shifted(fill, label, kHoverShift)};
    case ControlState::pressed:
        return {shifted(fill, label, kPressedShift), label, shifted(fill, label, kPressedShift)};
    case ControlState::disabled:
        // This fill is translucent, unlike the accent-based ones: an opaque `textMuted` gets alpha
        // 31 (255 × 0.12 = 30.6). Flatten it over the actual background before measuring contrast.
        return {withOpacity(colors.textMuted, kDisabledWash), disabledLabel(colors), kTransparent};
    }
    return {fill, label, fill};
}

// The accent label of outlined and text buttons, readable at rest and on its hover and pressed washes.
Argb accentLabel(const TallowThemeExtension& colors)
{
    // Holds the pressed wash, the stronger of the two; the hover wash at 0.15 lies between it and
    // the bare background. One label colour thus serves rest, hover and press without changing.
    const Argb hover = withOpacity(colors.accent, kPressedWash);
    return readableRole(
        colors, colors.accent,
        {colors.surface, colors.background, over(hover, colors.surface), over(hover, colors.background)});
}

// Outlined and text buttons share this code and differ only in `outline`, which stays the same in
// every state.
ButtonColors unfilled(const TallowThemeExtension& colors, ControlState state, Argb outline)
{
    switch (state) {
    case ControlState::normal:
        return {kTransparent, accentLabel(colors), outline};
    case ControlState::hovered:
        return {withOpacity(colors.accent, kHoverWash), accentLabel(colors), outline};
    case ControlState::pressed:
        return {withOpacity(colors.accent, kPressedWash), accentLabel(colors), outline};
    case ControlState::disabled:
        // A disabled label needs only 3:1, so mixing towards `text` stops earlier than for an
        // enabled one and the label stays fainter.
        return {kTransparent,
                readableOn(colors.textMuted, {colors.surface, colors.background}, colors.text, kNonTextContrast,
                           kNonTextContrast),
                outline};
    }
    return {kTransparent, accentLabel(colors), outline};
}

} // namespace

// The weights add up to 1, so white gives 1 and black 0. Green counts most and blue least.
double relativeLuminance(Argb color)
{
    return 0.2126 * channel(color, 16) + 0.7152 * channel(color, 8) + 0.0722 * channel(color, 0);
}

// The order of the arguments does not matter. Adding 0.05 keeps the divisor above zero for black:
// white on black is 1.05 / 0.05 = 21.
double contrastRatio(Argb a, Argb b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Scales the alpha the colour already has, so a half-transparent input becomes fainter still. The
// colour channels stay as they are, not premultiplied. Opaque at 0.15 gives 38.25, rounded to
// alpha 38.
Argb withOpacity(Argb color, double opacity)
{
    const double alpha = static_cast<double>(color >> 24) * std::clamp(opacity, 0.0, 1.0);
    return (static_cast<Argb>(std::lround(alpha)) << 24) | (color & 0x00FFFFFF);
}

// Any alpha in `bottom` is ignored. Each channel is a weighted average of two values in 0..255, so
// the rounded result fits its byte and cannot spill into the next one. White with alpha 38 over
// black gives 38 in each channel.
Argb over(Argb top, Argb bottom)
{
    const double alpha = static_cast<double>(top >> 24) / 255.0;
    Argb out = 0xFF000000;
    for (const int shift : {16, 8, 0}) {
        const double t = static_cast<double>((top >> shift) & 0xFF);
        const double b = static_cast<double>((bottom >> shift) & 0xFF);
        out |= static_cast<Argb>(std::lround(t * alpha + b * (1.0 - alpha))) << shift;
    }
    return out;
}

Argb roleArgb(const TallowThemeExtension& colors, ColorRole role)
{
    switch (role) {
    case ColorRole::background:
        return colors.background;
    case ColorRole::text:
        return colors.text;
    case ColorRole::surface:
        return colors.surface;
    case ColorRole::textMuted:
        return colors.textMuted;
    case ColorRole::accent:
        return colors.accent;
    case ColorRole::border:
        return colors.border;
    case ColorRole::success:
        return colors.success;
    case ColorRole::warning:
        return colors.warning;
    case ColorRole::danger:
        return colors.danger;
    }
    // Reached only by a value outside the enum.
    return colors.text;
}

// With `keep` 3 and `target` 4.5, a colour at 3.2:1 is returned unchanged, while one at 2.9:1 is
// mixed until it reaches 4.5:1. The first step that passes wins, so the result stays as near to
// `preferred` as steps of a tenth allow.
Argb readableOn(Argb preferred, std::initializer_list<Argb> behind, Argb towards, double keep, double target)
{
    if (worstContrast(preferred, behind) >= keep)
        return preferred;
    for (int step = 1; step < 10; ++step) {
        const Argb mixed = lerpArgb(preferred, towards, step / 10.0);
        if (worstContrast(mixed, behind) >= target)
            return mixed;
    }
    // The tenth step would be `towards` itself. It is returned without a measurement, so the
    // target is met here only if `towards` meets it.
    return towards;
}

// `target` changes only how far a failing colour is mixed; the threshold for keeping `preferred`
// stays at 3:1. Use readableOn() directly where a stricter threshold is needed.
Argb readableRole(const TallowThemeExtension& colors, Argb preferred, std::initializer_list<Argb> behind, double target)
{
    return readableOn(preferred, behind, colors.text, kNonTextContrast, target);
}

Argb blackOrWhiteOn(Argb fill)
{
    // A tie goes to black. The two ratios multiply to 21 for any fill, so the better one is at
    // least the square root of 21, about 4.58, which is above the 4.5:1 for body text.
    return contrastRatio(kBlack, fill) >= contrastRatio(kWhite, fill) ? kBlack : kWhite;
}

ButtonColors filledButtonColors(const TallowThemeExtension& colors, ControlState state)
{
    return filled(colors, colors.accent, state);
}

ButtonColors dangerButtonColors(const TallowThemeExtension& colors, ControlState state)
{
    // The label is chosen against `danger`, so it can be black here while the accent button's
    // label is white, or the reverse.
    return filled(colors, colors.danger, state);
}

ButtonColors outlinedButtonColors(const TallowThemeExtension& colors, ControlState state)
{
    return unfilled(colors, state, colors.border);
}

ButtonColors textButtonColors(const TallowThemeExtension& colors, ControlState state)
{
    return unfilled(colors, state, kTransparent);
}

Argb onAccent(const TallowThemeExtension& colors)
{
    return blackOrWhiteOn(colors.accent);
}

// The opaque equivalent of the translucent disabled fill that filled() returns, once painted over
// `behind`. Both use kDisabledWash, so the measured colour matches the painted one.
Argb disabledFill(const TallowThemeExtension& colors, Argb behind)
{
    return over(withOpacity(colors.textMuted, kDisabledWash), behind);
}

// Measured on four backgrounds: card and page, each bare and under the disabled fill. One colour
// therefore serves disabled filled buttons as well as the disabled text roles of the application
// palette.
Argb disabledLabel(const TallowThemeExtension& colors)
{
    return readableOn(colors.textMuted,
                      {colors.surface, colors.background, disabledFill(colors, colors.surface),
                       disabledFill(colors, colors.background)},
                      colors.text, kNonTextContrast, kNonTextContrast);
}

// Checked against card and page together, so a ring has the same colour wherever the control sits.
Argb focusRing(const TallowThemeExtension& colors)
{
    return readableOn(colors.accent, {colors.surface, colors.background}, colors.text, kNonTextContrast,
                      kNonTextContrast);
}

TintColors statusChipColors(const TallowThemeExtension& colors, ColorRole role)
{
    const Argb color = roleArgb(colors, role);
    const Argb fill = over(withOpacity(color, kChipWash), colors.surface);
    // Measured on the tinted fill and not on bare `surface`, because the tint draws the background
    // towards the role's own colour. Label, icon and caption then share the result.
    const Argb label = readableRole(colors, color, {fill});
    return {fill, kTransparent, label, label, label};
}

TintColors statusBannerColors(const TallowThemeExtension& colors, ColorRole role)
{
    const Argb color = roleArgb(colors, role);
    const Argb fill = over(withOpacity(color, kBannerWash), colors.background);
    // The values follow the field order of TintColors: fill, outline, label, icon, caption. A role
    // below 3:1 is mixed to 4.5:1 for the label but only to 3:1 for the icon, so the two can
    // differ. The outline stays translucent.
    return {fill, withOpacity(color, kBannerOutline), readableRole(colors, color, {fill}),
            readableRole(colors, color, {fill}, kNonTextContrast), readableRole(colors, colors.textMuted, {fill})};
}

Argb iconOnSurface(const TallowThemeExtension& colors, ColorRole role)
{
    return readableRole(colors, roleArgb(colors, role), {colors.surface}, kNonTextContrast);
}

Argb textOnSurface(const TallowThemeExtension& colors, ColorRole role)
{
    // Here 4.5:1 is also the threshold for keeping the role: at 3.5:1 readableRole() would leave
    // it alone, while this mixes it towards `text`.
    return readableOn(roleArgb(colors, role), {colors.surface}, colors.text, kTextContrast, kTextContrast);
}

CalendarColors calendarColors(const TallowThemeExtension& colors)
{
    // Designated initialisers must stay in the order in which CalendarColors declares its fields.
    return {
        .weekday = colors.text,
        .weekend = readableRole(colors, colors.accent, {colors.surface}),
        .unavailable = readableOn(colors.textMuted, {colors.surface, colors.background}, colors.text, kNonTextContrast,
                                  kNonTextContrast),
        .header = readableRole(colors, colors.textMuted, {colors.surface}),
        .selectedFill = colors.accent,
        .selectedLabel = onAccent(colors),
    };
}

// Collects the pairs through small helpers that differ in minimum and flags. The lists reuse the
// functions above instead of repeating their arithmetic, so a change to a rule shows up here
// without further edits.
std::vector<ColorPair> kitColorPairs(const TallowThemeExtension& c)
{
    std::vector<ColorPair> pairs;
    // The minimum is 3:1 even for text, because readableRole() keeps a role from that ratio on; a
    // minimum of 4.5 would reject colours the rule allows.
    const auto text = [&](const QString& name, Argb fg, Argb bg) {
        pairs.push_back({name, fg, bg, kNonTextContrast, true, false});
    };
    const auto part = [&](const QString& name, Argb fg, Argb bg) {
        pairs.push_back({name, fg, bg, kNonTextContrast, false, false});
    };
    // 1.0 is the lowest ratio two colours can have, so no colour falls below this minimum.
    const auto faint = [&](const QString& name, Argb fg, Argb bg) {
        pairs.push_back({name, fg, bg, 1.0, false, true});
    };
    // Adds two pairs, one on the card and one on the page, with the fill flattened over each.
    const auto onBoth = [&](const QString& name, Argb fg, Argb fill, bool isText) {
        for (const auto& [where, behind] :
             {std::pair{QStringLiteral(" (card)"), c.surface}, std::pair{QStringLiteral(" (page)"), c.background}}) {
            // Alpha 0 means there is no fill, so the label lies directly on the card or page.
            const Argb bg = (fill >> 24) == 0 ? behind : over(fill, behind);
            if (isText)
                text(name + where, fg, bg);
            else
                part(name + where, fg, bg);
        }
    };

    text(QStringLiteral("Text on page"), c.text, c.background);
    text(QStringLiteral("Text on card, dialog, menu, tooltip, field"), c.text, c.surface);
    text(QStringLiteral("Secondary text on card"), c.textMuted, c.surface);
    text(QStringLiteral("Secondary text on page"), c.textMuted, c.background);
    // The disabled state is left out here and listed below through onBoth(), because its filled
    // button has a translucent fill that depends on what lies behind.
    for (const auto state : {ControlState::normal, ControlState::hovered, ControlState::pressed}) {
        const QString suffix = state == ControlState::normal    ? QString()
                               : state == ControlState::hovered ? QStringLiteral(", hovered")
                                                                : QStringLiteral(", pressed");
        const ButtonColors f = filledButtonColors(c, state);
        text(QStringLiteral("Filled button label") + suffix, f.label, f.fill);
        const ButtonColors d = dangerButtonColors(c, state);
        text(QStringLiteral("Danger button label") + suffix, d.label, d.fill);
        // Stands for text buttons too: both kinds get the same fill and label from unfilled().
        const ButtonColors o = outlinedButtonColors(c, state);
        onBoth(QStringLiteral("Outlined and text button label") + suffix, o.label, o.fill, true);
    }
    const ButtonColors disabled = filledButtonColors(c, ControlState::disabled);
    onBoth(QStringLiteral("Filled button label, disabled"), disabled.label, disabled.fill, true);
    const ButtonColors disabledText = textButtonColors(c, ControlState::disabled);
    onBoth(QStringLiteral("Outlined and text button label, disabled"), disabledText.label, disabledText.fill, true);
    text(QStringLiteral("Field hint"), c.textMuted, c.surface);
    text(QStringLiteral("Field text, disabled"), disabledLabel(c), c.surface);
    text(QStringLiteral("Selected text in a field"), onAccent(c), c.accent);
    // Passing 0 as the fill measures the ring on the bare card and page; `false` lists it as a
    // part, not as text.
    onBoth(QStringLiteral("Focus ring and focused field outline"), focusRing(c), 0, false);
    const ColorRole statusRoles[] = {ColorRole::accent, ColorRole::success, ColorRole::warning, ColorRole::danger};
    // The default branch names `danger`, so this suits only the four roles in `statusRoles`.
    // Another role added there needs its own case.
    const auto roleName = [](ColorRole role) {
        switch (role) {
        case ColorRole::accent:
            return QStringLiteral("accent");
        case ColorRole::success:
            return QStringLiteral("success");
        case ColorRole::warning:
            return QStringLiteral("warning");
        default:
            return QStringLiteral("danger");
        }
    };
    for (const ColorRole role : statusRoles) {
        const TintColors chip = statusChipColors(c, role);
        text(QStringLiteral("Status chip, ") + roleName(role), chip.label, chip.fill);
    }
    for (const ColorRole role : statusRoles) {
        const TintColors banner = statusBannerColors(c, role);
        text(QStringLiteral("Status banner text, ") + roleName(role), banner.label, banner.fill);
        part(QStringLiteral("Status banner icon, ") + roleName(role), banner.icon, banner.fill);
        text(QStringLiteral("Status banner caption, ") + roleName(role), banner.caption, banner.fill);
    }
    for (const ColorRole role : statusRoles)
        part(QStringLiteral("Status icon on card, ") + roleName(role), iconOnSurface(c, role), c.surface);
    part(QStringLiteral("Card menu button icon"), c.textMuted, c.surface);
    // Added directly because the text() helper would set 3:1, while textOnSurface() works to
    // 4.5:1.
    pairs.push_back({QStringLiteral("Invoice card, outstanding line"), textOnSurface(c, ColorRole::warning), c.surface,
                     kTextContrast, true, false});
    text(QStringLiteral("Message bar text"), c.text, c.surface);
    text(QStringLiteral("Menu entry, highlighted"), c.text, over(withOpacity(c.accent, kHoverWash), c.surface));
    const Argb railWash = over(withOpacity(c.accent, kHoverWash), c.surface);
    // The label is fitted to both the wash and the plain surface, but the pair lists only the
    // wash.
    text(QStringLiteral("Navigation, chosen destination"), readableRole(c, c.accent, {railWash, c.surface}), railWash);
    text(QStringLiteral("Bottom bar, other destinations"), c.textMuted, c.surface);
    part(QStringLiteral("Floating add button icon"), onAccent(c), c.accent);
    const CalendarColors calendar = calendarColors(c);
    text(QStringLiteral("Date picker, weekday"), calendar.weekday, c.surface);
    text(QStringLiteral("Date picker, weekend"), calendar.weekend, c.surface);
    text(QStringLiteral("Date picker, unavailable day (on its `background` cell)"), calendar.unavailable, c.background);
    text(QStringLiteral("Date picker, weekday names"), calendar.header, c.surface);
    text(QStringLiteral("Date picker, chosen day"), calendar.selectedLabel, calendar.selectedFill);
    text(QStringLiteral("Empty state title"), c.textMuted, c.background);
    // The 40 % icon is flattened first, since contrastRatio() ignores alpha and would otherwise
    // report the ratio of the full-strength colour.
    faint(QStringLiteral("Empty state icon (40 %)"), over(withOpacity(c.textMuted, 0.4), c.background), c.background);
    // Thumb and track are both translucent, so each is flattened over the page separately before
    // they are compared.
    faint(QStringLiteral("Scroll bar thumb (40 %)"), over(withOpacity(c.textMuted, 0.4), c.background),
          over(withOpacity(c.border, 0.2), c.background));
    return pairs;
}

} // namespace brightwick
