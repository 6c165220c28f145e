#include "core/theme/app_theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>
#include <QVariant>

#include <cmath>

#include "core/theme/theme_provider.h"

namespace brightwick {

namespace {

constexpr char kColorsProperty[] = "brightwickTallowColors";
constexpr char kScaleProperty[] = "brightwickUiScale";
constexpr double kBodySize = 14.0;

double effectiveScale(double uiScale)
{
    return std::isfinite(uiScale) && uiScale > 0.0 ? uiScale : 1.0;
}

QColor onPrimaryColor(bool dark)
{
    return dark ? QColor(Qt::black) : QColor(Qt::white);
}

// "#rrggbb" for an opaque colour, "rgba(r, g, b, a)" otherwise.
QString css(QColor color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QString css(Argb argb)
{
    return css(QColor::fromRgba(argb));
}

QString css(Argb argb, double opacity)
{
    QColor color = QColor::fromRgba(argb);
    color.setAlphaF(color.alphaF() * opacity);
    return css(color);
}

// "'JetBrains Mono','IBM Plex Mono',ui-monospace,monospace" -> the names without quotes, in order.
QStringList splitFontStack(const QString& stack)
{
    QStringList families;
    for (const QString& part : stack.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString name = part.trimmed();
        if (name.size() >= 2 && (name.front() == QLatin1Char('\'') || name.front() == QLatin1Char('"')) &&
            name.back() == name.front())
            name = name.mid(1, name.size() - 2).trimmed();
        if (!name.isEmpty())
            families.append(name);
    }
    return families;
}

QFont resolveFont(const std::optional<QString>& stack, bool dyslexiaFont)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (dyslexiaFont) {
        font.setFamilies({QString::fromLatin1(kDyslexiaFontFamily)});
    } else if (stack) {
        const QStringList families = splitFontStack(*stack);
        if (!families.isEmpty())
            font.setFamilies(families);
        if (families.contains(QLatin1String("monospace")) || families.contains(QLatin1String("ui-monospace")))
            font.setStyleHint(QFont::Monospace);
    }
    return font;
}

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
    return {kBodySize, QFont::Normal, false};
}

} // namespace

QColor TallowTheme::onPrimary() const
{
    return onPrimaryColor(dark);
}

QPalette TallowTheme::palette() const
{
    return tallowPalette(colors, dark);
}

QString TallowTheme::styleSheet() const
{
    return tallowStyleSheet(colors, dark, uiScale);
}

int TallowTheme::scaled(double logicalPixels) const
{
    return std::max(1, static_cast<int>(std::lround(logicalPixels * uiScale)));
}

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
    const QColor onPrimary = onPrimaryColor(dark);

    QPalette palette;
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
        palette.setColor(group, QPalette::Light, dark ? border.lighter(130) : surface);
        palette.setColor(group, QPalette::Midlight, border);
        palette.setColor(group, QPalette::Mid, border);
        palette.setColor(group, QPalette::Dark, dark ? border.darker(130) : border.darker(115));
        palette.setColor(group, QPalette::Shadow, QColor(Qt::black));
    }
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, muted);
    return palette;
}

QString tallowStyleSheet(const TallowThemeExtension& colors, bool dark, double uiScale)
{
    const QString background = css(colors.background);
    const QString text = css(colors.text);
    const QString surface = css(colors.surface);
    const QString muted = css(colors.textMuted);
    const QString accent = css(colors.accent);
    const QString border = css(colors.border);
    const QString danger = css(colors.danger);
    const QString onPrimary = css(onPrimaryColor(dark));
    const QString hoverAccent = css(lerpArgb(colors.accent, onPrimaryColor(dark).rgba(), 0.12));
    const QString pressedAccent = css(lerpArgb(colors.accent, onPrimaryColor(dark).rgba(), 0.24));
    const QString accentWash = css(colors.accent, 0.15);
    const QString thumb = css(colors.textMuted, 0.4);
    const QString track = css(colors.border, 0.2);
    const int tooltipSize = std::max(1, static_cast<int>(std::lround(12.0 * effectiveScale(uiScale))));

    QString sheet;
    sheet.reserve(4096);
    // Pages, app bars and dialogs.
    sheet += QStringLiteral("QMainWindow, QToolBar, QMenuBar { background-color: %1; color: %2; border: none; }\n")
                 .arg(background, text);
    sheet += QStringLiteral("QDialog { background-color: %1; color: %2; border: 1px solid %3; border-radius: 12px; }\n")
                 .arg(surface, text, border);
    sheet += QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3; }\n"
                            "QMenu::item:selected { background-color: %4; }\n")
                 .arg(surface, text, border, accentWash);
    // Cards and dividers.
    sheet += QStringLiteral("QFrame[%1=\"true\"] { background-color: %2; border: 1px solid %3; border-radius: 8px; }\n")
                 .arg(QLatin1String(kCardProperty), surface, border);
    sheet += QStringLiteral("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { background-color: %1; border: none; "
                            "min-width: 1px; min-height: 1px; max-height: 1px; }\n"
                            "QFrame[frameShape=\"5\"] { max-height: 16777215px; max-width: 1px; }\n")
                 .arg(border);
    // Buttons: filled by default, outlined and text by the kind property.
    sheet += QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %1; border-radius: 6px; "
                            "padding: 6px 16px; }\n"
                            "QPushButton:hover { background-color: %3; border-color: %3; }\n"
                            "QPushButton:pressed { background-color: %4; border-color: %4; }\n"
                            "QPushButton:disabled { background-color: %5; border-color: %5; color: %6; }\n")
                 .arg(accent, onPrimary, hoverAccent, pressedAccent, border, muted);
    sheet += QStringLiteral("QPushButton[%1=\"outlined\"] { background-color: transparent; color: %2; "
                            "border: 1px solid %3; }\n"
                            "QPushButton[%1=\"text\"] { background-color: transparent; color: %2; border: 1px solid "
                            "transparent; padding: 6px 8px; }\n"
                            "QPushButton[%1=\"outlined\"]:hover, QPushButton[%1=\"text\"]:hover { background-color: "
                            "%4; }\n"
                            "QPushButton[%1=\"outlined\"]:disabled, QPushButton[%1=\"text\"]:disabled { color: %5; "
                            "background-color: transparent; }\n")
                 .arg(QLatin1String(kButtonKindProperty), accent, border, accentWash, muted);
    // Input fields.
    const QString fields = QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QAbstractSpinBox");
    sheet += QStringLiteral("%1 { background-color: %2; color: %3; border: 1px solid %4; border-radius: 6px; "
                            "padding: 7px 11px; selection-background-color: %5; selection-color: %6; }\n")
                 .arg(fields, surface, text, border, accent, onPrimary);
    sheet += QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, "
                            "QAbstractSpinBox:focus { border: 2px solid %1; padding: 6px 10px; }\n"
                            "QLineEdit[error=\"true\"] { border: 1px solid %2; }\n"
                            "QComboBox QAbstractItemView { background-color: %3; color: %4; "
                            "selection-background-color: %5; selection-color: %4; }\n")
                 .arg(accent, danger, surface, text, accentWash);
    // Tab bars.
    sheet += QStringLiteral("QTabWidget::pane { border: none; }\n"
                            "QTabBar::tab { background: transparent; color: %1; padding: 8px 16px; border: none; "
                            "border-bottom: 2px solid transparent; }\n"
                            "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }\n")
                 .arg(muted, accent);
    // Tooltips.
    sheet += QStringLiteral("QToolTip { background-color: %1; color: %2; border: 1px solid %3; border-radius: 4px; "
                            "padding: 4px 8px; font-size: %4px; }\n")
                 .arg(surface, text, border)
                 .arg(tooltipSize);
    // Scroll bars.
    sheet += QStringLiteral("QScrollBar:vertical { background: %1; width: 10px; margin: 0; border: none; }\n"
                            "QScrollBar:horizontal { background: %1; height: 10px; margin: 0; border: none; }\n"
                            "QScrollBar::handle { background: %2; border-radius: 4px; }\n"
                            "QScrollBar::handle:vertical { min-height: 24px; }\n"
                            "QScrollBar::handle:horizontal { min-width: 24px; }\n"
                            "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }\n"
                            "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
                 .arg(track, thumb);
    return sheet;
}

bool loadBundledFonts()
{
    static const bool loaded = [] {
        bool all = true;
        for (const char* file : {"AtkinsonHyperlegible-Regular.ttf", "AtkinsonHyperlegible-Italic.ttf",
                                 "AtkinsonHyperlegible-Bold.ttf", "AtkinsonHyperlegible-BoldItalic.ttf",
                                 "JetBrainsMono-Regular.ttf", "JetBrainsMono-Bold.ttf", "MaterialIcons-Regular.ttf"}) {
            if (QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + QLatin1String(file)) < 0)
                all = false;
        }
        return all;
    }();
    return loaded;
}

void applyTallowTheme(const TallowTheme& theme)
{
    loadBundledFonts();
    QApplication::setFont(theme.font);
    applyTallowColors(theme.colors, theme.dark, theme.uiScale);
}

void applyTallowColors(const TallowThemeExtension& colors, bool dark, double uiScale)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr)
        return;
    // The colours go first, so widgets that read them on the palette change see the new ones.
    app->setProperty(kColorsProperty, QVariant::fromValue(colors));
    app->setProperty(kScaleProperty, effectiveScale(uiScale));
    QApplication::setPalette(tallowPalette(colors, dark));
    app->setStyleSheet(tallowStyleSheet(colors, dark, uiScale));
}

TallowThemeExtension currentTallowColors()
{
    if (const QCoreApplication* app = QCoreApplication::instance()) {
        const QVariant value = app->property(kColorsProperty);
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
