#pragma once
// The nine colour roles of the current theme, the only source of colour for screens, and their
// channel-wise interpolation used by the theme change animation.

#include <QMetaType>

#include <array>
#include <cstddef>
#include <cstdint>

namespace brightwick {

// An opaque colour as 0xAARRGGBB.
using Argb = std::uint32_t;

struct TallowColors;

// One colour channel by channel (alpha, red, green, blue) between `from` (t = 0) and `to` (t = 1).
// Each channel is rounded to the nearest integer and kept within 0..255, so t outside 0..1 is safe.
Argb lerpArgb(Argb from, Argb to, double t);

struct TallowThemeExtension {
    Argb background = 0;
    Argb text = 0;
    Argb surface = 0;
    Argb textMuted = 0;
    Argb accent = 0;
    Argb border = 0;
    Argb success = 0;
    Argb warning = 0;
    Argb danger = 0;

    static constexpr std::size_t kRoleCount = 9;

    static TallowThemeExtension fromColors(const TallowColors& colors);

    // This extension when `other` is null; otherwise each role interpolated towards `other` at t.
    TallowThemeExtension lerp(const TallowThemeExtension* other, double t) const;
    TallowThemeExtension lerp(const TallowThemeExtension& other, double t) const { return lerp(&other, t); }

    // The roles in their fixed order: background, text, surface, textMuted, accent, border, success,
    // warning, danger.
    std::array<Argb, kRoleCount> roles() const;

    bool operator==(const TallowThemeExtension&) const = default;
};

} // namespace brightwick

Q_DECLARE_METATYPE(brightwick::TallowThemeExtension)
