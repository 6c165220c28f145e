/*
 * Lets the user name the device, choose the shared folder, switch syncing on, start a sync and
 * open the two pages about it. The section keeps no copy of these settings: refresh() reads them
 * from the sync service and the runner, and the handlers that change something call it afterwards,
 * so the rows follow what was stored and not what was clicked. Choosing a folder needs a device
 * name first, and the switch, "Sync Now" and the tool rows work only once a folder is set. The
 * result of a sync comes back through the runner's signals.
 */
#include "ui/screens/settings/sync_section.h"

#include <QFileDialog>
#include <QPointer>
#include <QVBoxLayout>

#include "providers/providers.h"
#include "services/sync_runner.h"
#include "services/sync_service.h"
#include "ui/dialogs/device_name_dialog.h"
#include "ui/screens/manage_devices_screen.h"
#include "ui/screens/sync_log_screen.h"
#include "ui/widgets/card.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/settings_rows.h"
#include "views/settings_views.h"

namespace brightwick {

SyncSection::SyncSection(ProviderContainer& providers, Navigator& navigator, const SettingsSeams& seams,
                         QWidget* parent)
    : SettingsSection(parent), m_providers(providers), m_navigator(navigator), m_runner(providers.syncRunnerProvider()),
      m_chooseFolder(seams.chooseFolder), m_clock(seams.clock),
      m_name(new SettingsRow(QStringLiteral("phone_iphone"), ColorRole::accent, QStringLiteral("Device Name"),
                             QString(), SettingsRow::Trailing::edit)),
      m_folder(new SettingsRow(QStringLiteral("folder_shared"), ColorRole::accent, QStringLiteral("Sync Directory"),
                               QString(), SettingsRow::Trailing::chevron)),
      m_enable(new SettingsRow(QStringLiteral("sync"), ColorRole::accent, QStringLiteral("Enable Sync"),
                               QStringLiteral("Watch shared folder for changes from other devices"),
                               SettingsRow::Trailing::toggle)),
      m_lastSynced(
          new SettingsRow(QStringLiteral("schedule"), ColorRole::textMuted, QStringLiteral("Last synced"), QString())),
      m_syncNow(new SettingsRow(QStringLiteral("sync"), ColorRole::accent, QStringLiteral("Sync Now"),
                                QStringLiteral("Export local data and import remote changes"))),
      m_log(new SettingsRow(QStringLiteral("history"), ColorRole::accent, QStringLiteral("Sync Log"),
                            QStringLiteral("View changelog of all synced data changes"),
                            SettingsRow::Trailing::chevron)),
      m_devices(new SettingsRow(QStringLiteral("devices"), ColorRole::accent, QStringLiteral("Manage Devices"),
                                QStringLiteral("Approve/remove synced devices, manage permissions"),
                                SettingsRow::Trailing::chevron))
{
    setObjectName(QStringLiteral("syncSection"));
    m_name->setObjectName(QStringLiteral("deviceNameRow"));
    m_folder->setObjectName(QStringLiteral("syncDirectoryRow"));
    m_folder->setSubtitleLines(2);
    m_enable->setObjectName(QStringLiteral("enableSyncRow"));
    m_lastSynced->setObjectName(QStringLiteral("lastSyncedRow"));
    m_lastSynced->setFocusPolicy(Qt::NoFocus); // shows a fact; nothing to press
    m_lastSynced->setCursor(Qt::ArrowCursor);
    m_syncNow->setObjectName(QStringLiteral("syncNowRow"));
    m_log->setObjectName(QStringLiteral("syncLogRow"));
    m_devices->setObjectName(QStringLiteral("manageDevicesRow"));
    column()->addWidget(
        makeRowsCard(QStringLiteral("syncCard"), {m_name, m_folder, m_enable, m_lastSynced, m_syncNow}));
    column()->addWidget(makeRowsCard(QStringLiteral("syncToolsCard"), {m_log, m_devices}));

    // The lambda drops the `checked` argument of clicked(), which is no std::function, and leaves
    // `then` empty.
    connect(m_name, &QAbstractButton::clicked, this, [this] { askDeviceName(); });
    connect(m_folder, &QAbstractButton::clicked, this, &SyncSection::chooseSyncDirectory);
    // clicked() comes from a press and not from setChecked(), so refresh() can set the switch
    // without storing the setting again.
    connect(m_enable->toggle(), &QAbstractButton::clicked, this, &SyncSection::setSyncEnabled);
    connect(m_syncNow, &QAbstractButton::clicked, this, &SyncSection::syncNow);
    connect(m_log, &QAbstractButton::clicked, this, &SyncSection::openSyncLog);
    connect(m_devices, &QAbstractButton::clicked, this, &SyncSection::openManageDevices);
    // The runner belongs to the container and can outlast the section; with `this` as the context
    // the connections end with the section.
    connect(&m_runner, &SyncRunner::finished, this, &SyncSection::syncFinished);
    connect(&m_runner, &SyncRunner::failed, this, &SyncSection::syncFailed);
    connect(&providers.syncServiceProvider(), &SyncService::folderMissingChanged, this, &SyncSection::refresh);
    refresh();
}

void SyncSection::refresh()
{
    SyncService& sync = m_providers.syncServiceProvider();
    const auto folder = sync.syncDirectory();
    // No stored folder and an empty one count the same. The name and folder rows are not switched
    // off for it, since setting up starts with them.
    const bool hasFolder = folder && !folder->isEmpty();
    const auto name = sync.deviceName();
    m_name->setSubtitle(name && !name->isEmpty() ? *name : QStringLiteral("Not set — tap to name this device"));
    // A folder that cannot be watched (not there yet, a mount not ready) is looked for again meanwhile.
    m_folder->setSubtitle(!hasFolder               ? QStringLiteral("Not configured — tap to choose a shared folder")
                          : sync.isFolderMissing() ? QStringLiteral("Sync folder not found: ") + *folder
                                                   : *folder);
    m_enable->toggle()->setChecked(sync.syncEnabled());
    m_enable->setEnabled(hasFolder);
    m_lastSynced->setSubtitle(lastSyncedText(sync.lastSynced(), m_clock ? m_clock() : DateTime::now()));
    const bool syncing = isSyncing();
    m_syncNow->setBusy(syncing);
    m_syncNow->setEnabled(!syncing && hasFolder);
    m_log->setEnabled(hasFolder);
    m_devices->setEnabled(hasFolder);
}

bool SyncSection::isSyncing() const
{
    return m_runner.isRunning();
}

// ---------------------------------------------------------------------------------------------------------
// The device name and the folder

void SyncSection::askDeviceName(std::function<void(bool named)> then)
{
    // The answer may come after the section is gone, so the callback holds a guarded pointer and
    // returns before it touches the section or calls `then`, which may capture the section itself.
    QPointer<SyncSection> self(this);
    DeviceNameDialog::ask(this, m_providers.syncServiceProvider().deviceName().value_or(QString()),
                          [self, then = std::move(then)](std::optional<QString> name) {
                              if (!self)
                                  return;
                              SyncService& sync = self->m_providers.syncServiceProvider();
                              // A cancelled dialog and an empty name both leave the stored name as
                              // it is.
                              if (name && !name->isEmpty()) {
                                  guarded(self, QStringLiteral("Naming the device"),
                                          [&] { sync.setDeviceName(*name); });
                                  self->refresh();
                              }
                              // Tells whether the service has a name now, not whether the dialog
                              // was confirmed: cancelling on a device already named still gives
                              // true, cancelling on an unnamed one gives false.
                              if (then)
                                  then(sync.hasDeviceName());
                          });
}

void SyncSection::chooseSyncDirectory()
{
    // The folder chooser opens at once when the device has a name, otherwise only after the user
    // has given one; cancelling the name dialog on an unnamed device ends the whole step.
    if (m_providers.syncServiceProvider().hasDeviceName()) {
        openFolderChooser();
        return;
    }
    askDeviceName([this](bool named) {
        if (named)
            openFolderChooser();
    });
}

void SyncSection::openFolderChooser()
{
    const QString start = m_providers.storageProvider().directory();
    const QString path = m_chooseFolder
                             ? m_chooseFolder(this, start)
                             : QFileDialog::getExistingDirectory(this, QStringLiteral("Choose Sync Folder"), start);
    // An empty path means the chooser was cancelled: nothing is stored and no message appears.
    if (path.isEmpty())
        return;
    SyncService& sync = m_providers.syncServiceProvider();
    // Both steps share one guard, so the message of success below appears only when guarded()
    // answers true for the two together.
    const bool done = guarded(this, QStringLiteral("Choosing the sync folder"), [&] {
        sync.setSyncDirectory(path);
        sync.ensureManifest();
    });
    // Runs after a failure too, since the first step may have taken effect before the second
    // failed.
    refresh();
    if (done)
        MessageBar::show(this, QStringLiteral("Sync directory set to ") + path);
}

// ---------------------------------------------------------------------------------------------------------
// Syncing

void SyncSection::setSyncEnabled(bool on)
{
    guarded(this, QStringLiteral("Switching sync"), [&] { m_providers.syncServiceProvider().setSyncEnabled(on); });
    // The press has already moved the switch; reading the stored setting again puts it back when
    // the change did not take.
    refresh();
}

void SyncSection::syncNow()
{
    if (m_runner.isRunning())
        return;
    m_runner.syncNow();
    refresh();
}

void SyncSection::syncFinished(int count)
{
    refresh();
    // The count alone does not settle the text: the runner also says whether the sync awaited
    // approval, and its report is used only when it did not.
    MessageBar::show(this, m_runner.awaitedApproval() ? syncAwaitingApprovalMessage(count)
                                                      : syncResultMessage(count, m_runner.report()));
}

void SyncSection::syncFailed(const QString& reason)
{
    refresh();
    MessageBar::show(this, syncFailedMessage(reason));
}

// ---------------------------------------------------------------------------------------------------------
// Pages

void SyncSection::openSyncLog()
{
    SyncLogScreen::open(m_providers, m_navigator);
}

void SyncSection::openManageDevices()
{
    ManageDevicesScreen::open(m_providers, m_navigator, m_clock);
}

} // namespace brightwick
