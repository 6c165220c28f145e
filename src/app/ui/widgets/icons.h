#pragma once
// Icons from the bundled Material Icons font, by ligature name ("settings", "receipt_long"). The one
// way screens get icons: as a QIcon for buttons and navigation, as a pixmap, or as a font and glyph
// text for painting in delegates.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringView>

#include <optional>

namespace brightwick::icons {

inline constexpr char kFontFamily[] = "Material Icons";

// The font has one (filled) glyph set. `outlined` uses the name's "_outline" glyph where the font has
// one ("people" -> "people_outline") and the filled glyph otherwise.
enum class IconStyle { filled, outlined };

// The code point of a ligature name; nullopt for a name the font does not have.
std::optional<char32_t> codepoint(QStringView name);
bool exists(QStringView name);

// The ligature name actually drawn for a name and style.
QString resolvedName(QStringView name, IconStyle style);

// The character to draw with `font()`; empty for an unknown name.
QString glyph(QStringView name, IconStyle style = IconStyle::filled);

// The icon font at a size in pixels (the bundled fonts are loaded on first use).
QFont font(int pixelSize);

// The glyph drawn in `color`, centred on a transparent square of `pixelSize` logical pixels. An unknown
// name gives a null pixmap.
QPixmap pixmap(QStringView name, const QColor& color, int pixelSize, qreal devicePixelRatio = 1.0,
               IconStyle style = IconStyle::filled);

// An icon that draws the glyph sharply at any size; disabled states are drawn at reduced opacity. An
// unknown name gives a null icon.
QIcon icon(QStringView name, const QColor& color, IconStyle style = IconStyle::filled);

} // namespace brightwick::icons
