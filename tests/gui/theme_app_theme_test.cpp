/*
 * Checks how a family and variant, or a whole ThemeState, become a TallowTheme with colours,
 * palette and fonts, and how applyTallowTheme() installs it for the application. Some tests read
 * the built value alone; others install it and look at QApplication or at the pixels of a grabbed
 * button. Tests on resolved fonts load the bundled fonts first, since Qt can match only families
 * it knows. An installed theme stays in place after its test, so a test that depends on the
 * installed theme applies its own.
 */
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"
#include "core/theme/theme_provider.h"
#include "ui/widgets/tallow_style.h"

using namespace brightwick;

namespace {

// An unknown id fails the test but still returns a valid reference, so the caller can go on.
// EXPECT is used because ASSERT needs a function that returns void.
const ThemeFamily& family(const char16_t* id)
{
    const ThemeFamily* found = themeById(id);
    EXPECT_NE(found, nullptr);
    return found != nullptr ? *found : fallbackThemeFamily();
}

// Compares channel by channel and ignores alpha. With the default tolerance, a red of 55 accepts
// 47 to 63.
bool near(QRgb pixel, QColor colour, int tolerance = 8)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Renders a default (filled) push button under the theme and reports its fill and whether its label
// has pixels close to `label`.
struct ButtonRender {
    QRgb fill;
    int labelPixels;
};

ButtonRender renderButton(const TallowTheme& theme, QColor label)
{
    // Installed before the button exists, so the button is styled and painted with this theme from
    // the start.
    applyTallowTheme(theme);
    QPushButton button(QStringLiteral("MMMMMM"));
    button.resize(160, 48);
    // The button is never shown, so its style setup is asked for here.
    button.ensurePolished();
    const QImage image = button.grab().toImage();
    // Inside the rounded outline only: the corners show what lies behind the button.
    int labelPixels = 0;
    // At one device pixel per unit this covers x 8 to 151 and y 8 to 39. The wider tolerance of 24
    // also takes in slightly blended glyph edges.
    for (int y = 8; y < image.height() - 8; ++y)
        for (int x = 8; x < image.width() - 8; ++x)
            labelPixels += near(image.pixel(x, y), label, 24) ? 1 : 0;
    // Halfway down the left side the rounded corners do not reach, so this pixel shows the fill.
    return {image.pixel(6, image.height() / 2), labelPixels};
}

} // namespace

TEST(BuildTallowTheme, DarknessAccentAndFilledButtonText)
{
    struct Case {
        const char16_t* id;
        ThemeVariant variant;
        bool dark;
        Argb background;
        Argb accent;
    };
    // The literal colours pin the family tables themselves; comparing with fromColors() alone
    // would still pass if a table changed.
    const Case cases[] = {
        {u"high-contrast", ThemeVariant::highContrast, true, 0xFF000000, 0xFFFFFF00},
        {u"macos-aqua", ThemeVariant::light, false, 0xFFF5F5F7, 0xFF0A84FF},
        {u"solarpunk", ThemeVariant::dark, true, 0xFF0F2E1D, 0xFF37C97A},
        {u"nord", ThemeVariant::highContrast, true, 0xFF000000, 0xFF81A1C1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.id).toStdString() + " " + toString(c.variant).toStdString());
        const TallowTheme theme = buildTallowTheme(family(c.id), c.variant, false);
        EXPECT_EQ(theme.dark, c.dark);
        EXPECT_EQ(theme.colors, TallowThemeExtension::fromColors(family(c.id).colors(c.variant)));
        EXPECT_EQ(theme.colors.background, c.background);
        EXPECT_EQ(theme.colors.accent, c.accent);
        // The text colour follows the accent, not the variant: yellow gets black even though the
        // theme is dark.
        EXPECT_EQ(theme.onPrimary(), QColor::fromRgba(blackOrWhiteOn(c.accent)));

        const QPalette palette = theme.palette();
        EXPECT_EQ(palette.color(QPalette::Window).rgba(), c.background);
        EXPECT_EQ(palette.color(QPalette::Highlight).rgba(), c.accent);
        EXPECT_EQ(palette.color(QPalette::HighlightedText), theme.onPrimary());
        EXPECT_EQ(palette.color(QPalette::Base).rgba(), theme.colors.surface);
        EXPECT_EQ(palette.color(QPalette::PlaceholderText).rgba(), theme.colors.textMuted);
    }
}

TEST(BuildTallowTheme, FilledButtonsPaintAccentWithTheMoreReadableOfBlackAndWhite)
{
    // The label is black or white, whichever stands out more from `accent`: white on Luna's dark blue
    // (5.3:1), black on Aqua's bright blue (5.8:1 against 3.7:1 for white) and on high-contrast yellow.
    const struct {
        const char16_t* id;
        ThemeVariant variant;
        QColor label;
    } cases[] = {{u"windows-xp-luna", ThemeVariant::light, Qt::white},
                 {u"macos-aqua", ThemeVariant::light, Qt::black},
                 {u"high-contrast", ThemeVariant::highContrast, Qt::black}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.id).toStdString());
        const TallowTheme theme = buildTallowTheme(family(c.id), c.variant, false);
        const ButtonRender render = renderButton(theme, c.label);
        // The fill is a flat colour, so the narrow default tolerance is enough.
        EXPECT_TRUE(near(render.fill, theme.color(theme.colors.accent))) << std::hex << render.fill;
        // A threshold, not an exact count: the number of inked pixels depends on the font in use.
        EXPECT_GT(render.labelPixels, 20);
        // Rendered again to count the opposite colour, which must not appear. The fill cannot be
        // mistaken for either: the green of 0xFF0A84FF is 132, far more than 24 from both 0 and
        // 255.
        EXPECT_EQ(renderButton(theme, c.label == Qt::white ? Qt::black : Qt::white).labelPixels, 0);
    }
}

TEST(BuildTallowTheme, DyslexiaFontWinsInEveryFamilyAndVariant)
{
    ASSERT_TRUE(loadBundledFonts());
    for (const ThemeFamily& f : themeFamilies()) {
        for (const ThemeVariant variant : {ThemeVariant::dark, ThemeVariant::light, ThemeVariant::highContrast}) {
            const TallowTheme theme = buildTallowTheme(f, variant, true);
            ASSERT_FALSE(theme.font.families().isEmpty());
            // Checks the first family asked for; the QFontInfo check below covers the font Qt
            // really picks.
            EXPECT_EQ(theme.font.families().first(), kDyslexiaFontFamily) << f.id.toStdString();
        }
    }
    // This family brings a font stack of its own, so here the dyslexia font has to win over it.
    const TallowTheme hacker = buildTallowTheme(family(u"hacker-terminal"), ThemeVariant::dark, true);
    EXPECT_EQ(QFontInfo(hacker.font).family(), kDyslexiaFontFamily);
}

TEST(BuildTallowTheme, FontStackResolvesToTheBundledMonospaceFont)
{
    ASSERT_TRUE(loadBundledFonts());
    const TallowTheme hacker = buildTallowTheme(family(u"hacker-terminal"), ThemeVariant::light, false);
    EXPECT_EQ(hacker.fontStack, family(u"hacker-terminal").light.fontFamily);
    EXPECT_EQ(hacker.font.families().first(), "JetBrains Mono");
    EXPECT_EQ(QFontInfo(hacker.font).family(), "JetBrains Mono");

    // With the monospace theme installed, a family without a stack still gets the platform's default font.
    applyTallowTheme(hacker);
    // Built after the install on purpose: QApplication::font() is now the monospace font, and a
    // default taken from there would carry it into this theme.
    const TallowTheme breeze = buildTallowTheme(family(u"kde-breeze"), ThemeVariant::dark, false);
    EXPECT_FALSE(breeze.fontStack.has_value());
    EXPECT_FALSE(breeze.font.families().contains("JetBrains Mono"));
    EXPECT_NE(QFontInfo(breeze.font).family(), "JetBrains Mono");
}

TEST(BuildTallowTheme, TextScaleAppliesToEveryTextStyle)
{
    // Only the scale is set; family and variant keep their defaults.
    const ThemeState state = ThemeState{}.copyWith({.uiScale = 1.5});
    const TallowTheme theme = buildTallowTheme(state);
    EXPECT_EQ(theme.uiScale, 1.5);
    // 14 px times 1.5 is 21, and the large title's 22 px becomes 33.
    EXPECT_EQ(theme.font.pixelSize(), 21);
    EXPECT_EQ(theme.textFont(TextStyle::titleLarge).pixelSize(), 33);
    EXPECT_EQ(theme.textFont(TextStyle::titleLarge).weight(), QFont::Bold);
    EXPECT_EQ(theme.textFont(TextStyle::titleMedium).weight(), QFont::DemiBold);
    EXPECT_EQ(theme.textColor(TextStyle::bodyMedium).rgba(), theme.colors.text);
    EXPECT_EQ(theme.textColor(TextStyle::bodySmall).rgba(), theme.colors.textMuted);

    // A scale that is no positive number leaves text at its normal size instead of breaking the fonts.
    for (const double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
        // NaN needs its own case, because every ordered comparison with it is false and a plain
        // "zero or less" test would let it through.
        const TallowTheme fallback = buildTallowTheme(ThemeState{}.copyWith({.uiScale = bad}));
        EXPECT_EQ(fallback.uiScale, 1.0);
        EXPECT_EQ(fallback.font.pixelSize(), 14);
    }
}

TEST(BuildTallowTheme, StateWithUnknownFamilyBuildsTheFallbackFamily)
{
    // The known id is "nord": lookup is case-sensitive, so the capital makes this one unknown.
    const TallowTheme theme = buildTallowTheme(ThemeState{}.copyWith({.familyId = "Nord"}));
    EXPECT_EQ(theme.colors, TallowThemeExtension::fromColors(fallbackThemeFamily().dark));
}

TEST(ApplyTallowTheme, InstallsPaletteStyleSheetAndCurrentColours)
{
    const TallowTheme theme = buildTallowTheme(family(u"dracula"), ThemeVariant::light, false, 1.25);
    applyTallowTheme(theme);
    EXPECT_EQ(currentTallowColors(), theme.colors);
    EXPECT_EQ(currentUiScale(), 1.25);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), theme.colors.background);
    // No style sheet: the application style paints from the colours, so a theme change is a palette.
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_NE(qobject_cast<TallowStyle*>(QApplication::style()), nullptr);
    // 14 times 1.25 is 17.5, not a whole pixel size, so the check compares with the built font and
    // not with a number.
    EXPECT_EQ(QApplication::font().pixelSize(), theme.font.pixelSize());
}
