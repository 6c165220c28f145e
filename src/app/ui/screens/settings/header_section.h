#pragma once
// The card at the top of the settings screen: the application's icon in `accent`, its name and
// "v<version> | Larkmere".

#include "ui/screens/settings/settings_section.h"

class QLabel;

namespace brightwick {

class ThemedLabel;

class HeaderSection final : public SettingsSection {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeaderSection)

public:
    explicit HeaderSection(QWidget* parent = nullptr);

    ThemedLabel* versionLabel() const { return m_version; } // objectName "settingsVersion"

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcon();

    QLabel* m_icon;
    ThemedLabel* m_version;
};

} // namespace brightwick
