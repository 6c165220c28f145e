/*
 * Builds a TallowTheme from one colour set and installs it on the running QApplication. Building
 * resolves the font stack, cleans the scale and sizes the font; the palette is worked out from the
 * colours on demand. Installing writes colours and scale into dynamic properties of the
 * application object, then sets font or palette, then calls announceThemeChange(). The
 * current...() readers take their values from those properties, so a property has to be written
 * before the event that makes widgets read it. Without a QApplication the apply functions do
 * nothing.
 */
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QStringList>
#include <QToolTip>
#include <QVariant>

#include <cmath>

#include "core/theme/kit_colors.h"
#include "core/theme/theme_provider.h"
#include "ui/widgets/tallow_style.h"

namespace brightwick {

namespace {

// Keys of the dynamic properties that hold the installed colours and scale. The apply functions
// write them and currentTallowColors() and currentUiScale() read them back, so both sides must use
// the same key.
constexpr char kColorsProperty[] = "brightwickTallowColors";
constexpr char kScaleProperty[] = "brightwickUiScale";
constexpr double kBodySize = 14.0;

// Delivers Qt's posted palette and font changes now and sends QEvent::ThemeChange to every widget.
void announceThemeChange()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationFontChange);
    const QWidgetList widgets = QApplication::allWidgets();
    // Guarded pointers, because a widget's changeEvent may delete other widgets while the loop
    // runs; a deleted one turns null here and is skipped, where a raw pointer would dangle.
    const QList<QPointer<QWidget>> alive(widgets.cbegin(), widgets.cend());
    QEvent event(QEvent::ThemeChange);
    for (const QPointer<QWidget>& widget : alive)
        if (widget)
            QCoreApplication::sendEvent(widget, &event);
}

// NaN, infinity, zero and negative scales all become 1.0, so the sizes computed from the result
// stay usable.
double effectiveScale(double uiScale)
{
    return std::isfinite(uiScale) && uiScale > 0.0 ? uiScale : 1.0;
}

// "'JetBrains Mono','IBM Plex Mono',ui-monospace,monospace" -> the names without quotes, in order.
QStringList splitFontStack(const QString& stack)
{
    // The split comes before the quotes are looked at, so a comma separates names even between
    // quotes.
    QStringList families;
    for (const QString& part : stack.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString name = part.trimmed();
        // Quotes go only when the same character stands at both ends. The length check keeps a
        // lone quote from counting as its own partner.
        if (name.size() >= 2 && (name.front() == QLatin1Char('\'') || name.front() == QLatin1Char('"')) &&
            name.back() == name.front())
            name = name.mid(1, name.size() - 2).trimmed();
        // A quoted empty name such as '' is empty only after stripping, so SkipEmptyParts above
        // cannot catch it.
        if (!name.isEmpty())
            families.append(name);
    }
    return families;
}

// Starts from the system font and replaces only its families, so an absent or empty stack leaves
// the system font. The dyslexia font wins over the stack, which is then not read at all.
QFont resolveFont(const std::optional<QString>& stack, bool dyslexiaFont)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (dyslexiaFont) {
        font.setFamilies({QString::fromLatin1(kDyslexiaFontFamily)});
    } else if (stack) {
        const QStringList families = splitFontStack(*stack);
        if (!families.isEmpty())
            font.setFamilies(families);
        // These are CSS generic names and need not exist as installed families. The style hint
        // lets Qt pick a fixed-pitch font when none of the listed families is found.
        if (families.contains(QLatin1String("monospace")) || families.contains(QLatin1String("ui-monospace")))
            font.setStyleHint(QFont::Monospace);
    }
    return font;
}

// One row of the text style table: `size` is in logical pixels before scaling, and `muted` selects
// `textMuted` instead of `text` in textColor().
struct TextStyleSpec {
    double size;
    QFont::Weight weight;
    bool muted;
};

TextStyleSpec textStyleSpec(TextStyle style)
{
    switch (style) {
    case TextStyle::titleLarge:
        return {22, QFont::Bold, false};
    case TextStyle::titleMedium:
        return {16, QFont::DemiBold, false};
    case TextStyle::titleSmall:
        return {14, QFont::Medium, false};
    case TextStyle::bodyLarge:
        return {16, QFont::Normal, false};
    case TextStyle::bodyMedium:
        return {14, QFont::Normal, false};
    case TextStyle::bodySmall:
        return {12, QFont::Normal, true};
    case TextStyle::labelLarge:
        return {14, QFont::Medium, false};
    case TextStyle::labelMedium:
        return {12, QFont::Medium, true};
    case TextStyle::labelSmall:
        return {11, QFont::Medium, true};
    }
    // Reached only by a value outside the enum; it gets the same style as bodyMedium.
    return {kBodySize, QFont::Normal, false};
}

} // namespace

double textStyleSize(TextStyle style)
{
    return textStyleSpec(style).size;
}

QFont::Weight textStyleWeight(TextStyle style)
{
    return textStyleSpec(style).weight;
}

QColor TallowTheme::onPrimary() const
{
    return QColor::fromRgba(onAccent(colors));
}

QPalette TallowTheme::palette() const
{
    return tallowPalette(colors, dark);
}

// Rounds to the nearest pixel, halves upwards: 14 at scale 1.25 is 17.5 and gives 18. The lower
// bound matters for tiny scales, where 11 at 0.01 would round to 0, which QFont does not accept as
// a pixel size.
int TallowTheme::scaled(double logicalPixels) const
{
    return std::max(1, static_cast<int>(std::lround(logicalPixels * uiScale)));
}

// Copies `font` for its families and style hint, but takes the size from the table. `font` is
// already scaled, so deriving a size from it would apply the scale twice.
QFont TallowTheme::textFont(TextStyle style) const
{
    const TextStyleSpec spec = textStyleSpec(style);
    QFont result = font;
    result.setPixelSize(scaled(spec.size));
    result.setWeight(spec.weight);
    return result;
}

QColor TallowTheme::textColor(TextStyle style) const
{
    return color(textStyleSpec(style).muted ? colors.textMuted : colors.text);
}

TallowTheme buildTallowTheme(const ThemeFamily& family, ThemeVariant variant, bool dyslexiaFont, double uiScale)
{
    const TallowColors& set = family.colors(variant);
    TallowTheme theme;
    theme.dark = variant != ThemeVariant::light;
    theme.colors = TallowThemeExtension::fromColors(set);
    theme.fontStack = set.fontFamily;
    // Must be set before the scaled() call below, which reads it.
    theme.uiScale = effectiveScale(uiScale);
    theme.font = resolveFont(set.fontFamily, dyslexiaFont);
    theme.font.setPixelSize(theme.scaled(kBodySize));
    return theme;
}

TallowTheme buildTallowTheme(const ThemeState& state)
{
    return buildTallowTheme(state.family(), state.variant, state.dyslexiaFont, state.uiScale);
}

QPalette tallowPalette(const TallowThemeExtension& colors, bool dark)
{
    const QColor background = QColor::fromRgba(colors.background);
    const QColor text = QColor::fromRgba(colors.text);
    const QColor surface = QColor::fromRgba(colors.surface);
    const QColor muted = QColor::fromRgba(colors.textMuted);
    const QColor accent = QColor::fromRgba(colors.accent);
    const QColor border = QColor::fromRgba(colors.border);
    const QColor onPrimary = QColor::fromRgba(onAccent(colors));

    QPalette palette;
    // Fills the three groups alike; the disabled text roles are replaced after the loop.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, surface);
        palette.setColor(group, QPalette::AlternateBase, background);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::PlaceholderText, muted);
        palette.setColor(group, QPalette::Button, surface);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, onPrimary);
        palette.setColor(group, QPalette::ToolTipBase, surface);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::Highlight, accent);
        palette.setColor(group, QPalette::HighlightedText, onPrimary);
        palette.setColor(group, QPalette::Link, accent);
        palette.setColor(group, QPalette::LinkVisited, accent);
        // The bevel roles derive from `border`: a dark theme gets a lighter and a darker edge from
        // it, while a light theme uses `surface` as the light edge and darkens the border less.
        palette.setColor(group, QPalette::Light, dark ? border.lighter(130) : surface);
        palette.setColor(group, QPalette::Midlight, border);
        palette.setColor(group, QPalette::Mid, border);
        palette.setColor(group, QPalette::Dark, dark ? border.darker(130) : border.darker(115));
        palette.setColor(group, QPalette::Shadow, QColor(Qt::black));
    }
    // Disabled text stays readable: at least 3:1 against what it lies on in every colour set.
    const QColor disabled = QColor::fromRgba(disabledLabel(colors));
    // Has to follow the loop, which writes the normal text colour to these same roles of the
    // Disabled group.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

bool loadBundledFonts()
{
    // A static initialiser runs once per process, so later calls return the first result and a
    // failed load is not tried again.
    static const bool loaded = [] {
        bool all = true;
        for (const char* file : {"AtkinsonHyperlegible-Regular.ttf", "AtkinsonHyperlegible-Italic.ttf",
                                 "AtkinsonHyperlegible-Bold.ttf", "AtkinsonHyperlegible-BoldItalic.ttf",
                                 "JetBrainsMono-Regular.ttf", "JetBrainsMono-Bold.ttf", "MaterialIcons-Regular.ttf"}) {
            // addApplicationFont returns -1 on failure. The loop carries on, so one missing file
            // does not keep the others from being registered.
            if (QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + QLatin1String(file)) < 0)
                all = false;
        }
        return all;
    }();
    return loaded;
}

void applyTallowTheme(const TallowTheme& theme)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    // An installed TallowStyle is kept, so repeated theme changes do not build a new style.
    // QApplication takes ownership of the one passed here.
    if (qobject_cast<TallowStyle*>(QApplication::style()) == nullptr)
        QApplication::setStyle(new TallowStyle);
    // Each of these two calls ends in its own announcement, so a full install sends ThemeChange
    // twice. At the first one the colour property still holds the previous colours.
    applyTallowFont(theme);
    applyTallowColors(theme.colors, theme.dark, theme.uiScale);
}

void applyTallowFont(const TallowTheme& theme)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr)
        return;
    // The families must be registered before a font naming them is installed; after the first call
    // this costs nothing.
    loadBundledFonts();
    app->setProperty(kScaleProperty, effectiveScale(theme.uiScale));
    QFont tip = theme.font;
    // Tooltips use 12 logical pixels instead of the body size, for example 18 pixels at scale 1.5.
    tip.setPixelSize(theme.scaled(12));
    QToolTip::setFont(tip);
    QApplication::setFont(theme.font);
    announceThemeChange();
}

void applyTallowColors(const TallowThemeExtension& colors, bool dark, double uiScale)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr)
        return;
    // The colours go first, so widgets that read them on the palette change see the new ones.
    app->setProperty(kColorsProperty, QVariant::fromValue(colors));
    // Only the property changes here, not the fonts. Pass the scale the fonts were installed with,
    // or currentUiScale() will disagree with the font sizes on screen.
    app->setProperty(kScaleProperty, effectiveScale(uiScale));
    const QPalette palette = tallowPalette(colors, dark);
    QToolTip::setPalette(palette);
    QApplication::setPalette(palette);
    announceThemeChange();
}

TallowThemeExtension currentTallowColors()
{
    if (const QCoreApplication* app = QCoreApplication::instance()) {
        const QVariant value = app->property(kColorsProperty);
        // An unset property gives an invalid QVariant, which cannot convert, so control falls
        // through to the fallback colours.
        if (value.canConvert<TallowThemeExtension>())
            return value.value<TallowThemeExtension>();
    }
    return TallowThemeExtension::fromColors(fallbackThemeFamily().dark);
}

double currentUiScale()
{
    if (const QCoreApplication* app = QCoreApplication::instance()) {
        const QVariant value = app->property(kScaleProperty);
        if (value.isValid())
            return value.toDouble();
    }
    return 1.0;
}

} // namespace brightwick
