/*
 * Turns an icon name into a character of the icon font and paints it. A name passes through
 * resolvedName() and codepoint() to glyph(); pixmap() paints the result once, while icon() gives
 * it to an engine that paints it again at the size asked for. Both paint through drawGlyph(). An
 * unknown name becomes an empty string in glyph(), from which pixmap() and icon() make their null
 * results.
 */
#include "ui/widgets/icons.h"

#include <QIconEngine>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "core/theme/app_theme.h"
#include "ui/widgets/material_icon_codepoints.h"

namespace brightwick::icons {

namespace {

constexpr qreal kDisabledOpacity = 0.38;

// The shorter side sets the font size: a 24 by 16 rectangle gets a 16 pixel glyph in its centre.
// The painter may be a caller's own, so its font, pen and hints are restored.
void drawGlyph(QPainter& painter, const QRect& rect, const QString& text, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(std::max(1, std::min(rect.width(), rect.height()))));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

// Holds the character and color, not pixels. The color is fixed at creation, so a theme change
// calls for a new icon.
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(QString text, QColor color) : m_text(std::move(text)), m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color;
        // Scales the color's own alpha: 1.0 becomes 0.38 and 0.5 becomes 0.19. Other modes draw
        // the color as it is.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * kDisabledOpacity);
        drawGlyph(*painter, rect, m_text, color);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap result(size);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(m_text, m_color); }
    QString key() const override { return QStringLiteral("brightwick-material-glyph"); }

private:
    QString m_text;
    QColor m_color;
};

} // namespace

std::optional<char32_t> codepoint(QStringView name)
{
    const QByteArray key = name.toUtf8();
    const auto* begin = std::begin(detail::kMaterialIconCodepoints);
    const auto* end = std::end(detail::kMaterialIconCodepoints);
    // Binary search, so the table must stay sorted by name in strcmp() order. It finds the first
    // entry not less than the key, which for a missing name is a neighbour or the end; hence the
    // check for equality below.
    const auto* found =
        std::lower_bound(begin, end, key, [](const detail::MaterialIconCodepoint& entry, const QByteArray& wanted) {
            return std::strcmp(entry.name, wanted.constData()) < 0;
        });
    if (found == end || key != found->name)
        return std::nullopt;
    return found->codepoint;
}

bool exists(QStringView name)
{
    return codepoint(name).has_value();
}

QString resolvedName(QStringView name, IconStyle style)
{
    if (style == IconStyle::outlined) {
        const QString outline = name.toString() + QStringLiteral("_outline");
        if (exists(outline))
            return outline;
    }
    return name.toString();
}

QString glyph(QStringView name, IconStyle style)
{
    const auto point = codepoint(resolvedName(name, style));
    if (!point)
        return {};
    const char32_t ucs4[] = {*point};
    // The array has no terminator, so the length is given. A code point above 0xFFFF becomes two
    // QChars.
    return QString::fromUcs4(ucs4, 1);
}

QFont font(int pixelSize)
{
    loadBundledFonts();
    QFont result(QString::fromLatin1(kFontFamily));
    result.setPixelSize(std::max(1, pixelSize));
    // Keeps Qt from taking a missing glyph out of another font.
    result.setStyleStrategy(QFont::NoFontMerging);
    return result;
}

QPixmap pixmap(QStringView name, const QColor& color, int pixelSize, qreal devicePixelRatio, IconStyle style)
{
    const QString text = glyph(name, style);
    if (text.isEmpty() || pixelSize <= 0)
        return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // 20 logical pixels at a ratio of 1.25 give 25 device pixels.
    const int device = std::max(1, qRound(pixelSize * ratio));
    QPixmap result(device, device);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        drawGlyph(painter, QRect(0, 0, device, device), text, color);
    }
    // Set after painting, so that the painter above works in device pixels.
    result.setDevicePixelRatio(ratio);
    return result;
}

QIcon icon(QStringView name, const QColor& color, IconStyle style)
{
    const QString text = glyph(name, style);
    if (text.isEmpty())
        return {};
    return QIcon(new GlyphIconEngine(text, color));
}

} // namespace brightwick::icons
