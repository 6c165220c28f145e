#pragma once
// The thirteen theme families, each a dark, a light and a high-contrast colour set of nine roles, and
// their lookup by id. Plain data: no Qt Gui types, so the core layer and its tests can use it.

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

#include "core/theme/tallow_theme_extension.h"

namespace brightwick {

enum class ThemeVariant { dark, light, highContrast };

// "ThemeVariant." followed by the value's name; for diagnostics only.
QString toString(ThemeVariant variant);

// One colour set: the nine colour roles and an optional font stack ("'A','B',generic").
struct TallowColors : TallowThemeExtension {
    std::optional<QString> fontFamily;

    bool operator==(const TallowColors&) const = default;
};

struct ThemeFamily {
    QString id;
    QString name;
    TallowColors dark;
    TallowColors light;
    TallowColors highContrast;

    const TallowColors& colors(ThemeVariant variant) const;
};

// Every family, in the order the settings screen offers them.
const std::vector<ThemeFamily>& themeFamilies();

// The first family whose id equals `id` exactly (case matters); nullptr when none does.
const ThemeFamily* themeById(QStringView id);

// The id of the family used whenever a chosen id names no family.
inline constexpr char16_t kFallbackThemeFamilyId[] = u"solarpunk";
const ThemeFamily& fallbackThemeFamily();

} // namespace brightwick
