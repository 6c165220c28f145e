// The settings screen (top, scrolled to the sharing cards, and at the calendar file), the manage devices page of a
// signed group with an approved member and a pending request (fingerprints), the same page for a group founded before
// signatures, the sync log (with a refused snapshot named above it), the update dialog and the device name
// dialog.
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "app.h"
#include "core/crypto/signing.h"
#include "core/storage/storage_service.h"
#include "providers/calendar_file_writer.h"
#include "providers/providers.h"
#include "services/sync_service.h"
#include "shots.h"
#include "ui/dialogs/device_name_dialog.h"
#include "ui/dialogs/update_dialog.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/manage_devices_screen.h"
#include "ui/screens/settings/calendar_section.h"
#include "ui/screens/settings/sync_section.h"
#include "ui/screens/settings_screen.h"
#include "ui/screens/sync_log_screen.h"
#include "ui/widgets/navigator.h"

namespace brightwick {
namespace {

// A sync group: this device ("Front Desk") as administrator, an approved "Service Van", a pending
// "Kitchen Laptop", and a change log written by another program.
void setUpGroup(SyncService& sync, const QString& folder)
{
    sync.setDeviceName(QStringLiteral("Front Desk"));
    sync.setSyncDirectory(folder);
    sync.setSyncEnabled(true);
    RecordMap manifest = sync.ensureManifest();
    const std::string now = DateTime::now().toUtc().toUtcIsoString();
    const std::string earlier = DateTime::now().addSecs(-3 * 3600).toUtc().toUtcIsoString();
    // Each with a key of its own: the van asks and is approved (a signed statement), the laptop waits.
    manifest["pendingDevices"]["van-7f3e"] = {{"name", "Service Van"},
                                              {"requestedAt", earlier},
                                              {"publicKey", crypto::SigningKey::generate().publicKeyText()}};
    manifest["pendingDevices"]["laptop-19ac"] = {{"name", "Kitchen Laptop"},
                                                 {"requestedAt", now},
                                                 {"publicKey", crypto::SigningKey::generate().publicKeyText()}};
    sync.writeManifest(manifest);
    sync.approveDevice(QStringLiteral("van-7f3e"));
    sync.exportData(); // "Last synced: Just now"
    const RecordMap log = RecordMap::parse(R"([
        {"timestamp": "2025-03-14T13:02:00.000Z", "deviceName": "Service Van", "action": "create",
         "recordType": "client", "recordId": "5f0c1a2b-7d3e-4c61-9a8b-2e4f6a7b8c9d"},
        {"timestamp": "2025-03-14T15:20:00.000Z", "deviceName": "Service Van", "action": "update",
         "recordType": "job", "recordId": "8a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",
         "changes": {"status": {"from": "scheduled", "to": "completed"}, "notes": "Gate code 4471",
                     "actualHours": {"from": 2.0, "to": 2.5}, "checklist": {"from": 3, "to": 5}}},
        {"timestamp": "2025-03-15T08:45:00.000Z", "action": "delete", "recordType": "invoice",
         "recordId": "INV-2025"}
    ])");
    SyncService::writeFileAtomically(folder + "/sync-changelog.json", log.dump(2));
}

void settingsShots(ShotContext& shot)
{
    QTemporaryDir folder;
    SyncService& sync = shot.container.syncServiceProvider();
    setUpGroup(sync, folder.path());

    shot.app.shell()->setCurrentIndex(AppShell::dashboard);
    shot.app.shell()->setCurrentIndex(AppShell::settings); // built anew over the group
    auto* screen = qobject_cast<SettingsScreen*>(shot.app.shell()->currentScreen());
    shot.save(shot.window, "settings-top");
    if (screen) {
        // The sync card opens the sync section.
        const int y = screen->syncSection()->mapTo(screen->scrollArea()->widget(), QPoint(0, 0)).y();
        screen->scrollArea()->verticalScrollBar()->setValue(y - 60);
        shot.save(shot.window, "settings-scrolled");
    }
    if (screen && shot.theme == QLatin1String("solarpunk-dark")) {
        // The calendar file kept in a folder of the user's: its switch on and the file's path.
        QTemporaryDir home;
        const QString calendars = home.path() + QStringLiteral("/Calendars");
        QDir().mkpath(calendars);
        CalendarFileWriter& file = shot.container.calendarFileProvider();
        file.setFolder(calendars);
        file.setEnabled(true);
        screen->refresh();
        const int y = screen->calendarSection()->mapTo(screen->scrollArea()->widget(), QPoint(0, 0)).y();
        screen->scrollArea()->verticalScrollBar()->setValue(y - 120);
        shot.saveAs(shot.window, QStringLiteral("calendar-file-setting"));
        file.setEnabled(false);
        file.setFolder(QString());
    }

    ManageDevicesScreen::open(shot.container, *shot.app.navigator());
    shot.save(shot.window, "manage-devices");
    shot.app.navigator()->pop();
    // Someone who can write to the folder publishes in the van's name without its key: refused, and named.
    RecordMap forged = RecordMap{{"deviceId", "van-7f3e"}, {"exportedAt", DateTime::now().toUtc().toUtcIsoString()}};
    forged["clients"] = RecordMap::array();
    SyncService::writeFileAtomically(folder.path() + "/brightwick_van-7f3e.json", forged.dump(2));
    sync.importData();
    SyncLogScreen::open(shot.container, *shot.app.navigator());
    shot.save(shot.window, "sync-log");
    shot.app.navigator()->pop();

    // A group founded before signatures: its notice, and "Secure this group" for its administrator.
    QTemporaryDir older;
    sync.setSyncDirectory(older.path());
    RecordMap unsignedGroup =
        manifest::found(sync.deviceId().toStdString(), "Front Desk", DateTime::now().toUtc().toUtcIsoString());
    unsignedGroup["devices"]["van-7f3e"] = {
        {"name", "Service Van"}, {"role", "member"}, {"lastSeen", DateTime::now().toUtc().toUtcIsoString()}};
    sync.writeManifest(unsignedGroup);
    sync.ensureManifest();
    ManageDevicesScreen::open(shot.container, *shot.app.navigator());
    shot.save(shot.window, "manage-devices-unverified");
    shot.app.navigator()->pop();

    UpdateOffer offer{{QStringLiteral("1.0.9"), QStringLiteral("https://example.com/brightwick-1.0.9.dmg"),
                       QStringLiteral("Sync Now keeps the window responsive.\nBackups before clearing data.")},
                      QStringLiteral(BRIGHTWICK_VERSION),
                      {}};
    auto* update = new UpdateDialog(offer, &shot.window);
    update->show();
    shot.save(*update, "update-dialog");
    update->close();
    delete update;

    auto* name = new DeviceNameDialog(QStringLiteral("Front Desk"), &shot.window);
    name->show();
    shot.save(*name, "device-name-dialog");
    name->close();
    delete name;

    // Leave the store as the other pictures expect it.
    sync.setSyncEnabled(false);
    sync.setSyncDirectory(QString());
    shot.app.shell()->setCurrentIndex(AppShell::dashboard);
}

} // namespace
} // namespace brightwick

BRIGHTWICK_SHOTS(settings, brightwick::settingsShots)
