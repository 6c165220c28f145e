#pragma once
// "APPEARANCE": the theme family chips, the variant (dark, light, high contrast), the UI scale with its
// label and the dyslexia-friendly font. Each control changes the theme state at once; the section follows
// the state, also when it is changed elsewhere.

#include <QList>

#include "ui/screens/settings/settings_section.h"

class QSlider;

namespace brightwick {

class SegmentedControl;
class SettingsRow;
class ThemeChip;
class ThemeNotifier;
class ThemedLabel;

class AppearanceSection final : public SettingsSection {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppearanceSection)

public:
    explicit AppearanceSection(ThemeNotifier& theme, QWidget* parent = nullptr);

    // Shows the theme state as it is now.
    void refresh() override;

    // The chip of a theme family (objectName "themeChip_<id>"), or null.
    ThemeChip* themeChip(const QString& familyId) const;
    SegmentedControl* variantControl() const { return m_variant; } // "variantControl"
    QSlider* scaleSlider() const { return m_scaleSlider; }         // "uiScaleSlider"
    ThemedLabel* scaleLabel() const { return m_scaleLabel; }       // "uiScaleLabel"
    SettingsRow* dyslexiaRow() const { return m_dyslexia; }        // "dyslexiaRow"

private:
    QWidget* buildThemeCard();
    QWidget* buildVariantCard();
    QWidget* buildScaleCard();
    QWidget* buildFontCard();

    ThemeNotifier& m_theme;
    QList<ThemeChip*> m_chips;
    SegmentedControl* m_variant = nullptr;
    QSlider* m_scaleSlider = nullptr;
    ThemedLabel* m_scaleLabel = nullptr;
    SettingsRow* m_dyslexia = nullptr;
};

} // namespace brightwick
