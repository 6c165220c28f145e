#pragma once
// The card under "ABOUT": what Brightwick is, and "About Brightwick" (version, data folder, licences).

#include "ui/screens/settings/settings_section.h"

namespace brightwick {

class SettingsRow;
class UrlOpener;

class AboutSection final : public SettingsSection {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutSection)

public:
    AboutSection(UrlOpener& opener, QString dataFolder, QWidget* parent = nullptr);

    SettingsRow* aboutRow() const { return m_aboutRow; } // objectName "aboutRow"

private:
    UrlOpener& m_opener;
    QString m_dataFolder;
    SettingsRow* m_aboutRow;
};

} // namespace brightwick
