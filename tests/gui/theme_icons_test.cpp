/*
 * Checks the path from an icon name to a drawn icon: name to code point, code point to glyph
 * string, and glyph to a pixmap or QIcon in a given colour. Unknown names give empty or null
 * results at each of these steps.
 */
#include <QFontInfo>
#include <QImage>
#include <gtest/gtest.h>

#include "ui/widgets/icons.h"

using namespace brightwick;

TEST(Icons, NamesTheShellNeedsExistAndLookupIsExact)
{
    for (const char* name : {"dashboard", "book_online", "people", "work", "calendar_month", "cleaning_services",
                             "maps_home_work", "receipt_long", "settings"})
        EXPECT_TRUE(icons::exists(QString::fromLatin1(name))) << name;
    EXPECT_EQ(icons::codepoint(u"settings"), char32_t{0xe8b8});
    EXPECT_EQ(icons::codepoint(u"10k"), char32_t{0xe951});          // first in the table
    EXPECT_EQ(icons::codepoint(u"zoom_out_map"), char32_t{0xe56b}); // last in the table
    // Near misses: empty, wrong case, a prefix, a trailing space, and a name sorting after the
    // last entry.
    for (const char16_t* missing : {u"", u"Settings", u"setting", u"settings ", u"zzz"})
        EXPECT_FALSE(icons::codepoint(missing).has_value()) << QString::fromUtf16(missing).toStdString();
}

TEST(Icons, OutlinedUsesTheOutlineGlyphWhereTheFontHasOne)
{
    EXPECT_EQ(icons::resolvedName(u"people", icons::IconStyle::outlined), "people_outline");
    EXPECT_EQ(icons::resolvedName(u"work", icons::IconStyle::outlined), "work_outline");
    // No outline glyph here, so the plain name comes back.
    EXPECT_EQ(icons::resolvedName(u"dashboard", icons::IconStyle::outlined), "dashboard");
    EXPECT_EQ(icons::glyph(u"people", icons::IconStyle::outlined), QString(QChar(0xe7fc)));
    EXPECT_EQ(icons::glyph(u"people"), QString(QChar(0xe7fb)));
    EXPECT_TRUE(icons::glyph(u"no_such_icon").isEmpty());
}

TEST(Icons, DrawsTheGlyphInTheGivenColour)
{
    // QFontInfo reports the font really used, so a silent substitute would show here.
    EXPECT_EQ(QFontInfo(icons::font(24)).family(), icons::kFontFamily);

    // 24 units at a pixel ratio of 2 are 48 by 48 real pixels; the size checked below is the
    // logical one.
    const QPixmap pixmap = icons::pixmap(u"settings", QColor(0x37, 0xC9, 0x7A), 24, 2.0);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(24, 24));
    const QImage image = pixmap.toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Glyph edges are partly transparent and may round to other colours, so only solid
            // pixels are compared.
            if (pixel.alpha() == 255) {
                ++inked;
                EXPECT_EQ(pixel.rgb(), QColor(0x37, 0xC9, 0x7A).rgb());
            }
        }
    }
    EXPECT_GT(inked, 40); // a glyph, not an empty box or a missing-glyph outline

    const QIcon icon = icons::icon(u"receipt_long", Qt::black);
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(32).isNull());
    // The disabled state must look different from the normal one.
    EXPECT_NE(icon.pixmap(32).toImage(), icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage());

    EXPECT_TRUE(icons::icon(u"no_such_icon", Qt::black).isNull());
    EXPECT_TRUE(icons::pixmap(u"no_such_icon", Qt::black, 24).isNull());
}
