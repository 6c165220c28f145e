// Contrast of every foreground and background pair the UI kit paints, in all 39 colour sets: none below
// 3:1, and the full list of pairs below 4.5:1 kept in docs/CONTRAST.md (this test fails when that file
// is out of date; BRIGHTWICK_WRITE_CONTRAST=1 rewrites it). Plus the pixels of the button that was a
// blank box: a disabled "Schedule" in a high-contrast variant.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"
#include "core/theme/theme_families.h"

namespace brightwick {
namespace {

QString hex(Argb color)
{
    return QStringLiteral("#%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

QString ratio(double value)
{
    return QString::number(std::floor(value * 100) / 100, 'f', 2) + QStringLiteral(":1");
}

QString variantName(ThemeVariant variant)
{
    switch (variant) {
    case ThemeVariant::dark:
        return QStringLiteral("dark");
    case ThemeVariant::light:
        return QStringLiteral("light");
    case ThemeVariant::highContrast:
        return QStringLiteral("highContrast");
    }
    return {};
}

QString kind(const ColorPair& pair)
{
    return pair.decorative ? QStringLiteral("faint on purpose, not checked")
           : pair.text     ? QStringLiteral("text")
                           : QStringLiteral("non-text");
}

QString docsPath()
{
    // This file lives in tests/gui; the document in docs/.
    return QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../../docs/CONTRAST.md"));
}

// The document: the lowest ratio of each pair over all variants, then every pair below 4.5:1.
QString contrastDocument()
{
    struct Lowest {
        double value = 99;
        QString where;
        int below = 0;
        QString kind;
    };
    std::vector<QString> order;
    std::map<QString, Lowest> lowest;
    QString rows;
    QTextStream out(&rows);
    int belowCount = 0;
    for (const ThemeFamily& family : themeFamilies()) {
        for (const ThemeVariant variant : {ThemeVariant::dark, ThemeVariant::light, ThemeVariant::highContrast}) {
            const QString where = family.id + QLatin1Char(' ') + variantName(variant);
            for (const ColorPair& pair : kitColorPairs(family.colors(variant))) {
                const double value = contrastRatio(pair.foreground, pair.background);
                if (!lowest.contains(pair.name))
                    order.push_back(pair.name);
                Lowest& low = lowest[pair.name];
                low.kind = kind(pair);
                if (value < low.value) {
                    low.value = value;
                    low.where = where;
                }
                if (value < kTextContrast) {
                    ++low.below;
                    ++belowCount;
                    out << "| " << where << " | " << pair.name << " | " << hex(pair.foreground) << " on "
                        << hex(pair.background) << " | " << ratio(value) << " | " << kind(pair) << " |\n";
                }
            }
        }
    }

    QString doc;
    QTextStream text(&doc);
    text << "# Contrast of the UI kit's colours\n\n"
            "Every foreground the kit paints on its background, in all 39 colour sets (13 families, dark, light "
            "and high contrast), as WCAG 2 measures contrast. The colours come from `core/theme/kit_colors.cpp`, "
            "which the widgets, delegates and the application style paint with; this file is written from the "
            "same functions by `tests/gui/theme_contrast_test.cpp`, which fails when a pair falls below 3:1 or "
            "when this file is out of date. To write it again:\n\n"
            "```sh\n"
            "BRIGHTWICK_WRITE_CONTRAST=1 QT_QPA_PLATFORM=offscreen build/test/tests/gui_tests "
            "--gtest_filter='Contrast.*'\n"
            "```\n\n"
            "The rule: a role the design names for a foreground is kept when it reaches 3:1 against what lies "
            "behind it; below 3:1 it is mixed towards `text`, in tenths, until it reaches 4.5:1 for text and "
            "3:1 for icons, rings and outlines. Where the design leaves the foreground open (the label on a filled "
            "button, on the floating add button, on a chosen day) the higher contrast of black and white is "
            "taken. Pairs that stay between 3:1 and 4.5:1 are the theme tables' own colours, kept as they are: "
            "they are listed below. Text marked \"text\" needs 4.5:1 for WCAG AA at body size and 3:1 when large "
            "(the status banner's 22 px bold text is large); non-text parts need 3:1.\n\n"
            "## Lowest ratio of each pair over the 39 colour sets\n\n"
            "| Pair | Kind | Lowest | In | Colour sets below 4.5:1 |\n"
            "|---|---|---|---|---|\n";
    for (const QString& name : order) {
        const Lowest& low = lowest[name];
        text << "| " << name << " | " << low.kind << " | " << ratio(low.value) << " | " << low.where << " | "
             << low.below << " |\n";
    }
    text << "\n## Every pair below 4.5:1 (" << belowCount << ")\n\n"
         << "| Colour set | Pair | Colours | Ratio | Kind |\n"
         << "|---|---|---|---|---|\n"
         << rows;
    return doc;
}

TEST(Contrast, RatiosAsWcagMeasuresThem)
{
    EXPECT_NEAR(contrastRatio(kBlack, kWhite), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0xFF767676, kWhite), 4.54, 0.01);
    EXPECT_NEAR(contrastRatio(0xFF123456, 0xFF123456), 1.0, 1e-9);
    EXPECT_EQ(contrastRatio(0xFF00FF66, 0xFF0B0F0B), contrastRatio(0xFF0B0F0B, 0xFF00FF66));
    EXPECT_EQ(over(withOpacity(kWhite, 0.5), kBlack), 0xFF808080u);
    EXPECT_EQ(blackOrWhiteOn(0xFFFFFF00), kBlack);
    EXPECT_EQ(blackOrWhiteOn(0xFF3A6EA5), kWhite);
}

TEST(Contrast, EveryPairTheKitPaintsReachesThreeToOneInEveryVariant)
{
    for (const ThemeFamily& family : themeFamilies()) {
        for (const ThemeVariant variant : {ThemeVariant::dark, ThemeVariant::light, ThemeVariant::highContrast}) {
            for (const ColorPair& pair : kitColorPairs(family.colors(variant))) {
                if (pair.decorative)
                    continue;
                EXPECT_GE(contrastRatio(pair.foreground, pair.background), pair.minimum)
                    << family.id.toStdString() << " " << variantName(variant).toStdString() << ": "
                    << pair.name.toStdString() << " " << hex(pair.foreground).toStdString() << " on "
                    << hex(pair.background).toStdString();
            }
        }
    }

    const QString doc = contrastDocument();
    QFile file(docsPath());
    if (qEnvironmentVariableIsSet("BRIGHTWICK_WRITE_CONTRAST")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << docsPath().toStdString();
        file.write(doc.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << docsPath().toStdString();
    EXPECT_TRUE(QString::fromUtf8(file.readAll()) == doc)
        << "docs/CONTRAST.md is out of date: run this test with BRIGHTWICK_WRITE_CONTRAST=1";
}

TEST(Contrast, TheDesignsColoursStayWhereTheyReadAndGiveWayWhereTheyDoNot)
{
    const TallowColors& nordLight = themeById(u"nord")->light;
    const TallowColors& nordDark = themeById(u"nord")->dark;
    // nord light's success is 1.8:1 on its own tint: the banner's "Completed" is mixed towards text.
    const TintColors completed = statusBannerColors(nordLight, ColorRole::success);
    EXPECT_LT(contrastRatio(nordLight.success, completed.fill), 3.0);
    EXPECT_NE(completed.label, nordLight.success);
    EXPECT_GE(contrastRatio(completed.label, completed.fill), kTextContrast);
    // nord dark's accent reads on its tint: kept as the design has it.
    EXPECT_EQ(statusBannerColors(nordDark, ColorRole::accent).label, nordDark.accent);
    // White on frutiger-aero light's accent is 2.0:1; the label is black there.
    EXPECT_EQ(onAccent(themeById(u"frutiger-aero")->light), kBlack);
    // The focus ring stays `accent` where it reads, and is darkened from it where it does not.
    EXPECT_EQ(focusRing(nordDark), nordDark.accent);
    const TallowColors& aeroLight = themeById(u"frutiger-aero")->light;
    EXPECT_NE(focusRing(aeroLight), aeroLight.accent);
    EXPECT_GE(contrastRatio(focusRing(aeroLight), aeroLight.surface), kNonTextContrast);
}

TEST(Contrast, ADisabledFilledButtonKeepsALegibleLabelInHighContrast)
{
    // The "Schedule" button before a client is chosen was `textMuted` on `border`, the same colour in
    // every high-contrast set. Now its label reads at 3:1 or better on its fill, pixel for pixel.
    for (const ThemeFamily& family : themeFamilies()) {
        SCOPED_TRACE(family.id.toStdString());
        const TallowTheme theme = buildTallowTheme(family, ThemeVariant::highContrast, false);
        applyTallowTheme(theme);
        QWidget dialogBackground; // a disabled button sits on a dialog's `surface`
        dialogBackground.resize(200, 80);
        auto* button = new QPushButton(QStringLiteral("Schedule"), &dialogBackground);
        button->setEnabled(false);
        button->setGeometry(20, 16, 160, 48);
        const QImage image = button->grab().toImage();
        const QRgb fill = image.pixel(8, 8);
        const Argb expectedFill = disabledFill(theme.colors, theme.colors.background);
        int labelPixels = 0;
        for (int y = 8; y < image.height() - 8; ++y)
            for (int x = 8; x < image.width() - 8; ++x)
                if (contrastRatio(image.pixel(x, y), fill) >= kNonTextContrast)
                    ++labelPixels;
        EXPECT_GT(labelPixels, 40);
        EXPECT_GE(contrastRatio(disabledLabel(theme.colors), expectedFill), kNonTextContrast);
    }
    applyTallowTheme(buildTallowTheme(fallbackThemeFamily(), ThemeVariant::dark, false));
}

} // namespace
} // namespace brightwick
