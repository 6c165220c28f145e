// The settings screen over a real store in a temporary documents folder and a temporary sync folder:
// the sync rows, the name dialog before the folder chooser, "Sync Now", the scale label, backups through
// the screen, clearing and demo data with their confirmations (what will go, of every kind) and automatic
// backups, the update check against a local HTTP server and the calendar card with a scripted bridge.
// Rows are reached through the sections' typed members.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "providers/calendar_file_writer.h"
#include "providers/providers.h"
#include "services/business_settings.h"
#include "services/calendar_service.h"
#include "services/export_service.h"
#include "services/seed_service.h"
#include "services/sync_publisher.h"
#include "services/sync_runner.h"
#include "services/sync_service.h"
#include "support/fake_calendar_bridge.h"
#include "support/fake_url_opener.h"
#include "support/http_test_server.h"
#include "support/io_faults.h"
#include "support/manual_timer_gui.h"
#include "support/sync_devices.h"
#include "support/temp_store.h"
#include "ui/dialogs/add_invoice_dialog.h"
#include "ui/dialogs/business_dialog.h"
#include "ui/dialogs/device_name_dialog.h"
#include "ui/dialogs/select_calendar_dialog.h"
#include "ui/dialogs/service_dialog.h"
#include "ui/dialogs/update_dialog.h"
#include "ui/screens/add_records.h"
#include "ui/screens/services_screen.h"
#include "ui/screens/settings/appearance_section.h"
#include "ui/screens/settings/business_section.h"
#include "ui/screens/settings/calendar_section.h"
#include "ui/screens/settings/data_section.h"
#include "ui/screens/settings/sync_section.h"
#include "ui/screens/settings/updates_section.h"
#include "ui/screens/settings_screen.h"
#include "ui/widgets/choice_controls.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/settings_rows.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/timer_source.h"

namespace brightwick {
namespace {

using namespace std::chrono_literals;

class SettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default ThemeState, so that each test starts from the same look whatever theme was
        // applied before it.
        applyTallowTheme(buildTallowTheme(ThemeState{}));
        TimerSource::install(&navigator, &timers); // message bars stay until a test moves this clock
    }

    SettingsScreen* showScreen(QUrl updateBase = {})
    {
        PlatformServices platform;
        platform.urlOpener = &opener;
        platform.updateBaseUrl = updateBase;
        SettingsSeams seams;
        seams.chooseFolder = [this](QWidget*, const QString& start) {
            ++folderChooserOpened;
            chooserStart = start;
            return folderAnswer;
        };
        seams.chooseBackupFile = [this](QWidget*, const QString& start) {
            chooserStart = start;
            return fileAnswer;
        };
        seams.calendar = &calendar;
        seams.platform = platform;
        auto* screen = new SettingsScreen(providers, navigator, seams);
        navigator.setRoot(screen);
        navigator.resize(800, 700);
        navigator.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&navigator));
        return screen;
    }
    QString barText()
    {
        MessageBar* bar = MessageBar::current(&navigator);
        return bar ? bar->text() : QString();
    }
    template <typename Dialog> Dialog* openDialog()
    {
        Dialog* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = navigator.findChild<Dialog*>()) != nullptr && found->isVisible(); },
                              5000);
        return found;
    }
    // Answers the open confirmation; its message.
    QString answerConfirm(bool yes)
    {
        auto* dialog = openDialog<ConfirmDialog>();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return {};
        const QString message = dialog->message();
        QTest::mouseClick(yes ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return navigator.findChild<ConfirmDialog*>() == nullptr; }, 5000);
        return message;
    }
    // A row by its objectName, as tests and screen readers find it.
    static SettingsRow* rowNamed(SettingsScreen* screen, const char* name)
    {
        auto* row = screen->findChild<SettingsRow*>(QString::fromLatin1(name));
        EXPECT_NE(row, nullptr) << name;
        return row;
    }
    static void click(SettingsRow* row) { QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2)); }
    Client addClient(const QString& first)
    {
        return providers.clientListProvider().add(first, "Lovelace", first + "@example.com", "555-0100",
                                                  ClientType::residential);
    }
    // One record of each kind but jobs and invoices, two notes, and the seven default catalog entries.
    void storeOneOfEachKind()
    {
        const Client client = addClient("Ada");
        providers.propertyListProvider().add(client.id, "Home", "1 Main St", "Portland", "ME", "04101",
                                             PropertyType::house);
        providers.cleanerListProvider().add("Rosa", "Diaz");
        providers.noteListProvider().add(client.id, "Gate code 4471");
        providers.noteListProvider().add(client.id, "Cat inside");
        providers.serviceCatalogServiceProvider().seedDefaults();
        providers.serviceCatalogProvider().refresh();
    }
    // The automatic backups made before a bulk change.
    QString backupFolder() const { return providers.storageProvider().directory() + "/Brightwick Backups"; }
    QStringList backups() const
    {
        return QDir(backupFolder()).entryList({QStringLiteral("Brightwick-before-change-*.json")}, QDir::Files);
    }
    // The path of the one backup written since `before`; empty unless there is exactly one.
    QString newBackup(const QStringList& before) const
    {
        QStringList added = backups();
        added.removeIf([&](const QString& name) { return before.contains(name); });
        return added.size() == 1 ? QDir(backupFolder()).filePath(added.front()) : QString();
    }

    // Declared before the providers because they are built on its store. Its folder also serves as
    // the documents folder where backups are written.
    test::TempStore temp;
    ProviderContainer providers{temp.store()};
    Navigator navigator;
    // No test in this file moves this clock, so a message stays until another takes its place or
    // something closes it.
    test::ManualTimerSource timers;
    test::FakeUrlOpener opener;
    // A plain pointer for scripting the answers; the calendar service below takes ownership
    // through its unique_ptr. Members are initialised in the order of their declaration, so this
    // one has to stay above the service.
    test::FakeCalendarBridge* bridge = new test::FakeCalendarBridge;
    CalendarService calendar{std::unique_ptr<CalendarBridge>(bridge)};
    // A folder apart from the documents folder, so sync files and backups do not mix.
    test::SharedFolder syncFolder;
    // What the choosers return. Both start empty, so a test that sets neither plays a user who
    // cancels.
    QString folderAnswer;
    QString fileAnswer;
    QString chooserStart;
    int folderChooserOpened = 0;
};

TEST_F(SettingsScreenTest, WithoutAFolderTheSyncRowsAreDisabledAndSayWhatIsMissing)
{
    SettingsScreen* screen = showScreen();
    EXPECT_EQ(screen->syncSection()->deviceNameRow()->subtitle(),
              QString::fromUtf8("Not set — tap to name this device"));
    EXPECT_EQ(screen->syncSection()->syncDirectoryRow()->subtitle(),
              QString::fromUtf8("Not configured — tap to choose a shared folder"));
    EXPECT_EQ(screen->syncSection()->lastSyncedRow()->subtitle(), "Never");
    // These four need a sync folder. They are looked up by objectName, so the test also fails when
    // a row loses its name.
    for (const char* disabled : {"enableSyncRow", "syncNowRow", "syncLogRow", "manageDevicesRow"})
        EXPECT_FALSE(rowNamed(screen, disabled)->isEnabled()) << disabled;
    // A disabled row does nothing when pressed.
    click(screen->syncSection()->syncNowRow());
    // Qt does not deliver mouse events to a disabled widget, so no sync may have started.
    EXPECT_FALSE(screen->syncSection()->isSyncing());
    // Depth 0 is the root alone: the press opened no page either.
    EXPECT_EQ(navigator.depth(), 0);
    // The name and the folder have to stay open to the user, since they are the way out of this
    // state; export and the update check do not depend on sync.
    for (const char* enabled : {"deviceNameRow", "syncDirectoryRow", "exportDataRow", "checkUpdatesRow"})
        EXPECT_TRUE(rowNamed(screen, enabled)->isEnabled()) << enabled;
    // Every row can be reached and read: it has an accessible name.
    for (SettingsRow* row : screen->findChildren<SettingsRow*>())
        EXPECT_FALSE(row->accessibleName().isEmpty());
}

TEST_F(SettingsScreenTest, TheNameDialogComesBeforeTheFolderChooserAndBlankNamesChangeNothing)
{
    SettingsScreen* screen = showScreen();
    // Set from the start, so a chooser that opened too early would be counted and would also give
    // the sync service a folder.
    folderAnswer = syncFolder.path();
    SyncService& sync = providers.syncServiceProvider();

    // Cancelled: the folder chooser does not open.
    click(screen->syncSection()->syncDirectoryRow());
    auto* dialog = openDialog<DeviceNameDialog>();
    ASSERT_NE(dialog, nullptr);
    // The field has the focus, so the user can type without pressing it first.
    EXPECT_EQ(dialog->focusWidget(), dialog->field());
    QTest::keyClick(dialog, Qt::Key_Escape);
    (void)QTest::qWaitFor([&] { return navigator.findChild<DeviceNameDialog*>() == nullptr; }, 5000);
    EXPECT_EQ(folderChooserOpened, 0);

    // Only blanks: nothing stored, no chooser.
    click(screen->syncSection()->syncDirectoryRow());
    dialog = openDialog<DeviceNameDialog>();
    ASSERT_NE(dialog, nullptr);
    // Three blanks trim to an empty name, which counts as no name even though Save was pressed.
    QTest::keyClicks(dialog->field(), "   ");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    (void)QTest::qWaitFor([&] { return navigator.findChild<DeviceNameDialog*>() == nullptr; }, 5000);
    EXPECT_FALSE(sync.hasDeviceName());
    EXPECT_EQ(folderChooserOpened, 0);

    // A name, submitted with Enter: kept letter for letter as typed ("iPad", not "IPad") and trimmed; then
    // the folder chooser, starting in the documents folder; the group is founded with this device as its
    // administrator.
    click(screen->syncSection()->syncDirectoryRow());
    dialog = openDialog<DeviceNameDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->field(), " iPad at the front desk ");
    // The field itself leaves the blanks at both ends; they go only when the name is stored, as
    // the check of deviceName below shows.
    EXPECT_EQ(dialog->field()->text(), " iPad at the front desk ");
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    // The chooser opens some time after the key press, so its count is polled. It is an assertion
    // because all the checks below depend on the folder having been chosen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return folderChooserOpened == 1; }, 5000));
    EXPECT_EQ(sync.deviceName(), QStringLiteral("iPad at the front desk"));
    EXPECT_EQ(chooserStart, temp.path());
    EXPECT_EQ(sync.syncDirectory(), syncFolder.path());
    EXPECT_TRUE(sync.isAdmin());
    // The folder was empty, so choosing it wrote the manifest, and the device that founds a group
    // is its administrator without anyone's approval.
    EXPECT_TRUE(QFile::exists(syncFolder.file("sync-manifest.json")));
    EXPECT_EQ(barText(), "Sync directory set to " + syncFolder.path());
    EXPECT_EQ(screen->syncSection()->deviceNameRow()->subtitle(), "iPad at the front desk");
    EXPECT_EQ(screen->syncSection()->syncDirectoryRow()->subtitle(), syncFolder.path());
    for (const char* enabled : {"enableSyncRow", "syncNowRow", "syncLogRow", "manageDevicesRow"})
        EXPECT_TRUE(rowNamed(screen, enabled)->isEnabled()) << enabled;

    // With a name, the folder chooser opens at once; cancelling it changes nothing.
    folderAnswer.clear();
    click(screen->syncSection()->syncDirectoryRow());
    // Up from 1 to 2 with no wait in between: with a name stored, the chooser runs within the
    // press.
    EXPECT_EQ(folderChooserOpened, 2);
    EXPECT_EQ(sync.syncDirectory(), syncFolder.path());
    // The dialog from the previous round may still await its deletion. A hidden one is therefore
    // accepted and only a visible one would mean that the name was asked for again.
    const auto* stale = navigator.findChild<DeviceNameDialog*>();
    EXPECT_TRUE(stale == nullptr || !stale->isVisible());
}

TEST_F(SettingsScreenTest, SyncNowShowsWhatItBroughtAndReloadsTheListsOrWhyItFailed)
{
    SyncService& sync = providers.syncServiceProvider();
    sync.setDeviceName("Front desk");
    sync.setSyncDirectory(syncFolder.path());
    // Founds the group in the empty folder, which makes this device the administrator. Without
    // that it could not approve the peer further down.
    sync.ensureManifest();
    SettingsScreen* screen = showScreen();
    SyncRunner& runner = providers.syncRunnerProvider();

    // Nothing from other devices.
    click(screen->syncSection()->syncNowRow());
    // The press only starts the sync, so these three checks see it under way. The row is busy and
    // disabled meanwhile, which keeps a second press from starting another.
    EXPECT_TRUE(screen->syncSection()->isSyncing());
    EXPECT_TRUE(screen->syncSection()->syncNowRow()->isBusy());
    EXPECT_FALSE(screen->syncSection()->syncNowRow()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->syncSection()->isSyncing(); }, 10000));
    EXPECT_EQ(barText(), QString::fromUtf8("Synced — everything is up to date"));
    EXPECT_FALSE(screen->syncSection()->syncNowRow()->isBusy());
    EXPECT_TRUE(screen->syncSection()->syncNowRow()->isEnabled());
    EXPECT_EQ(screen->syncSection()->lastSyncedRow()->subtitle(), "Just now");

    // Another approved device's snapshot with two clients: both arrive and the clients list shows them.
    test::SyncDevice peer(syncFolder.path(), "Van");
    peer.put("clients", test::clientRecord("c-1", "2025-03-14T09:05:07.250", "Ada"));
    peer.put("clients", test::clientRecord("c-2", "2025-03-14T09:05:07.250", "Grace"));
    // The order matters: the peer first asks to join, then this device approves it, and only then
    // does the peer export its two clients.
    peer.sync().ensureManifest();
    ASSERT_TRUE(sync.approveDevice(peer.id()));
    peer.sync().exportData();
    // Made just before the press, so it counts only the changes that this sync brings to the list.
    QSignalSpy clientsChanged(&providers.clientListProvider(), &ListNotifier::changed);
    click(screen->syncSection()->syncNowRow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->syncSection()->isSyncing(); }, 10000));
    EXPECT_EQ(barText(), QString::fromUtf8("Synced — 2 record(s) updated from other devices"));
    EXPECT_EQ(providers.clientListProvider().state().size(), 2u);
    // At least one signal, since the number of reloads is not part of the promise; the two clients
    // in the state are.
    EXPECT_GE(clientsChanged.size(), 1);
    EXPECT_EQ(runner.report().snapshotsMerged, 2); // the peer's snapshot and its journal, which has no lines yet

    // A folder that cannot be written: the failure's text after "Sync failed: ".
    QFile blocker(syncFolder.file("plain"));
    // An ordinary file at the place where the path set below needs a folder. No folder can be made
    // beneath a file, so the sync has to fail.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    sync.setSyncDirectory(syncFolder.file("plain") + "/inside");
    // The folder was changed on the service and not through the screen, so the rows are brought up
    // to date before the press.
    screen->refresh();
    click(screen->syncSection()->syncNowRow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->syncSection()->isSyncing(); }, 10000));
    EXPECT_TRUE(barText().startsWith("Sync failed: ")) << barText().toStdString();
    // Something has to follow the prefix, so that the user learns the reason. Its wording is left
    // open because it can differ between systems.
    EXPECT_GT(barText().size(), QStringLiteral("Sync failed: ").size());
}

TEST_F(SettingsScreenTest, EnableSyncWatchesTheFolderAndSetsTheReload)
{
    SyncService& sync = providers.syncServiceProvider();
    // Only the folder is set and no device name: that is enough for the switch to work.
    sync.setSyncDirectory(syncFolder.path());
    SettingsScreen* screen = showScreen();
    click(screen->syncSection()->enableSyncRow());
    EXPECT_TRUE(sync.syncEnabled());
    EXPECT_TRUE(screen->syncSection()->enableSyncRow()->toggle()->isChecked());
    EXPECT_TRUE(sync.isWatching());
    // Watching alone would not bring the lists up to date, so a callback for changed data has to
    // be in place as well.
    ASSERT_TRUE(static_cast<bool>(sync.onDataChanged()));
    // The second press reverses the first, and the watch ends with the switch.
    click(screen->syncSection()->enableSyncRow());
    EXPECT_FALSE(sync.syncEnabled());
    EXPECT_FALSE(sync.isWatching());
}

// Another folder chosen while sync is on is watched at once: a peer's snapshot written there arrives
// without a restart or a toggle.
TEST_F(SettingsScreenTest, ANewFolderWhileSyncIsOnMovesTheWatch)
{
    SyncService& sync = providers.syncServiceProvider();
    sync.setDeviceName("Front desk");
    sync.setSyncDirectory(syncFolder.path());
    sync.setSyncEnabled(true);
    ASSERT_TRUE(sync.isWatching());
    SettingsScreen* screen = showScreen();

    test::SharedFolder other;
    folderAnswer = other.path();
    // The device already has a name, so the chooser answers within the press and the checks below
    // need no wait.
    click(screen->syncSection()->syncDirectoryRow());
    EXPECT_EQ(screen->syncSection()->syncDirectoryRow()->subtitle(), other.path());
    // This alone would also hold if the old folder were still watched. The peer's client arriving
    // further down is what shows that the watch has moved.
    EXPECT_TRUE(sync.isWatching());

    test::SyncDevice peer(other.path(), "Van");
    peer.put("clients", test::clientRecord("c-1", "2025-03-14T09:05:07.250", "Ada"));
    peer.sync().ensureManifest();
    // This device may approve the peer because choosing the empty folder made it the founder there
    // too.
    ASSERT_TRUE(sync.approveDevice(peer.id()));
    peer.sync().exportData();
    // Nobody presses "Sync Now" here, so the client can only come through the watch. The long
    // limit leaves room for the quiet period before a change is taken in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return providers.clientListProvider().find("c-1") != nullptr; }, 15000));
}

// A folder that is not there when the watch starts (a mount not ready, the file-sharing tool still making
// it) is looked for until it comes; the sync card says so meanwhile.
TEST_F(SettingsScreenTest, AMissingSyncFolderIsShownAndLookedForUntilItAppears)
{
    SyncService& sync = providers.syncServiceProvider();
    // A path inside a folder that exists, but not made yet, so the test decides when it appears.
    const QString later = syncFolder.path() + "/not-yet";
    sync.setDeviceName("Front desk");
    sync.setSyncDirectory(later);
    sync.setSyncEnabled(true);
    // A short interval, so the folder is found well within the 5 seconds allowed below once it
    // exists.
    sync.setFolderRetryInterval(20);
    sync.startWatching(); // as start-up does
    EXPECT_FALSE(sync.isWatching());
    EXPECT_TRUE(sync.isFolderMissing());
    SettingsScreen* screen = showScreen();
    EXPECT_EQ(screen->syncSection()->syncDirectoryRow()->subtitle(), "Sync folder not found: " + later);
    // A change meanwhile is not published into a folder made on the local disk in the missing one's place.
    addClient("Grace");
    // Publishing has to refuse and leave the path alone. Making the folder here would hide the
    // real one from the user and would end the search with a wrong find.
    EXPECT_FALSE(sync.publisher().publishPending());
    EXPECT_FALSE(QFileInfo::exists(later));

    ASSERT_TRUE(QDir().mkpath(later));
    test::SyncDevice peer(later, "Van");
    peer.put("clients", test::clientRecord("c-1", "2025-03-14T09:05:07.250", "Ada"));
    peer.sync().ensureManifest(); // the peer founds the group there
    peer.sync().exportData();
    // The folder was made and filled without a word to this device, so the watch can only have
    // started through the repeated look.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sync.isWatching(); }, 5000));
    EXPECT_FALSE(sync.isFolderMissing());
    EXPECT_EQ(screen->syncSection()->syncDirectoryRow()->subtitle(), later);
    // What arrived while the folder could not be watched comes in after the quiet period.
    EXPECT_TRUE(QTest::qWaitFor([&] { return providers.clientListProvider().find("c-1") != nullptr; }, 15000));
    // And the change made meanwhile goes out once this device is approved there.
    sync.ensureManifest(); // this device's request, which the peer approves
    // The peer founded the group, so here it is the peer that approves. Until then this device may
    // not publish, which is why its request and the approval come before the next publishPending.
    ASSERT_TRUE(peer.sync().approveDevice(sync.deviceId()));
    EXPECT_TRUE(sync.publisher().publishPending());
    // The snapshot file is polled for, as it need not be there yet when publishPending returns.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(later + "/" + SyncService::snapshotFileName(sync.deviceId())); }, 15000));

    // Switching sync off ends the looking as well.
    sync.setSyncDirectory(syncFolder.path() + "/gone-again");
    // Sync is still on, so a missing folder is noticed as soon as it is set.
    EXPECT_TRUE(sync.isFolderMissing());
    sync.setSyncEnabled(false);
    EXPECT_FALSE(sync.isFolderMissing());
    // The folder still does not exist, yet the row shows the plain path: "Sync folder not found"
    // is said only while sync is on and looking for it.
    EXPECT_EQ(screen->syncSection()->syncDirectoryRow()->subtitle(), syncFolder.path() + "/gone-again");
}

// "Sync Now" on a device that an administrator has not approved yet shares nothing, and says so.
TEST_F(SettingsScreenTest, SyncNowWhileWaitingForApprovalSaysNothingWasShared)
{
    // The office comes first and so founds the group; the device under test can then only ask to
    // join.
    test::SyncDevice office(syncFolder.path(), "Office");
    office.sync().ensureManifest(); // the office founds the group
    SyncService& sync = providers.syncServiceProvider();
    sync.setDeviceName("Van");
    sync.setSyncDirectory(syncFolder.path());
    sync.ensureManifest(); // a request
    ASSERT_FALSE(sync.isApproved());
    // Gives the device something to share, so that the absent snapshot below means it was held
    // back and not that there was nothing to send.
    addClient("Ada");
    SettingsScreen* screen = showScreen();
    click(screen->syncSection()->syncNowRow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->syncSection()->isSyncing(); }, 10000));
    EXPECT_EQ(barText(),
              QString::fromUtf8("This device is waiting for approval — nothing from it has been shared yet"));
    // Besides the message, the folder itself has to show that nothing went out.
    EXPECT_FALSE(QFile::exists(syncFolder.file(SyncService::snapshotFileName(sync.deviceId()))));
}

// The business card: who sends the invoices and at what tax rate; the invoice dialog applies the rate.
TEST_F(SettingsScreenTest, TheBusinessCardSetsTheSenderAndTheTaxRateOfInvoices)
{
    addClient("Ada");
    providers.serviceCatalogServiceProvider().seedDefaults();
    providers.serviceCatalogProvider().refresh();
    SettingsScreen* screen = showScreen();
    SettingsRow* row = screen->businessSection()->businessRow();
    EXPECT_EQ(row->subtitle(), QString::fromUtf8("Not set — your name on every invoice · Tax 5.5%"));
    click(row);
    auto* dialog = openDialog<BusinessDialog>();
    ASSERT_NE(dialog, nullptr);
    // The dialog shows a percentage while the store holds a fraction: 5.5 here stands for 0.055.
    EXPECT_EQ(dialog->taxRateEdit()->text(), "5.5");
    dialog->nameEdit()->setText("Brightside Home Care");
    dialog->phoneEdit()->setText("(207) 555-0142");
    dialog->termsEdit()->setText("Payment due within 14 days");
    // One that is no number, one below the range and the upper bound itself, which is excluded.
    // Each refusal leaves the dialog open, so the same dialog takes the next value.
    for (const char* wrong : {"abc", "-1", "100"}) {
        dialog->taxRateEdit()->setText(wrong);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        EXPECT_EQ(dialog->errorOf(dialog->taxRateEdit()), "A percentage from 0 to under 100") << wrong;
        EXPECT_TRUE(dialog->isVisible());
    }
    dialog->taxRateEdit()->setText("8.25");
    // Pictures are written only when the environment variable names a folder for them; an ordinary
    // run skips this and none of the checks depend on it.
    if (qEnvironmentVariableIsSet("BRIGHTWICK_SCREENSHOTS"))
        dialog->grab().save(qEnvironmentVariable("BRIGHTWICK_SCREENSHOTS") + "/business_dialog.png");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(row->subtitle(), QString::fromUtf8("Brightside Home Care · Tax 8.25%"));
    if (qEnvironmentVariableIsSet("BRIGHTWICK_SCREENSHOTS"))
        screen->businessSection()->grab().save(qEnvironmentVariable("BRIGHTWICK_SCREENSHOTS") + "/business_card.png");
    // Read back from the store and not from the dialog or the row, to show that the values were
    // really saved. The 8.25 typed above is stored as 0.0825.
    const BusinessDetails stored = businessDetails(temp.store());
    EXPECT_EQ(stored.name, "Brightside Home Care");
    EXPECT_EQ(stored.phone, "(207) 555-0142");
    EXPECT_DOUBLE_EQ(stored.taxRate, 0.0825);
    EXPECT_EQ(stored.paymentTerms, "Payment due within 14 days");

    openAddInvoice(providers, screen);
    auto* invoice = openDialog<AddInvoiceDialog>();
    ASSERT_NE(invoice, nullptr);
    invoice->amountEdit()->setText("100");
    // 100 × 0.0825 = 8.25, so the total is 108.25. The dialog takes the rate just stored and not
    // the default of 5.5%.
    EXPECT_EQ(invoice->taxLabel()->text(), "Tax (8.25%): $8.25");
    EXPECT_EQ(invoice->totalLabel()->text(), "Total: $108.25");
    // Closes the dialog without saving an invoice.
    invoice->reject();
}

// The services page: the catalog the booking form offers, added to, edited, reordered and switched off.
TEST_F(SettingsScreenTest, TheServicesPageAddsEditsReordersAndDeactivatesServices)
{
    providers.serviceCatalogServiceProvider().seedDefaults();
    providers.serviceCatalogProvider().refresh();
    SettingsScreen* screen = showScreen();
    EXPECT_EQ(screen->businessSection()->servicesRow()->subtitle(), "7 services offered for booking");
    click(screen->businessSection()->servicesRow());
    auto* services = qobject_cast<ServicesScreen*>(navigator.top()->content());
    ASSERT_NE(services, nullptr);
    // Reads the provider anew on each call, so one lambda shows the order and the active state
    // after each step. An inactive entry gets " (off)" after its name.
    const auto names = [&] {
        QStringList out;
        for (const auto& entry : providers.serviceCatalogProvider().state())
            out << entry->name + (entry->active ? "" : " (off)");
        return out;
    };
    EXPECT_EQ(services->model()->rowCount(), 7);

    QTest::mouseClick(services->addButton(), Qt::LeftButton);
    auto* dialog = openDialog<ServiceDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->nameEdit()->setText("Oven Clean");
    dialog->priceEdit()->setText("-5");
    dialog->hoursEdit()->setText("0");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // One press reports both wrong fields, so the user need not correct them one at a time. A
    // price of 0 is allowed, but hours have to be above 0.
    EXPECT_EQ(dialog->errorOf(dialog->priceEdit()), "A price from $0.00 to $100,000.00");
    EXPECT_EQ(dialog->errorOf(dialog->hoursEdit()), "Hours above 0, at most 24");
    // The dollar sign and the thousands comma are accepted, and the third decimal is rounded to
    // whole cents: 1,060.555 becomes 1060.56.
    dialog->priceEdit()->setText("$1,060.555");
    dialog->hoursEdit()->setText("1.5");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(names().size(), 8);
    EXPECT_EQ(names().last(), "Oven Clean");
    // A new service goes to the end of the catalog. Its id is kept because its position changes
    // below.
    const QString oven = providers.serviceCatalogProvider().state().back()->id;
    EXPECT_EQ(providers.serviceCatalogProvider().find(oven)->basePrice, 1060.56);
    // Deletes the closed service dialog now. Otherwise openDialog could find it again in place of
    // the edit dialog opened later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // One place up: "Oven Clean" goes from index 7 to 6 and changes places with "Turnover Clean".
    services->move(oven, -1);
    EXPECT_EQ(names().at(6), "Oven Clean");
    EXPECT_EQ(names().at(7), "Turnover Clean");
    services->move(providers.serviceCatalogProvider().state().front()->id, -1); // the first stays first
    EXPECT_EQ(names().front(), "Regular Clean");
    // Switching off keeps the entry and its place; it is only marked, in the state and in the chip
    // on its card.
    services->toggleActive(oven);
    EXPECT_EQ(names().at(6), "Oven Clean (off)");
    EXPECT_EQ(services->model()->index(6, 0).data(cardrole::ChipText).toString(), "Inactive");
    if (qEnvironmentVariableIsSet("BRIGHTWICK_SCREENSHOTS"))
        services->window()->grab().save(qEnvironmentVariable("BRIGHTWICK_SCREENSHOTS") + "/services_page.png");
    services->showEditDialog(oven);
    dialog = openDialog<ServiceDialog>();
    ASSERT_NE(dialog, nullptr);
    // The field holds the plain number without the sign and the comma, and it shows the rounded
    // price that was stored.
    EXPECT_EQ(dialog->priceEdit()->text(), "1060.56");
    dialog->priceEdit()->setText("95");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_EQ(providers.serviceCatalogProvider().find(oven)->basePrice, 95.0);
    // Saving an edit must not switch the service on again.
    EXPECT_FALSE(providers.serviceCatalogProvider().find(oven)->active);
    navigator.pop();
    // There are eight entries now, but the inactive one is not offered and so not counted, and the
    // row follows without a call to refresh.
    EXPECT_EQ(screen->businessSection()->servicesRow()->subtitle(), "7 services offered for booking");
}

TEST_F(SettingsScreenTest, AppearanceControlsChangeTheThemeStateAndTheScaleLabelReadsBothEnds)
{
    SettingsScreen* screen = showScreen();
    ThemeNotifier& theme = providers.themeProvider();
    EXPECT_EQ(screen->appearanceSection()->scaleLabel()->text(), "100%");
    // The ends are taken from the slider itself, so the labels check its range as well: 50% at the
    // bottom, 200% at the top.
    screen->appearanceSection()->scaleSlider()->setValue(screen->appearanceSection()->scaleSlider()->minimum());
    EXPECT_EQ(screen->appearanceSection()->scaleLabel()->text(), "50%");
    EXPECT_DOUBLE_EQ(theme.state().uiScale, 0.5);
    screen->appearanceSection()->scaleSlider()->setValue(screen->appearanceSection()->scaleSlider()->maximum());
    EXPECT_EQ(screen->appearanceSection()->scaleLabel()->text(), "200%");
    screen->appearanceSection()->scaleSlider()->setFocus();
    // One step is 5 points, so 200% becomes 195%.
    QTest::keyClick(screen->appearanceSection()->scaleSlider(), Qt::Key_Left); // one step
    EXPECT_EQ(screen->appearanceSection()->scaleLabel()->text(), "195%");

    // The last family, to be told apart from the first, whose chip must not be checked after the
    // press.
    const QString other = themeFamilies().back().id;
    QTest::mouseClick(screen->appearanceSection()->themeChip(other), Qt::LeftButton);
    EXPECT_EQ(theme.state().familyId, other);
    EXPECT_TRUE(screen->appearanceSection()->themeChip(other)->isChecked());
    EXPECT_FALSE(screen->appearanceSection()->themeChip(themeFamilies().front().id)->isChecked());
    QTest::mouseClick(screen->appearanceSection()->variantControl()->segment(2), Qt::LeftButton);
    EXPECT_EQ(theme.state().variant, ThemeVariant::highContrast);
    click(screen->appearanceSection()->dyslexiaRow());
    EXPECT_TRUE(theme.state().dyslexiaFont);
    // The screen follows changes made elsewhere.
    theme.setVariant(ThemeVariant::light);
    // Index 1 is the light variant, as index 2 was high contrast above. The change went through
    // the notifier, so the control can only have moved by listening to it.
    EXPECT_EQ(screen->appearanceSection()->variantControl()->currentIndex(), 1);
}

TEST_F(SettingsScreenTest, BackupExportThenImportThroughTheScreenAsksAndKeepsAnAutomaticBackup)
{
    storeOneOfEachKind(); // Ada, her property and two notes, a cleaner, the catalog
    addClient("Grace");
    providers.syncServiceProvider().setDeviceName("Front desk");
    providers.syncServiceProvider().setSyncDirectory(syncFolder.path());
    providers.syncServiceProvider().setSyncEnabled(true);
    SettingsScreen* screen = showScreen();

    click(screen->dataSection()->exportRow());
    MessageBar* bar = MessageBar::current(&navigator);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->text().startsWith("Exported to " + temp.path() + "/Brightwick-backup-"));
    const QString exported = bar->text().mid(QStringLiteral("Exported to ").size());
    EXPECT_TRUE(QFile::exists(exported));
    ASSERT_NE(bar->actionButton(), nullptr);
    QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.front(), QUrl::fromLocalFile(temp.path()));

    // Cancelling the chooser: no message, nothing asked.
    fileAnswer.clear();
    click(screen->dataSection()->importRow());
    EXPECT_EQ(MessageBar::current(&navigator), nullptr);
    EXPECT_EQ(navigator.findChild<ConfirmDialog*>(), nullptr);

    // A file that cannot be read, one that is not JSON and one that is no object: refused at once.
    for (const auto& [name, bytes] : std::vector<std::pair<QString, std::string>>{
             {"missing.json", {}}, {"junk.json", "not json at all"}, {"list.json", "[1, 2]"}}) {
        fileAnswer = temp.path() + "/" + name;
        if (!bytes.empty())
            test::writeFileBytes(fileAnswer.toStdString(), bytes);
        click(screen->dataSection()->importRow());
        EXPECT_TRUE(barText().startsWith("Import failed: ")) << barText().toStdString();
        EXPECT_GT(barText().size(), QStringLiteral("Import failed: ").size());
        EXPECT_EQ(navigator.findChild<ConfirmDialog*>(), nullptr);
    }
    EXPECT_EQ(providers.clientListProvider().state().size(), 2u);

    // The data changes after the export; importing the backup asks, naming what is stored now and what the
    // backup holds, of every kind it replaces (the service catalog is never part of a backup).
    addClient("Hedy");
    providers.syncServiceProvider().setDeviceName("Van");
    providers.syncServiceProvider().setSyncEnabled(false);
    screen->refresh();
    const QStringList before = backups();
    fileAnswer = exported;
    click(screen->dataSection()->importRow());
    const QString question = answerConfirm(false);
    EXPECT_EQ(question, "The records stored now (3 clients, 1 property, 1 cleaner and 2 notes) will be replaced by "
                        "those of the backup (2 clients, 1 property, 1 cleaner and 2 notes).\n\nA backup of the "
                        "current data is saved to the Brightwick Backups folder first.");
    EXPECT_EQ(providers.clientListProvider().state().size(), 3u); // "Cancel" changed nothing
    EXPECT_EQ(backups(), before);

    click(screen->dataSection()->importRow());
    answerConfirm(true);
    EXPECT_EQ(providers.clientListProvider().state().size(), 2u); // the list reloaded
    const QString automatic = newBackup(before);
    ASSERT_FALSE(automatic.isEmpty());
    EXPECT_EQ(barText(), "Imported 6 records. The earlier data was saved to " + automatic);
    // The backup's settings came along, the sync card shows them, and the folder watch follows them.
    EXPECT_EQ(screen->syncSection()->deviceNameRow()->subtitle(), "Front desk");
    EXPECT_EQ(screen->syncSection()->syncDirectoryRow()->subtitle(), syncFolder.path());
    EXPECT_TRUE(screen->syncSection()->enableSyncRow()->toggle()->isChecked());
    EXPECT_TRUE(providers.syncServiceProvider().isWatching());
    // The automatic backup holds the three clients that were replaced.
    const RecordMap kept = RecordMap::parse(test::readFileBytes(automatic.toStdString()));
    EXPECT_EQ(kept["clients"].size(), 3u);
}

TEST_F(SettingsScreenTest, ClearAllDataAndDemoDataSayWhatWillGoOfEveryKindAndBackUpFirst)
{
    const QString clearText = "This will permanently delete all clients, properties, jobs, invoices, and cleaners. "
                              "Your app will be empty. This cannot be undone.";
    const QString demoText = "This will delete all existing data and replace it with sample demo data. Use this for "
                             "testing only.";
    storeOneOfEachKind();
    SettingsScreen* screen = showScreen();

    click(screen->dataSection()->clearRow());
    QString question = answerConfirm(false);
    // The default service catalog is not counted: clearing writes it again.
    EXPECT_EQ(question, clearText + "\n\nWill be removed: 1 client, 1 property, 1 cleaner and 2 notes. A backup is "
                                    "saved to the Brightwick Backups folder first.");
    EXPECT_EQ(providers.clientListProvider().state().size(), 1u);
    EXPECT_TRUE(backups().isEmpty());

    click(screen->dataSection()->clearRow());
    answerConfirm(true);
    EXPECT_TRUE(providers.clientListProvider().state().empty());
    EXPECT_TRUE(providers.noteListProvider().state().empty());
    EXPECT_TRUE(ServiceCatalogService::isDefaultCatalog(providers.serviceCatalogProvider().state())); // bookable
    ASSERT_EQ(backups().size(), 1);
    EXPECT_EQ(barText(), "All data cleared. A backup was saved to " + backupFolder() + "/" + backups().front());

    // Demo data over an empty store: nothing goes, nothing to back up.
    click(screen->dataSection()->demoRow());
    question = answerConfirm(false);
    EXPECT_EQ(question, demoText);
    EXPECT_TRUE(providers.clientListProvider().state().empty());
    click(screen->dataSection()->demoRow());
    answerConfirm(true);
    EXPECT_EQ(barText(), "Demo data loaded");
    EXPECT_EQ(providers.clientListProvider().state().size(), 15u);
    EXPECT_FALSE(providers.jobListProvider().state().empty());
    EXPECT_EQ(backups().size(), 1);

    // Again over the demo data: the demo records are backed up, then replaced.
    click(screen->dataSection()->demoRow());
    question = answerConfirm(true);
    EXPECT_EQ(question, demoText + "\n\nWill be removed: 15 clients, 15 properties, 15 jobs and 5 invoices. A backup "
                                   "is saved to the Brightwick Backups folder first.");
    EXPECT_EQ(backups().size(), 2);
    EXPECT_TRUE(barText().startsWith("Demo data loaded. A backup was saved to "));
    EXPECT_EQ(providers.clientListProvider().state().size(), 15u);
}

TEST_F(SettingsScreenTest, NotesAndServicesAloneAreStillBackedUpBeforeTheyGo)
{
    struct Case {
        const char* row;
        const char* done;
    };
    for (const Case& c : {Case{"clearDataRow", "All data cleared"}, Case{"demoDataRow", "Demo data loaded"}}) {
        SCOPED_TRACE(c.row);
        providers.noteListProvider().add(QStringLiteral("client-gone"), QStringLiteral("Keys under the mat"));
        temp.store().clear("service_catalog"); // a catalog of the user's own
        providers.serviceCatalogServiceProvider().create("Oven Clean", "Inside the oven", 60.0, 1.0, 0);
        providers.serviceCatalogProvider().refresh();
        SettingsScreen* screen = showScreen();
        const QStringList before = backups();

        click(rowNamed(screen, c.row));
        const QString question = answerConfirm(true);
        EXPECT_TRUE(
            question.endsWith("\n\nWill be removed: 1 note and 1 service. A backup is saved to the Brightwick Backups "
                              "folder first."))
            << question.toStdString();
        const QString backup = newBackup(before);
        ASSERT_FALSE(backup.isEmpty());
        EXPECT_EQ(barText(), QString::fromLatin1(c.done) + ". A backup was saved to " + backup);
        EXPECT_TRUE(providers.noteListProvider().state().empty());
        const RecordMap kept = RecordMap::parse(test::readFileBytes(backup.toStdString()));
        EXPECT_EQ(kept["notes"].size(), 1u);
        providers.seedServiceProvider().clearAll();
        providers.refreshAllLists();
    }
}

TEST_F(SettingsScreenTest, ABackupThatCannotBeWrittenStopsTheChange)
{
    const Client grace = addClient("Grace");
    // Exported while Grace is the only client. She is then removed and Ada added, so the store and
    // the backup hold one client each and only the name tells them apart.
    fileAnswer = providers.exportServiceProvider().exportToFile(); // a backup of Grace to import
    providers.clientListProvider().remove(grace.id);
    addClient("Ada");
    SettingsScreen* screen = showScreen();
    for (SettingsRow* row :
         {screen->dataSection()->clearRow(), screen->dataSection()->demoRow(), screen->dataSection()->importRow()}) {
        SCOPED_TRACE(row->objectName().toStdString());
        const QStringList before = backups();
        // Made anew for each row, before the press, so that the write that fails is the backup's
        // and not an earlier one.
        test::IoFaults faults;
        faults.failNth(io::Call::Write, 1, ENOSPC); // the automatic backup's first write
        click(row);
        answerConfirm(true);
        EXPECT_TRUE(barText().startsWith("Nothing was changed: the automatic backup failed: "))
            << barText().toStdString();
        // Nothing is left under a backup's name either, so a file that was only begun cannot be
        // taken for a whole backup.
        EXPECT_EQ(backups(), before);
        ASSERT_EQ(providers.clientListProvider().state().size(), 1u);
        // The count alone would not show an import that went through, since that also leaves one
        // client; it would be Grace.
        EXPECT_EQ(providers.clientListProvider().state().front()->firstName, "Ada");
    }
}

TEST_F(SettingsScreenTest, CheckForUpdatesShowsTheDialogForAnOfferAndAMessageOtherwise)
{
    // Made before the screen, which needs the server's address when it is built. The server is
    // given each answer before the row is pressed.
    test::HttpTestServer server;
    SettingsScreen* screen = showScreen(server.baseUrl());

    server.answerJson(R"({"update_available": false})");
    click(screen->updatesSection()->checkRow());
    // The answer comes over the network after the press, so the message is polled for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return barText() == "No updates available"; }, 10000));
    EXPECT_TRUE(screen->updatesSection()->checkRow()->isEnabled());

    server.answerJson(R"({"update_available": true, "latest_version": "1.0.9",
                          "download_url": "https://example.com/brightwick.dmg", "release_notes": "Faster sync"})");
    click(screen->updatesSection()->checkRow());
    auto* dialog = openDialog<UpdateDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("updateLatest")->text(), "Brightwick v1.0.9");
    EXPECT_EQ(dialog->findChild<QLabel*>("updateCurrent")->text(), "Current: v1.0.8");
    ASSERT_NE(dialog->notesBox(), nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("updateNotesText")->text(), "Faster sync");
    QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.findChild<UpdateDialog*>() == nullptr; }, 5000));
    // "Download" hands the address from the answer to the opener and closes the dialog; the screen
    // does not fetch the file itself.
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.front(), QUrl("https://example.com/brightwick.dmg"));

    // An offer without notes has no notes box; Escape closes the dialog as "Later".
    server.answerJson(R"({"update_available": true, "latest_version": "1.1.0"})");
    click(screen->updatesSection()->checkRow());
    dialog = openDialog<UpdateDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->notesBox(), nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.findChild<UpdateDialog*>() == nullptr; }, 5000));
    // Still the one address from before: Escape opened nothing.
    EXPECT_EQ(opener.opened.size(), 1);

    // An endpoint that is not there: "No updates available".
    SettingsScreen* offline = nullptr;
    // Only the platform is filled in here, since this screen is used for nothing but the update
    // check.
    SettingsSeams offlineSeams;
    offlineSeams.platform = {&opener, test::HttpTestServer::closedPortUrl()};
    navigator.setRoot(offline = new SettingsScreen(providers, navigator, offlineSeams));
    (void)QTest::qWaitForWindowExposed(&navigator);
    click(offline->updatesSection()->checkRow());
    // An endpoint that cannot be reached gives the same text as one with no update, so the user is
    // not troubled with a network error.
    ASSERT_TRUE(QTest::qWaitFor([&] { return barText() == "No updates available"; }, 15000));
}

TEST_F(SettingsScreenTest, TheAutoCheckSwitchCannotBeTurnedOff)
{
    SettingsScreen* screen = showScreen();
    SettingsRow* automatic = screen->updatesSection()->autoCheckRow();
    EXPECT_TRUE(automatic->toggle()->isChecked());
    // Pressing the row is the ordinary way to flip a switch on this screen, but this one has to
    // stay checked.
    click(screen->updatesSection()->autoCheckRow());
    EXPECT_TRUE(automatic->toggle()->isChecked());
}

TEST_F(SettingsScreenTest, CalendarCardWithTheScriptedBridge)
{
    SyncService& sync = providers.syncServiceProvider();
    SettingsScreen* screen = showScreen();
    // While calendar sync is off there is nothing to choose, so the row is hidden and not merely
    // disabled.
    EXPECT_FALSE(screen->calendarSection()->calendarRow()->isVisible());

    // Refused: the message, and the switch stays off.
    bridge->checkAccessAnswer = BridgeResult<bool>::ok(false);
    // Access is not there yet and the request for it is turned down as well; both answers have to
    // be no for the refusal to be final.
    bridge->requestAccessAnswer = BridgeResult<bool>::ok(false);
    click(screen->calendarSection()->syncRow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return barText() == "Calendar permission denied"; }, 5000));
    EXPECT_FALSE(sync.calendarSyncEnabled());
    EXPECT_FALSE(screen->calendarSection()->syncRow()->toggle()->isChecked());

    // Granted: on, and the calendar row appears.
    bridge->checkAccessAnswer = BridgeResult<bool>::ok(true);
    // The scripted request would still be refused, so access that the check already finds is
    // enough by itself.
    click(screen->calendarSection()->syncRow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sync.calendarSyncEnabled(); }, 5000));
    EXPECT_TRUE(screen->calendarSection()->calendarRow()->isVisible());
    EXPECT_EQ(screen->calendarSection()->calendarRow()->subtitle(), "Tap to choose a calendar");

    // No writable calendar.
    bridge->listCalendarsAnswer = BridgeResult<QList<DeviceCalendar>>::ok({test::makeCalendar("ro", true)});
    click(screen->calendarSection()->calendarRow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return barText() == "No writable calendars found"; }, 5000));

    // Two calendars: the dialog offers both; choosing the second stores its id.
    bridge->listCalendarsAnswer = BridgeResult<QList<DeviceCalendar>>::ok(
        {test::makeCalendar("work", false, QStringLiteral("Work"), 0xFFFF0000), test::makeCalendar("home", false)});
    click(screen->calendarSection()->calendarRow());
    SelectCalendarDialog* dialog = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (dialog = navigator.findChild<SelectCalendarDialog*>()) != nullptr; }, 5000));
    const QList<QPushButton*> options = dialog->options();
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[0]->text(), "Work");
    // The second calendar was made without a name, so the dialog shows a substitute text. What is
    // stored below is its id, "home".
    EXPECT_EQ(options[1]->text(), "Unnamed Calendar");
    QTest::mouseClick(options[1], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sync.calendarId() == QStringLiteral("home"); }, 5000));
    // The row says that a calendar is chosen, but not which one.
    EXPECT_EQ(screen->calendarSection()->calendarRow()->subtitle(), "Calendar selected");

    // Off again: always allowed, the row goes.
    click(screen->calendarSection()->syncRow());
    // No wait is needed here, unlike when switching on: turning calendar sync off does not depend
    // on an answer about access.
    EXPECT_FALSE(sync.calendarSyncEnabled());
    EXPECT_FALSE(screen->calendarSection()->calendarRow()->isVisible());
}

TEST_F(SettingsScreenTest, CalendarFileIsKeptInTheChosenFolderAndSaysWhenItCannotBe)
{
    SettingsScreen* screen = showScreen();
    CalendarSection* section = screen->calendarSection();
    CalendarFileWriter& file = providers.calendarFileProvider();
    EXPECT_FALSE(section->calendarFileRow()->toggle()->isChecked());
    EXPECT_EQ(section->calendarFileFolderRow()->subtitle(), "Not set \u2014 tap to choose a folder");

    // On without a folder asks for one; cancelling leaves it off, without a message.
    folderAnswer.clear();
    click(section->calendarFileRow());
    EXPECT_EQ(folderChooserOpened, 1);
    EXPECT_EQ(chooserStart, temp.path()); // the documents folder
    EXPECT_FALSE(file.isEnabled());
    EXPECT_FALSE(section->calendarFileRow()->toggle()->isChecked());
    EXPECT_EQ(barText(), "");

    // A folder: on, the file written there at once, its path shown.
    QTemporaryDir calendars;
    folderAnswer = calendars.path();
    click(section->calendarFileRow());
    const QString path = QDir(calendars.path()).filePath("brightwick-jobs.ics");
    EXPECT_TRUE(file.isEnabled());
    EXPECT_TRUE(section->calendarFileRow()->toggle()->isChecked());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(section->calendarFileFolderRow()->subtitle(), path);
    EXPECT_EQ(barText(), "Calendar file: " + path);

    // Another folder that is not there: said, and the file stays where it is.
    folderAnswer = calendars.path() + "/gone";
    click(section->calendarFileFolderRow());
    EXPECT_TRUE(barText().startsWith("Choosing the calendar file folder failed: The folder"))
        << barText().toStdString();
    EXPECT_EQ(file.filePath(), path);

    // A write in the background that fails shows on the card as it happens.
    ASSERT_TRUE(QDir(calendars.path()).removeRecursively());
    file.scheduleWrite();
    Q_EMIT file.timer().timeout(); // the quiet period ends
    EXPECT_TRUE(section->calendarFileFolderRow()->subtitle().startsWith("Not written: The folder"));

    // Off: the switch goes off and the path shows again.
    click(section->calendarFileRow());
    EXPECT_FALSE(file.isEnabled());
    EXPECT_EQ(section->calendarFileFolderRow()->subtitle(), path);
}

} // namespace
} // namespace brightwick
