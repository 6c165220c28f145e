/*
 * Pins the built-in theme table and the colour blending built on it. The first tests walk
 * themeFamilies() for order, ids, opacity and font stacks, then check colours per variant and the
 * lookup by id, which must hand out pointers into that same table. The blending tests turn two
 * families' colours into TallowThemeExtension values and interpolate them role by role, then give
 * lerpArgb hand-picked packed colours.
 */
#include <QStringList>
#include <gtest/gtest.h>

#include "core/theme/tallow_theme_extension.h"
#include "core/theme/theme_families.h"

using namespace brightwick;

TEST(ThemeFamilies, ThirteenFamiliesInOfferOrderWithUniqueIds)
{
    const QStringList expected = {"hacker-terminal",
                                  "kde-breeze",
                                  "macos-aqua",
                                  "windows-xp-luna",
                                  "windows-11-fluent",
                                  "high-contrast",
                                  "skeuomorphic-journal",
                                  "frutiger-aero",
                                  "utopian-scholastic",
                                  "solarpunk",
                                  "cyberpunk",
                                  "dracula",
                                  "nord"};
    QStringList ids;
    for (const ThemeFamily& family : themeFamilies())
        ids.append(family.id);
    // Comparing whole lists catches a missing, extra, repeated or moved id at once; ids are unique
    // because the expected list repeats none.
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(themeFamilies().front().name, "Hacker Terminal");
    EXPECT_EQ(themeFamilies()[3].name, "Windows XP / Luna");
    EXPECT_EQ(themeFamilies().back().name, "Nord");
}

TEST(ThemeFamilies, EveryColourIsOpaqueAndOnlyHackerTerminalCarriesAFontStack)
{
    const QString monoStack = "'JetBrains Mono','IBM Plex Mono',ui-monospace,Menlo,Consolas,monospace";
    for (const ThemeFamily& family : themeFamilies()) {
        for (const ThemeVariant variant : {ThemeVariant::dark, ThemeVariant::light, ThemeVariant::highContrast}) {
            const TallowColors& colors = family.colors(variant);
            SCOPED_TRACE(family.id.toStdString() + " " + toString(variant).toStdString());
            // The shift leaves only the alpha byte: 0xFF0F2E1D >> 24 is 0xFF, fully opaque.
            for (const Argb role : TallowThemeExtension::fromColors(colors).roles())
                EXPECT_EQ(role >> 24, 0xFFu);
            // An empty optional never equals a string, so the one comparison proves both that a
            // stack is set and what it says.
            if (family.id == "hacker-terminal")
                EXPECT_EQ(colors.fontFamily, monoStack);
            else
                EXPECT_FALSE(colors.fontFamily.has_value());
        }
    }
}

TEST(ThemeFamilies, VariantSelectsTheMatchingColourSet)
{
    const ThemeFamily* solarpunk = themeById(u"solarpunk");
    ASSERT_NE(solarpunk, nullptr);
    const TallowColors& dark = solarpunk->colors(ThemeVariant::dark);
    // The whole array is compared, so swapping two roles fails even if every colour is still
    // present.
    EXPECT_EQ(TallowThemeExtension::fromColors(dark).roles(),
              (std::array<Argb, 9>{0xFF0F2E1D, 0xFFE6F2E9, 0xFF143824, 0xFFA0D1B7, 0xFF37C97A, 0xFF25523A, 0xFF5FD38B,
                                   0xFFFFC95E, 0xFFFF6B57}));
    EXPECT_EQ(solarpunk->colors(ThemeVariant::light).background, 0xFFF5FAF4u);
    EXPECT_EQ(solarpunk->colors(ThemeVariant::highContrast).accent, 0xFF00E676u);

    // Family and variant are separate choices: this family has a light variant of its own, and
    // other families have a highContrast one.
    const ThemeFamily* highContrast = themeById(u"high-contrast");
    ASSERT_NE(highContrast, nullptr);
    EXPECT_EQ(highContrast->colors(ThemeVariant::highContrast).background, 0xFF000000u);
    EXPECT_EQ(highContrast->colors(ThemeVariant::highContrast).accent, 0xFFFFFF00u);
    EXPECT_EQ(highContrast->colors(ThemeVariant::light).accent, 0xFF0000FFu);
}

TEST(ThemeFamilies, LookupByIdIsExact)
{
    // These compare addresses, so a lookup that returned an equal copy would fail.
    EXPECT_EQ(themeById(u"nord"), &themeFamilies().back());
    EXPECT_EQ(themeById(u"hacker-terminal"), &themeFamilies().front());
    // Wrong case, empty text, blanks at either end and a mere prefix must all miss.
    for (const char16_t* id : {u"Nord", u"", u" nord", u"nord ", u"solar"})
        EXPECT_EQ(themeById(id), nullptr) << QString::fromUtf16(id).toStdString();
    EXPECT_EQ(fallbackThemeFamily().id, "solarpunk");
}

TEST(ThemeFamilies, VariantDiagnosticText)
{
    EXPECT_EQ(toString(ThemeVariant::dark), "ThemeVariant.dark");
    EXPECT_EQ(toString(ThemeVariant::light), "ThemeVariant.light");
    EXPECT_EQ(toString(ThemeVariant::highContrast), "ThemeVariant.highContrast");
}

TEST(TallowThemeExtension, LerpAtTheEndsAndMidpointChannelByChannel)
{
    const TallowThemeExtension a = TallowThemeExtension::fromColors(themeById(u"solarpunk")->dark);
    const TallowThemeExtension b = TallowThemeExtension::fromColors(themeById(u"nord")->light);
    EXPECT_EQ(a.lerp(b, 0.0), a);
    EXPECT_EQ(a.lerp(b, 1.0), b);
    // A null target gives back the start value even at 0.5, not a half-blended one.
    EXPECT_EQ(a.lerp(nullptr, 0.5), a);

    const TallowThemeExtension mid = a.lerp(b, 0.5);
    const auto from = a.roles();
    const auto to = b.roles();
    const auto got = mid.roles();
    for (std::size_t role = 0; role < TallowThemeExtension::kRoleCount; ++role) {
        for (int shift : {24, 16, 8, 0}) {
            const int x = static_cast<int>((from[role] >> shift) & 0xFF);
            const int y = static_cast<int>((to[role] >> shift) & 0xFF);
            const int channel = static_cast<int>((got[role] >> shift) & 0xFF);
            // Doubling avoids fractions and lets an odd sum round either way: for 15 and 20 the
            // sum is 35, so 17 gives -1 and 18 gives 1, and both pass.
            EXPECT_LE(std::abs(2 * channel - (x + y)), 1) << "role " << role << " shift " << shift;
        }
    }
}

TEST(TallowThemeExtension, LerpKeepsChannelsApartAndRoundsToNearest)
{
    struct Case {
        Argb from;
        Argb to;
        double t;
        Argb expected;
    };
    // At 0.5 a channel between 0 and 255 lands on 127.5 and becomes 128 (0x80) whether it rises or
    // falls. At 1.5 an unclamped channel would reach 382.5 and spill into its neighbour. Equal
    // ends must stay put at an uneven t such as 0.37.
    const Case cases[] = {
        {0xFF000000, 0xFFFFFFFF, 0.5, 0xFF808080},  // 127.5 rounds up
        {0x00FF0080, 0xFF00FF80, 0.5, 0x80808080},  // channels move in opposite directions
        {0xFF102030, 0xFF122232, 0.5, 0xFF112131},  // even differences: exact midpoints
        {0xFF00FF00, 0xFFFF00FF, 1.5, 0xFFFF00FF},  // past the end: clamped, no carry into the next channel
        {0xFF00FF00, 0xFFFF00FF, -0.5, 0xFF00FF00}, // before the start: clamped, no borrow
        {0xFF0A0B0C, 0xFF0A0B0C, 0.37, 0xFF0A0B0C},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lerpArgb(c.from, c.to, c.t), c.expected) << std::hex << c.from << " -> " << c.to << " at " << c.t;
}
