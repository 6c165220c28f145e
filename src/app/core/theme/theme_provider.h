#pragma once
// The appearance state of the whole application (family, variant, dyslexia font, text scale) and the
// notifier that changes it. The state lives in memory only: every start begins with the initial values.

#include <QObject>
#include <QString>

#include <optional>

#include "core/theme/theme_families.h"

namespace brightwick {

struct ThemeState {
    QString familyId = QString::fromUtf16(kFallbackThemeFamilyId);
    ThemeVariant variant = ThemeVariant::dark;
    bool dyslexiaFont = false;
    double uiScale = 1.0;

    // Values to replace in `copyWith`; a value left empty is taken over from the current state.
    struct Changes {
        std::optional<QString> familyId = std::nullopt;
        std::optional<ThemeVariant> variant = std::nullopt;
        std::optional<bool> dyslexiaFont = std::nullopt;
        std::optional<double> uiScale = std::nullopt;
    };

    // e.g. state.copyWith({.variant = ThemeVariant::highContrast})
    ThemeState copyWith(const Changes& changes) const;

    // The family named by `familyId`, or the fallback family when the id names none.
    const ThemeFamily& family() const;
    const TallowColors& colors() const { return family().colors(variant); }

    bool operator==(const ThemeState&) const = default;
};

class ThemeNotifier final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeNotifier)

public:
    explicit ThemeNotifier(QObject* parent = nullptr);

    const ThemeState& state() const { return m_state; }

    // Each setter replaces one value and announces `changed()`, even when the value is the same. The
    // values are not checked: an unknown family id is kept and shows the fallback family.
    void setFamily(const QString& familyId);
    void setVariant(ThemeVariant variant);
    void setDyslexiaFont(bool on);
    void setUiScale(double scale);

Q_SIGNALS:
    void changed();

private:
    void replace(const ThemeState::Changes& changes);

    ThemeState m_state;
};

} // namespace brightwick
