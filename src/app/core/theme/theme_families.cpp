/*
 * Builds the table of theme families once, on first use, and answers lookups from it. themeById
 * searches the table and hands out pointers into it, and ThemeFamily::colors then picks one of the
 * three colour sets of the family found. The table is const after it is built, so these pointers
 * and references stay valid while the program runs. The fallback family comes from the same table,
 * which must therefore contain its id.
 */
#include "core/theme/theme_families.h"

#include <algorithm>

namespace brightwick {

namespace {

// The font stack of the hacker-terminal family, kept as written: the widgets layer resolves it.
QString monoStack()
{
    return QStringLiteral("'JetBrains Mono','IBM Plex Mono',ui-monospace,Menlo,Consolas,monospace");
}

// Colours in role order: background, text, surface, textMuted, accent, border, success, warning, danger.
TallowColors colorSet(Argb background, Argb text, Argb surface, Argb textMuted, Argb accent, Argb border, Argb success,
                      Argb warning, Argb danger, std::optional<QString> fontFamily = std::nullopt)
{
    // The inner braces fill the TallowThemeExtension base by position and the second value fills
    // fontFamily. Swapping two colours still compiles, because all nine have the same type.
    return {{background, text, surface, textMuted, accent, border, success, warning, danger}, std::move(fontFamily)};
}

// Each entry lists id, name, then the dark, light and high-contrast sets, matched to the
// ThemeFamily fields by position only. The entry order is the order themeFamilies() shows to its
// callers. In each high-contrast set background and surface are black, and text, textMuted and
// border share one colour, so nothing there may rely on muted text looking different from normal
// text.
std::vector<ThemeFamily> makeFamilies()
{
    std::vector<ThemeFamily> families;
    // Matches the number of entries below, so the vector does not reallocate while it is filled; a
    // different number would cost only time or memory.
    families.reserve(13);

    // The only family that passes a font stack, and it does so for all three variants. Accent and
    // success are the same colour within each variant, so those two roles cannot be told apart by
    // colour here.
    families.push_back({QStringLiteral("hacker-terminal"), QStringLiteral("Hacker Terminal"),
                        colorSet(0xFF0B0F0B, 0xFFC4FCBC, 0xFF0B0F0B, 0xFF8BCF80, 0xFF00FF66, 0xFF1F3521, 0xFF00FF66,
                                 0xFFFFC107, 0xFFDC3545, monoStack()),
                        colorSet(0xFFE8FFEA, 0xFF0B0F0B, 0xFFFFFFFF, 0xFF335539, 0xFF00AA44, 0xFFBDE5C2, 0xFF00AA44,
                                 0xFFFFC107, 0xFFDC3545, monoStack()),
                        colorSet(0xFF000000, 0xFF00FF00, 0xFF000000, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00,
                                 0xFFFFFF00, 0xFFFF0000, monoStack())});
    // Dark and light share accent, success, warning and danger; high contrast has its own values
    // for these four.
    families.push_back({QStringLiteral("kde-breeze"), QStringLiteral("KDE / Breeze"),
                        colorSet(0xFF1B232B, 0xFFE6EDEF, 0xFF222B34, 0xFF94A3B8, 0xFF3DAEE9, 0xFF334150, 0xFF2EBD85,
                                 0xFFE5A000, 0xFFD32F2F),
                        colorSet(0xFFF5F7FA, 0xFF1F2328, 0xFFFFFFFF, 0xFF475569, 0xFF3DAEE9, 0xFFD0D7DE, 0xFF2EBD85,
                                 0xFFE5A000, 0xFFD32F2F),
                        colorSet(0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF39B5FF, 0xFFFFFFFF, 0xFF00FF99,
                                 0xFFFFD400, 0xFFFF3B30)});
    // The accent is the same in all three variants, and high contrast also takes warning and
    // danger from the dark set.
    families.push_back({QStringLiteral("macos-aqua"), QStringLiteral("macOS / Aqua"),
                        colorSet(0xFF1C1C1E, 0xFFF2F2F7, 0xFF2C2C2E, 0xFFA1A1AA, 0xFF0A84FF, 0xFF3A3A3C, 0xFF30D158,
                                 0xFFFFD60A, 0xFFFF453A),
                        colorSet(0xFFF5F5F7, 0xFF1D1D1F, 0xFFFFFFFF, 0xFF3A3A3C, 0xFF0A84FF, 0xFFD2D2D7, 0xFF34C759,
                                 0xFFFFCC00, 0xFFFF3B30),
                        colorSet(0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF0A84FF, 0xFFFFFFFF, 0xFF00FF6A,
                                 0xFFFFD60A, 0xFFFF453A)});
    // High contrast reuses the accent of the light set, not the lighter one of the dark set.
    families.push_back({QStringLiteral("windows-xp-luna"), QStringLiteral("Windows XP / Luna"),
                        colorSet(0xFF10233F, 0xFFE8EEF8, 0xFF162A4E, 0xFFA8B0C0, 0xFF5C9CE6, 0xFF29436E, 0xFF5FD38B,
                                 0xFFFFC95E, 0xFFFF6B57),
                        colorSet(0xFFECEFF8, 0xFF1A1A1A, 0xFFFFFFFF, 0xFF304860, 0xFF3A6EA5, 0xFFC8D0E7, 0xFF3CB371,
                                 0xFFFFB020, 0xFFD84B3A),
                        colorSet(0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF3A6EA5, 0xFFFFFFFF, 0xFF00FF66,
                                 0xFFFFD400, 0xFFFF2E2E)});
    // High contrast reuses the accent of the dark set; the light set has a deeper blue.
    families.push_back({QStringLiteral("windows-11-fluent"), QStringLiteral("Windows 11 / Fluent"),
                        colorSet(0xFF0F1115, 0xFFE5E7EB, 0xFF1B1F24, 0xFF9AA3AD, 0xFF3B82F6, 0xFF2A2F36, 0xFF34D399,
                                 0xFFFBBF24, 0xFFF87171),
                        colorSet(0xFFF3F3F3, 0xFF111318, 0xFFFFFFFF, 0xFF324251, 0xFF0F6CBD, 0xFFD1D5DB, 0xFF10B981,
                                 0xFFF59E0B, 0xFFDC2626),
                        colorSet(0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF3B82F6, 0xFFFFFFFF, 0xFF00FF88,
                                 0xFFFFD400, 0xFFFF4D4D)});
    // The dark and high-contrast sets differ only in success, warning and danger. In the
    // high-contrast set accent and warning are both 0xFFFFFF00, so a warning needs more than its
    // colour to stand out from an accent.
    families.push_back({QStringLiteral("high-contrast"), QStringLiteral("High Contrast"),
                        colorSet(0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFF00, 0xFFFFFFFF, 0xFF00FF6A,
                                 0xFFFFD400, 0xFFFF4D4D),
                        colorSet(0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF0000FF, 0xFF000000, 0xFF007F00,
                                 0xFFFF8C00, 0xFFD00000),
                        colorSet(0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFF00, 0xFFFFFFFF, 0xFF00FF00,
                                 0xFFFFFF00, 0xFFFF0000)});
    // The only family whose light surface is not pure white.
    families.push_back({QStringLiteral("skeuomorphic-journal"), QStringLiteral("Skeuomorphic Journal"),
                        colorSet(0xFF1A1410, 0xFFF0E8DA, 0xFF221B15, 0xFFD7C3AD, 0xFFC79A6B, 0xFF3A2E22, 0xFF6FBF73,
                                 0xFFE0B44C, 0xFFFF6B57),
                        colorSet(0xFFF7F1E3, 0xFF1F2A35, 0xFFFFF9ED, 0xFF5B4634, 0xFF8B5E3C, 0xFFCBBBA0, 0xFF2E7D32,
                                 0xFFB58900, 0xFFC0392B),
                        colorSet(0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFD0A060, 0xFFFFFFFF, 0xFF00FF6A,
                                 0xFFFFD400, 0xFFFF3B30)});
    // High contrast reuses the accent of the dark set.
    families.push_back({QStringLiteral("frutiger-aero"), QStringLiteral("Frutiger Aero"),
                        colorSet(0xFF0E141C, 0xFFE6F2FF, 0xFF141C26, 0xFFA7C5E3, 0xFF7EC8FF, 0xFF23313F, 0xFF38D988,
                                 0xFFFFC65A, 0xFFFF6B57),
                        colorSet(0xFFF2F9FF, 0xFF0F1720, 0xFFFFFFFF, 0xFF274060, 0xFF66BFFF, 0xFFCFE8FF, 0xFF2ECC71,
                                 0xFFFFB020, 0xFFE74C3C),
                        colorSet(0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF7EC8FF, 0xFFFFFFFF, 0xFF00FF88,
                                 0xFFFFD400, 0xFFFF4D4D)});
    // Each variant has an accent of its own, so a change to one does not carry over to the others.
    families.push_back({QStringLiteral("utopian-scholastic"), QStringLiteral("Utopian Scholastic"),
                        colorSet(0xFF0E1425, 0xFFE8ECF8, 0xFF151B2F, 0xFF9FB3D1, 0xFF4C63B6, 0xFF283357, 0xFF5FD38B,
                                 0xFFFFD465, 0xFFFF6B57),
                        colorSet(0xFFF7F9FD, 0xFF14213D, 0xFFFFFFFF, 0xFF334155, 0xFF233A7A, 0xFFD6DEEF, 0xFF2E7D32,
                                 0xFFF4C430, 0xFFC0392B),
                        colorSet(0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF3B5BCC, 0xFFFFFFFF, 0xFF00FF88,
                                 0xFFFFD400, 0xFFFF3B30)});
    // This id must stay equal to kFallbackThemeFamilyId: fallbackThemeFamily() dereferences the
    // lookup result without testing it for null.
    families.push_back({QStringLiteral("solarpunk"), QStringLiteral("Solarpunk"),
                        colorSet(0xFF0F2E1D, 0xFFE6F2E9, 0xFF143824, 0xFFA0D1B7, 0xFF37C97A, 0xFF25523A, 0xFF5FD38B,
                                 0xFFFFC95E, 0xFFFF6B57),
                        colorSet(0xFFF5FAF4, 0xFF1C261C, 0xFFFFFFFF, 0xFF305F49, 0xFF2AA857, 0xFFD4E8D7, 0xFF2E7D32,
                                 0xFFE6B800, 0xFFC0392B),
                        colorSet(0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF00E676, 0xFFFFFFFF, 0xFF00FF88,
                                 0xFFFFD400, 0xFFFF4D4D)});
    // The accent is the same in all three variants.
    families.push_back({QStringLiteral("cyberpunk"), QStringLiteral("Cyberpunk"),
                        colorSet(0xFF0B0B16, 0xFFEDEDFB, 0xFF131326, 0xFFB3A6FF, 0xFFFF2BD3, 0xFF2B2B48, 0xFF21E39A,
                                 0xFFFFD166, 0xFFFF5577),
                        colorSet(0xFFF8F8FF, 0xFF0D0D12, 0xFFFFFFFF, 0xFF3B2F76, 0xFFFF2BD3, 0xFFE0E0F5, 0xFF17C964,
                                 0xFFFFC53D, 0xFFF31260),
                        colorSet(0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFF2BD3, 0xFFFFFFFF, 0xFF00FF88,
                                 0xFFFFD400, 0xFFFF4D4D)});
    // The only dark set whose surface is darker than its background. Its accent equals its success
    // colour, and its textMuted colour returns as the accent of the light set.
    families.push_back({QStringLiteral("dracula"), QStringLiteral("Dracula"),
                        colorSet(0xFF282A36, 0xFFF8F8F2, 0xFF1E1F29, 0xFFBD93F9, 0xFF50FA7B, 0xFF44475A, 0xFF50FA7B,
                                 0xFFFFB86C, 0xFFFF5555),
                        colorSet(0xFFF8F8F2, 0xFF282A36, 0xFFFFFFFF, 0xFF6D6A7F, 0xFFBD93F9, 0xFFD9DAE0, 0xFF2ECC71,
                                 0xFFFFB86C, 0xFFFF5555),
                        colorSet(0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFF79C6, 0xFFFFFFFF, 0xFF00FF88,
                                 0xFFFFD400, 0xFFFF4D4D)});
    // Dark and light share success, warning and danger. The high-contrast accent is the textMuted
    // colour of the dark set.
    families.push_back({QStringLiteral("nord"), QStringLiteral("Nord"),
                        colorSet(0xFF2E3440, 0xFFE5E9F0, 0xFF3B4252, 0xFF81A1C1, 0xFF88C0D0, 0xFF434C5E, 0xFFA3BE8C,
                                 0xFFEBCB8B, 0xFFBF616A),
                        colorSet(0xFFECEFF4, 0xFF2E3440, 0xFFFFFFFF, 0xFF4C566A, 0xFF5E81AC, 0xFFD8DEE9, 0xFFA3BE8C,
                                 0xFFEBCB8B, 0xFFBF616A),
                        colorSet(0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF81A1C1, 0xFFFFFFFF, 0xFF00FF88,
                                 0xFFFFD400, 0xFFFF4D4D)});
    return families;
}

} // namespace

QString toString(ThemeVariant variant)
{
    // There is no default label, so a compiler that checks enum switches can report a newly added
    // variant. A value outside the enum falls through to the dark name below.
    switch (variant) {
    case ThemeVariant::dark:
        return QStringLiteral("ThemeVariant.dark");
    case ThemeVariant::light:
        return QStringLiteral("ThemeVariant.light");
    case ThemeVariant::highContrast:
        return QStringLiteral("ThemeVariant.highContrast");
    }
    return QStringLiteral("ThemeVariant.dark");
}

const TallowColors& ThemeFamily::colors(ThemeVariant variant) const
{
    switch (variant) {
    case ThemeVariant::light:
        return light;
    case ThemeVariant::highContrast:
        return highContrast;
    // Dark leaves the switch to share the final return with values outside the enum, so the
    // function returns a valid set for any input.
    case ThemeVariant::dark:
        break;
    }
    return dark;
}

const std::vector<ThemeFamily>& themeFamilies()
{
    // A function-local static is built on the first call, and C++ guarantees that this happens
    // once even when threads race for it.
    static const std::vector<ThemeFamily> families = makeFamilies();
    return families;
}

const ThemeFamily* themeById(QStringView id)
{
    const auto& families = themeFamilies();
    // A linear search over thirteen entries that compares the view directly, without building a
    // QString. An empty id matches nothing, because no family has one.
    const auto found =
        std::find_if(families.begin(), families.end(), [id](const ThemeFamily& family) { return family.id == id; });
    return found == families.end() ? nullptr : &*found;
}

const ThemeFamily& fallbackThemeFamily()
{
    // The lookup runs on the first call only; later calls return the same reference.
    static const ThemeFamily& fallback = *themeById(kFallbackThemeFamilyId);
    return fallback;
}

} // namespace brightwick
