/*
 * Blends two colour sets role by role: lerp hands each pair of roles to lerpArgb, which blends the
 * four 8-bit channels separately and joins them again with OR.
 */
#include "core/theme/tallow_theme_extension.h"

#include "core/theme/theme_families.h"

#include <algorithm>
#include <cmath>

namespace brightwick {

namespace {

Argb lerpChannel(Argb from, Argb to, int shift, double t)
{
    const double a = static_cast<double>((from >> shift) & 0xFFu);
    const double b = static_cast<double>((to >> shift) & 0xFFu);
    // With a = 0, b = 255 and t = 0.5 the sum is 127.5, which rounds to 128. A NaN or infinite t
    // gives a result that is not finite, and clamp would pass a NaN on to the integer cast, so the
    // start value is used instead.
    double value = std::round(a + (b - a) * t);
    if (!std::isfinite(value))
        value = a;
    const auto channel = static_cast<Argb>(std::clamp(value, 0.0, 255.0));
    return channel << shift;
}

} // namespace

Argb lerpArgb(Argb from, Argb to, double t)
{
    return lerpChannel(from, to, 24, t) | lerpChannel(from, to, 16, t) | lerpChannel(from, to, 8, t) |
           lerpChannel(from, to, 0, t);
}

TallowThemeExtension TallowThemeExtension::fromColors(const TallowColors& colors)
{
    return colors; // the nine roles, without the font stack
}

TallowThemeExtension TallowThemeExtension::lerp(const TallowThemeExtension* other, double t) const
{
    if (other == nullptr)
        return *this;
    // The braces fill the fields by position, so this list must keep the order in which the struct
    // declares them.
    return {lerpArgb(background, other->background, t), lerpArgb(text, other->text, t),
            lerpArgb(surface, other->surface, t),       lerpArgb(textMuted, other->textMuted, t),
            lerpArgb(accent, other->accent, t),         lerpArgb(border, other->border, t),
            lerpArgb(success, other->success, t),       lerpArgb(warning, other->warning, t),
            lerpArgb(danger, other->danger, t)};
}

std::array<Argb, TallowThemeExtension::kRoleCount> TallowThemeExtension::roles() const
{
    return {background, text, surface, textMuted, accent, border, success, warning, danger};
}

} // namespace brightwick
