/*
 * Runs one check for updates at a time and shows its outcome. A press on the row sets the checking
 * flag, makes a fresh update service and hands it a prompt that opens the dialog over this
 * section; the service's callback clears the flag and, when nothing was shown, says so in a
 * message.
 */
#include "ui/screens/settings/updates_section.h"

#include <QVBoxLayout>

#include <memory>

#include "services/update_service.h"
#include "ui/dialogs/update_dialog.h"
#include "ui/widgets/card.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/settings_rows.h"

namespace brightwick {

namespace {

// The section's side of an offer from "Check for Updates": the update dialog while the section is shown.
class SectionUpdatePrompt final : public UpdatePrompt {
public:
    explicit SectionUpdatePrompt(QWidget* section) : m_section(section) {}
    bool isShown() const override { return m_section && m_section->isVisible(); }
    // The bar form of an offer is answered with the same dialog.
    void showUpdateBar(const UpdateOffer& offer) override { showUpdateDialog(offer); }
    void showUpdateDialog(const UpdateOffer& offer) override
    {
        if (isShown())
            UpdateDialog::open(m_section, offer);
    }

private:
    // Cleared by Qt when the section is destroyed, so a prompt that outlives it counts as not
    // shown.
    QPointer<QWidget> m_section;
};

} // namespace

UpdatesSection::UpdatesSection(UrlOpener& opener, QUrl updateBaseUrl, QWidget* parent)
    : SettingsSection(parent), m_opener(opener), m_updateBaseUrl(std::move(updateBaseUrl)),
      m_autoCheck(new SettingsRow(QStringLiteral("update"), ColorRole::accent, QStringLiteral("Auto-Check for Updates"),
                                  QStringLiteral("Check on startup"), SettingsRow::Trailing::toggle)),
      m_check(new SettingsRow(QStringLiteral("refresh"), ColorRole::accent, QStringLiteral("Check for Updates"),
                              QStringLiteral("v" BRIGHTWICK_VERSION)))
{
    setObjectName(QStringLiteral("updatesSection"));
    m_autoCheck->setObjectName(QStringLiteral("autoUpdateRow"));
    m_check->setObjectName(QStringLiteral("checkUpdatesRow"));
    SettingsSwitch* automatic = m_autoCheck->toggle();
    automatic->setChecked(true);
    // The check at start-up always runs: the switch stays on.
    connect(automatic, &QAbstractButton::clicked, automatic, [automatic] { automatic->setChecked(true); });
    connect(m_check, &QAbstractButton::clicked, this, &UpdatesSection::checkForUpdates);
    column()->addWidget(makeRowsCard(QStringLiteral("updatesCard"), {m_autoCheck, m_check}));
    refresh();
}

void UpdatesSection::refresh()
{
    m_check->setBusy(m_checking);
    m_check->setEnabled(!m_checking);
}

void UpdatesSection::checkForUpdates()
{
    if (m_checking)
        return;
    m_checking = true;
    refresh();
    // The service of the last check stays until the next one replaces it; deleteLater() leaves its
    // deletion to the event loop, so it is not destroyed in the middle of a call of its own.
    if (m_updates)
        m_updates->deleteLater();
    m_updates = new UpdateService(QStringLiteral(BRIGHTWICK_VERSION), m_opener, m_updateBaseUrl,
                                  UpdateService::kRequestTimeout, this);
    QPointer<UpdatesSection> self(this);
    m_updates->checkAndPrompt(std::make_shared<SectionUpdatePrompt>(this), [self](bool shown) {
        if (!self)
            return;
        // The flag has to change first, since refresh() sets the row from it.
        self->m_checking = false;
        self->refresh();
        if (!shown)
            MessageBar::show(self, QStringLiteral("No updates available"));
    });
}

} // namespace brightwick
