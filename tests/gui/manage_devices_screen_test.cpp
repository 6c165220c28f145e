// Two devices set up through their settings screens over one shared folder (each with its own store in a
// temporary documents folder), and the manage devices page: founding, a pending request, approval,
// records travelling with "Sync Now", promotion, removal, and the page of a device that is no
// administrator.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/crypto/signing.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "services/sync_service.h"
#include "support/sync_devices.h"
#include "support/temp_store.h"
#include "ui/dialogs/device_name_dialog.h"
#include "ui/screens/manage_devices_screen.h"
#include "ui/screens/settings/sync_section.h"
#include "ui/screens/settings_screen.h"
#include "ui/screens/sync_log_screen.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/settings_rows.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {
namespace {

// One installation: its store, its container, its window with the settings screen.
struct Device {
    explicit Device(const QString& folder)
    {
        SettingsSeams seams;
        seams.chooseFolder = [folder](QWidget*, const QString&) { return folder; };
        screen = new SettingsScreen(providers, navigator, seams);
        navigator.setRoot(screen);
        navigator.resize(800, 700);
        navigator.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    }
    SyncService& sync() { return providers.syncServiceProvider(); }
    QString bar()
    {
        MessageBar* current = MessageBar::current(&navigator);
        return current ? current->text() : QString();
    }
    void click(const char* row)
    {
        auto* found = screen->findChild<SettingsRow*>(QString::fromLatin1(row));
        ASSERT_NE(found, nullptr);
        ASSERT_TRUE(found->isEnabled()) << row;
        QTest::mouseClick(found, Qt::LeftButton, {}, QPoint(20, found->height() / 2));
    }
    // Chooses the sync folder through the screen, naming the device in the dialog that comes first.
    void joinFolder(const QString& name)
    {
        click("syncDirectoryRow");
        DeviceNameDialog* dialog = nullptr;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (dialog = navigator.findChild<DeviceNameDialog*>()) != nullptr; }, 5000));
        QTest::keyClicks(dialog->field(), name);
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sync().syncDirectory().has_value(); }, 5000));
    }
    void syncNow()
    {
        click("syncNowRow");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->syncSection()->isSyncing(); }, 10000));
    }
    // Opens the manage devices page from the settings screen; it has read the manifest when it returns.
    ManageDevicesScreen* openDevices()
    {
        click("manageDevicesRow");
        auto* page = qobject_cast<ManageDevicesScreen*>(navigator.top() ? navigator.top()->content() : nullptr);
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 5000));
        }
        return page;
    }
    void back()
    {
        navigator.pop();
        QCoreApplication::processEvents();
    }

    test::TempStore temp;
    ProviderContainer providers{temp.store()};
    Navigator navigator;
    SettingsScreen* screen = nullptr;
};

// Clicks a painted button of a row.
void clickPart(CardListView* list, int row, int part)
{
    const QModelIndex index = list->model()->index(row, 0);
    const QRect rowRect = list->visualRect(index);
    auto* delegate = qobject_cast<CardDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    for (const CardPart& p : delegate->parts(rowRect, index))
        if (p.id == part) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p.rect.center());
            return;
        }
    FAIL() << "row " << row << " has no part " << part;
}

int rowOf(QAbstractItemModel* model, const QString& name)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == name)
            return row;
    return -1;
}

// The row's buttons: how many parts it offers.
int partsOf(CardListView* list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    return static_cast<int>(
        qobject_cast<CardDelegate*>(list->itemDelegate())->parts(list->visualRect(index), index).size());
}

void chooseInMenu(QWidget* owner, const QString& text)
{
    auto* menu = owner->findChild<ValueMenu*>(QStringLiteral("deviceMenu"));
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions())
        if (action->text() == text) {
            action->trigger();
            menu->close();
            return;
        }
    FAIL() << "no entry " << text.toStdString();
}

QStringList menuTexts(QWidget* owner)
{
    QStringList texts;
    if (auto* menu = owner->findChild<ValueMenu*>(QStringLiteral("deviceMenu")))
        for (QAction* action : menu->actions())
            texts << action->text();
    return texts;
}

class ManageDevicesTest : public ::testing::Test {
protected:
    void SetUp() override { applyTallowTheme(buildTallowTheme(ThemeState{})); }
    test::SharedFolder folder;
};

TEST_F(ManageDevicesTest, TwoDevicesSetUpThroughTheScreens)
{
    Device a(folder.path());
    Device b(folder.path());

    // A founds the group from its settings and shares two clients.
    a.joinFolder("Front Desk");
    EXPECT_TRUE(a.sync().isAdmin());
    a.providers.clientListProvider().add("Ada", "Lovelace", "ada@example.com", "555-0100", ClientType::residential);
    a.providers.clientListProvider().add("Grace", "Hopper", "grace@example.com", "555-0101", ClientType::commercial);
    a.syncNow();

    // B chooses the same folder and waits as pending.
    b.joinFolder("Laptop");
    EXPECT_FALSE(b.sync().isApproved());
    EXPECT_FALSE(b.sync().isAdmin());

    // B's page: no administrator actions anywhere, and the note.
    ManageDevicesScreen* bPage = b.openDevices();
    ASSERT_NE(bPage, nullptr);
    new QAbstractItemModelTester(bPage->devices(), bPage->devices());
    new QAbstractItemModelTester(bPage->pending(), bPage->pending());
    EXPECT_FALSE(bPage->isAdmin());
    ASSERT_EQ(bPage->devices()->rowCount(), 1);
    EXPECT_EQ(partsOf(bPage->deviceList(), 0), 0);
    ASSERT_EQ(bPage->pending()->rowCount(), 1);
    EXPECT_EQ(bPage->pending()->index(0, 0).data().toString(), "Laptop");
    EXPECT_EQ(partsOf(bPage->pendingList(), 0), 0);
    EXPECT_TRUE(bPage->adminNote()->isVisible());
    b.back();

    // A's page: its own row has the badge and no menu; B's request has approve and reject.
    ManageDevicesScreen* aPage = a.openDevices();
    ASSERT_NE(aPage, nullptr);
    EXPECT_TRUE(aPage->isAdmin());
    EXPECT_FALSE(aPage->adminNote()->isVisible());
    ASSERT_EQ(aPage->devices()->rowCount(), 1);
    EXPECT_TRUE(aPage->devices()->index(0, 0).data(Qt::AccessibleTextRole).toString().contains("This device"));
    EXPECT_EQ(partsOf(aPage->deviceList(), 0), 0);
    ASSERT_EQ(aPage->pending()->rowCount(), 1);
    EXPECT_EQ(partsOf(aPage->pendingList(), 0), 2);
    clickPart(aPage->pendingList(), 0, DeviceRowDelegate::approvePart);
    EXPECT_EQ(a.bar(), "Laptop approved");
    EXPECT_EQ(aPage->pending()->rowCount(), 0);
    ASSERT_EQ(aPage->devices()->rowCount(), 2);
    const int bRow = rowOf(aPage->devices(), "Laptop");
    ASSERT_GE(bRow, 0);
    EXPECT_TRUE(aPage->devices()->index(bRow, 0).data(Qt::AccessibleTextRole).toString().contains("Member"));
    a.back();

    // B's "Sync Now" brings A's records into B's lists.
    b.syncNow();
    EXPECT_EQ(b.bar(), QString::fromUtf8("Synced — 2 record(s) updated from other devices"));
    EXPECT_EQ(b.providers.clientListProvider().state().size(), 2u);

    // A promotes B (a member's menu offers both entries).
    aPage = a.openDevices();
    ASSERT_NE(aPage, nullptr);
    const int member = rowOf(aPage->devices(), "Laptop");
    ASSERT_GE(member, 0);
    clickPart(aPage->deviceList(), member, DeviceRowDelegate::menuPart);
    EXPECT_EQ(menuTexts(aPage), (QStringList{"Promote to Admin", "Remove Device"}));
    chooseInMenu(aPage, "Promote to Admin");
    EXPECT_TRUE(b.sync().isAdmin());
    EXPECT_TRUE(aPage->devices()
                    ->index(rowOf(aPage->devices(), "Laptop"), 0)
                    .data(Qt::AccessibleTextRole)
                    .toString()
                    .contains("Admin"));
    a.back();

    // B removes A: another administrator's menu offers only removal, and it asks first.
    bPage = b.openDevices();
    ASSERT_NE(bPage, nullptr);
    EXPECT_TRUE(bPage->isAdmin());
    const int aRow = rowOf(bPage->devices(), "Front Desk");
    ASSERT_GE(aRow, 0);
    clickPart(bPage->deviceList(), aRow, DeviceRowDelegate::menuPart);
    EXPECT_EQ(menuTexts(bPage), QStringList{"Remove Device"});
    chooseInMenu(bPage, "Remove Device");
    ConfirmDialog* confirm = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (confirm = b.navigator.findChild<ConfirmDialog*>()) != nullptr; }, 5000));
    EXPECT_EQ(confirm->message(),
              "Remove \"Front Desk\" from this sync group? They will need to be re-approved to rejoin.");
    QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
    (void)QTest::qWaitFor([&] { return b.navigator.findChild<ConfirmDialog*>() == nullptr; }, 5000);
    EXPECT_EQ(bPage->devices()->rowCount(), 2); // "Cancel" left the manifest alone
    clickPart(bPage->deviceList(), aRow, DeviceRowDelegate::menuPart);
    chooseInMenu(bPage, "Remove Device");
    ASSERT_TRUE(QTest::qWaitFor([&] { return (confirm = b.navigator.findChild<ConfirmDialog*>()) != nullptr; }, 5000));
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bPage->devices()->rowCount() == 1; }, 5000));
    EXPECT_EQ(rowOf(bPage->devices(), "Front Desk"), -1);
    b.back();

    // A is no longer an administrator: its page offers nothing and shows the note.
    aPage = a.openDevices();
    ASSERT_NE(aPage, nullptr);
    EXPECT_FALSE(aPage->isAdmin());
    EXPECT_TRUE(aPage->adminNote()->isVisible());
    for (int row = 0; row < aPage->devices()->rowCount(); ++row)
        EXPECT_EQ(partsOf(aPage->deviceList(), row), 0);
}

TEST_F(ManageDevicesTest, RejectingRemovesTheRequestSilentlyAndNoFolderShowsTheEmptyState)
{
    Device a(folder.path());
    a.joinFolder("Desk");
    test::SyncDevice other(folder.path(), "Phone");
    other.sync().ensureManifest();

    ManageDevicesScreen* page = a.openDevices();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->pending()->rowCount(), 1);
    EXPECT_TRUE(page->pending()->index(0, 0).data(Qt::AccessibleTextRole).toString().contains("Requested: 20"));
    const QString barBefore = a.bar();
    clickPart(page->pendingList(), 0, DeviceRowDelegate::rejectPart);
    EXPECT_EQ(page->pending()->rowCount(), 0);
    EXPECT_EQ(a.bar(), barBefore); // no message
    EXPECT_TRUE(page->findChild<QWidget*>("noPendingDevices")->isVisible());

    // The refresh button shows the progress indicator and reads again.
    auto* refresh = a.navigator.top()->findChild<QToolButton*>("manageDevicesRefresh");
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->toolTip(), "Refresh");
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_TRUE(page->isLoading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 5000));

    // Without a readable manifest: "No sync directory configured".
    QFile::remove(folder.file("sync-manifest.json"));
    QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 5000));
    EXPECT_TRUE(page->findChild<QWidget*>("manageDevicesNone")->isVisible());
}

// A group founded before signatures: the page says its devices are not verified and offers "Secure this
// group"; once secured it shows the fingerprints, and the sync log names the unsigned snapshot it refuses.
TEST_F(ManageDevicesTest, AnUnverifiedGroupIsSecuredFromThePageAndARefusedSnapshotIsNamedInTheLog)
{
    Device a(folder.path());
    // The manifest as a build without signatures wrote it, with A as its administrator.
    test::writeFileBytes(
        folder.file("sync-manifest.json").toStdString(),
        manifest::found(a.sync().deviceId().toStdString(), "Front Desk", "2026-11-01T10:00:00.000Z").dump(2));
    a.joinFolder("Front Desk");
    test::SyncDevice laptop(folder.path(), "Laptop");
    laptop.sync().ensureManifest();
    ASSERT_TRUE(a.sync().approveDevice(laptop.id()));
    laptop.sync().exportData(); // publishes its key in its entry

    ManageDevicesScreen* page = a.openDevices();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->trustText().startsWith("This group's devices are not verified"))
        << page->trustText().toStdString();
    auto* secure = page->findChild<QPushButton*>("secureGroupButton");
    ASSERT_NE(secure, nullptr);
    ASSERT_TRUE(secure->isVisible());
    const QString laptopPrint =
        QString::fromStdString(crypto::fingerprint(laptop.sync().signingKey()->publicKeyText()));
    const QString ownPrint = QString::fromStdString(crypto::fingerprint(a.sync().signingKey()->publicKeyText()));
    EXPECT_TRUE(page->devices()
                    ->index(rowOf(page->devices(), "Laptop"), 0)
                    .data(Qt::AccessibleTextRole)
                    .toString()
                    .endsWith("Key: " + laptopPrint));

    QTest::mouseClick(secure, Qt::LeftButton);
    EXPECT_EQ(a.bar(), "Group secured: its devices are signed in");
    EXPECT_FALSE(secure->isVisible());
    EXPECT_TRUE(page->trustText().startsWith("Signed group. Group key: " + ownPrint + "\nThis device: " + ownPrint));
    EXPECT_TRUE(page->devices()
                    ->index(rowOf(page->devices(), "Laptop"), 0)
                    .data(Qt::AccessibleTextRole)
                    .toString()
                    .endsWith("Key: " + laptopPrint));
    EXPECT_TRUE(laptop.sync().groupTrust(*laptop.sync().readManifest()).membership.keyOf(laptop.id().toStdString()));
    a.back();

    // Someone writes an unsigned snapshot in the laptop's name: "Sync Now" passes it over, the log names it.
    RecordMap forged = RecordMap{{"deviceId", laptop.id().toStdString()}, {"exportedAt", "2026-12-01T10:00:00.000Z"}};
    forged["clients"] = RecordMap::array({test::clientRecord("forged", "2026-12-01T10:00:00.000")});
    test::writeFileBytes(folder.file(SyncService::snapshotFileName(laptop.id())).toStdString(), forged.dump(2));
    a.syncNow();
    EXPECT_FALSE(a.sync().lastImport().passedOver.empty());
    a.click("syncLogRow");
    auto* log = qobject_cast<SyncLogScreen*>(a.navigator.top() ? a.navigator.top()->content() : nullptr);
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log->isLoading(); }, 5000));
    EXPECT_EQ(log->passedOverText(),
              "Passed over at the last import:\nbrightwick_" + laptop.id() + ".json: not signed by an approved device");
    EXPECT_FALSE(a.temp.store().get("clients", "forged"));
}

} // namespace
} // namespace brightwick
