#pragma once
// "UPDATES": the switch "Auto-Check for Updates", which stays on (the check at start-up always runs), and
// "Check for Updates", which asks the update endpoint for a version newer than this one and shows the
// update dialog for an offer, or "No updates available".

#include <QPointer>
#include <QUrl>

#include "ui/screens/settings/settings_section.h"

namespace brightwick {

class SettingsRow;
class UpdateService;
class UrlOpener;

class UpdatesSection final : public SettingsSection {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdatesSection)

public:
    // `updateBaseUrl`: the endpoint's scheme, host and port; empty for the one set at build time.
    UpdatesSection(UrlOpener& opener, QUrl updateBaseUrl, QWidget* parent = nullptr);

    // Shows whether a check is under way.
    void refresh() override;

    SettingsRow* autoCheckRow() const { return m_autoCheck; } // objectName "autoUpdateRow"
    SettingsRow* checkRow() const { return m_check; }         // "checkUpdatesRow"

private:
    void checkForUpdates();

    UrlOpener& m_opener;
    QUrl m_updateBaseUrl;
    bool m_checking = false;
    QPointer<UpdateService> m_updates;
    SettingsRow* m_autoCheck;
    SettingsRow* m_check;
};

} // namespace brightwick
