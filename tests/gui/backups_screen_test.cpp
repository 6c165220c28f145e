// The page of automatic backups over a real store, reached from the data card of the settings: the list
// newest first with its counts, restoring from it (backed up first, asked with the counts, restored), a
// damaged backup shown as damaged and refused. And the first start's dashboard: its greeting and its two
// ways in (the first client, the demo data through the settings' flow).
#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "services/backup_service.h"
#include "support/manual_timer_gui.h"
#include "support/temp_store.h"
#include "ui/dialogs/add_client_dialog.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/backups_screen.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/screens/settings/data_section.h"
#include "ui/screens/settings_screen.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/settings_rows.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {
namespace {

// Answers the open confirmation under `root`; its message.
QString answerConfirm(QWidget& root, bool yes)
{
    // The wait's result is dropped because the null check below reports a dialog that never came.
    ConfirmDialog* dialog = nullptr;
    (void)QTest::qWaitFor([&] { return (dialog = root.findChild<ConfirmDialog*>()) && dialog->isVisible(); }, 5000);
    // EXPECT rather than ASSERT, since ASSERT's bare return does not compile in a function that
    // returns a value; the explicit check then stops the null from being used.
    EXPECT_NE(dialog, nullptr);
    if (!dialog)
        return {};
    // Copied before the click, because answering ends the dialog and the pointer must not be used
    // after that.
    const QString message = dialog->message();
    QTest::mouseClick(yes ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
    (void)QTest::qWaitFor([&] { return root.findChild<ConfirmDialog*>() == nullptr; }, 5000);
    return message;
}

// Fixture with a store, its providers and a navigator for each test. Backups take their time from
// the member now, so a test moves to another day by assigning it before calling backupNow().
class BackupsScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyTallowTheme(buildTallowTheme(ThemeState{}));
        TimerSource::install(&navigator, &timers);
        // The clock captures this and reads now at each call, so later assignments take effect
        // without setting the clock again.
        providers.backupServiceProvider().setClock([this] { return now; });
    }
    void addClient(const QString& first)
    {
        providers.clientListProvider().add(first, "Lovelace", first + "@example.com", "555-0100",
                                           ClientType::residential);
    }
    // The settings in the navigator, and the page of backups opened from its data card.
    BackupsScreen* openPage()
    {
        auto* settings = new SettingsScreen(providers, navigator);
        navigator.setRoot(settings);
        navigator.resize(800, 700);
        navigator.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&navigator));
        SettingsRow* row = settings->dataSection()->backupsRow();
        // Clicks near the left edge at mid-height instead of the row's centre, which is where
        // mouseClick() aims by default.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
        auto* page = navigator.findChild<BackupsScreen*>();
        EXPECT_NE(page, nullptr);
        if (page) {
            // The list must have arrived before the callers count rows or read indexes.
            page->waitForList();
            // Fatal mode aborts the run when the model breaks the item model contract. The page
            // owns the tester, so both go together.
            new QAbstractItemModelTester(page->model(), QAbstractItemModelTester::FailureReportingMode::Fatal, page);
        }
        return page;
    }
    QStringList titles(BackupsScreen* page) const
    {
        QStringList out;
        for (int row = 0; row < page->model()->rowCount(); ++row)
            out << page->model()->index(row, 0).data(Qt::DisplayRole).toString();
        return out;
    }
    QString barText()
    {
        MessageBar* bar = MessageBar::current(&navigator);
        return bar ? bar->text() : QString();
    }
    // The copies saved ahead of a restore, recognised by file name alone; daily backups do not
    // match the pattern.
    QStringList beforeChange()
    {
        return QDir(providers.backupServiceProvider().folder())
            .entryList({QStringLiteral("Brightwick-before-change-*.json")}, QDir::Files);
    }

    // The store comes first because the providers are built from it. Members are destroyed in
    // reverse order, so the navigator and its screens go before the timers, providers and store
    // they use.
    test::TempStore temp;
    ProviderContainer providers{temp.store()};
    test::ManualTimerSource timers;
    Navigator navigator;
    DateTime now = DateTime::fromLocal(2027, 1, 4, 9, 30);
};

TEST_F(BackupsScreenTest, RestoringFromTheListBacksUpFirstAsksWithTheCountsAndRestores)
{
    addClient("Ada");
    providers.backupServiceProvider().backupNow(BackupKind::daily); // Monday: Ada
    // A day later, so the two backups have different times and the newest-first order can be
    // checked: Tuesday in row 0, Monday in row 1.
    now = DateTime::fromLocal(2027, 1, 5, 9, 30);
    addClient("Grace");
    addClient("Edsger");
    providers.backupServiceProvider().backupNow(BackupKind::daily); // Tuesday: three clients

    BackupsScreen* page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->model()->rowCount(), 2);
    EXPECT_EQ(titles(page), (QStringList{"Tue, Jan 5, 2027 at 9:30\u202fAM", "Mon, Jan 4, 2027 at 9:30\u202fAM"}));
    const QStringList lines = page->model()->index(1, 0).data(cardrole::Lines).toStringList();
    // Guards the two indexed reads that follow.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "1 client");
    EXPECT_TRUE(lines[1].startsWith("Daily · ")) << lines[1].toStdString();

    // Monday's backup: the page goes, the settings ask with the counts, and back up before restoring.
    page->listView()->activate(page->model()->index(1, 0), BackupsScreen::restorePart);
    // Depth 0 means the backups page has been popped and the settings, the root, are on top again
    // to ask the question.
    EXPECT_EQ(navigator.depth(), 0);
    const QString question = answerConfirm(navigator, true);
    EXPECT_EQ(question, "The records stored now (3 clients) will be replaced by those of the backup (1 client).\n\n"
                        "A backup of the current data is saved to the Brightwick Backups folder first.");
    ASSERT_EQ(beforeChange().size(), 1);
    EXPECT_TRUE(barText().startsWith("Imported 1 records. The earlier data was saved to ")) << barText().toStdString();
    // Three clients became one, so the restore replaced the records rather than merging them; the
    // assertion also protects front() below.
    ASSERT_EQ(providers.clientListProvider().state().size(), 1u);
    EXPECT_EQ(providers.clientListProvider().state().front()->firstName, "Ada");

    // The backup made before it is in the list, newest first, and holds the three clients.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the page popped before
    // openPage() takes the first BackupsScreen it finds under the navigator, so the popped page
    // has to be deleted by now or it could be returned in place of the new one.
    page = openPage();
    ASSERT_NE(page, nullptr);
    // Two daily backups plus the one saved just before the restore.
    ASSERT_EQ(page->model()->rowCount(), 3);
    EXPECT_EQ(page->backups().front().kind, BackupKind::beforeChange);
    // The first count is that of the clients: Ada, Grace and Edsger were stored when this backup
    // was made.
    EXPECT_EQ(page->backups().front().counts[0], 3);
}

TEST_F(BackupsScreenTest, ADamagedBackupIsShownAsDamagedAndCannotBeRestored)
{
    addClient("Ada");
    const QString path = providers.backupServiceProvider().backupNow(BackupKind::daily);
    // Cutting the last three bytes leaves the file in place, and so in the list, but with
    // incomplete content.
    QFile(path).resize(QFile(path).size() - 3);
    // Added after the backup, so the store holds two clients against the backup's one, and a
    // restore that went through would show in the final count.
    addClient("Grace");

    BackupsScreen* page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->model()->rowCount(), 1);
    EXPECT_TRUE(page->backups().front().damaged);
    EXPECT_EQ(page->model()->index(0, 0).data(cardrole::ChipText).toString(), "Damaged");
    EXPECT_TRUE(page->model()->index(0, 0).data(cardrole::Lines).toStringList().front().startsWith("Damaged: "));

    page->listView()->activate(page->model()->index(0, 0), BackupsScreen::restorePart);
    EXPECT_EQ(navigator.findChild<ConfirmDialog*>(), nullptr);
    EXPECT_TRUE(barText().startsWith("This backup is damaged and cannot be restored")) << barText().toStdString();
    EXPECT_EQ(providers.clientListProvider().state().size(), 2u);
    // The refusal comes before any safety copy is written, so a damaged backup leaves no extra
    // file behind.
    EXPECT_TRUE(beforeChange().isEmpty());
}

TEST_F(BackupsScreenTest, NoBackupsYetSaysSo)
{
    BackupsScreen* page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->model()->rowCount(), 0);
    // isVisible() is true only if the ancestors are shown too, which openPage() has seen to.
    EXPECT_TRUE(page->emptyState()->isVisible());
}

// The first start: the app over a store that never started, the shell's dashboard first.
struct FirstStartWindow {
    explicit FirstStartWindow(bool startedBefore) : container(temp.store())
    {
        // A temporary second container over the same store records an earlier start, so the start
        // noted next is no longer the first.
        if (startedBefore)
            ProviderContainer(temp.store()).noteStart();
        // Noted before the app is built, so the dashboard is created with the start already
        // recorded.
        container.noteStart();
        app = std::make_unique<BrightwickApp>(container, window);
        TimerSource::install(&window, &timers);
        window.resize(1200, 800);
        window.show();
        // EXPECT because the ASSERT macros return from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Null when the shell is showing another screen, hence the null checks in the tests.
    DashboardScreen* dashboard() { return qobject_cast<DashboardScreen*>(app->shell()->currentScreen()); }

    test::TempStore temp;
    ProviderContainer container;
    test::ManualTimerSource timers;
    QWidget window;
    std::unique_ptr<BrightwickApp> app;
};

TEST(FirstStartTest, TheGreetingSaysWelcomeOnlyOnAFirstStartOfAnEmptyStore)
{
    applyTallowTheme(buildTallowTheme(ThemeState{}));
    struct Case {
        bool startedBefore;
        bool withClient;
        const char* greeting;
        bool offersWaysIn;
    };
    // Each of the two later cases breaks one condition of the welcome: an earlier start, or a
    // client in the store. Either is enough for the usual greeting and no ways in.
    for (const Case& c : {Case{false, false, "Welcome to Brightwick", true}, Case{true, false, "Welcome back!", false},
                          Case{false, true, "Welcome back!", false}}) {
        SCOPED_TRACE(c.greeting);
        FirstStartWindow w(c.startedBefore);
        // The client arrives after the window is up, so the greeting has to reflect a list that
        // changed since the start.
        if (c.withClient)
            w.container.clientListProvider().add("Ada", "Lovelace", "ada@example.com", "555", {});
        ASSERT_NE(w.dashboard(), nullptr);
        EXPECT_EQ(w.dashboard()->welcomeLabel()->text(), c.greeting);
        EXPECT_EQ(w.dashboard()->isFirstStartShown(), c.offersWaysIn);
        EXPECT_EQ(w.container.storageProvider().getSetting("first_started_at").has_value(), true);
    }
}

TEST(FirstStartTest, TheTwoWaysInAddAClientOrLoadTheDemoData)
{
    applyTallowTheme(buildTallowTheme(ThemeState{}));
    FirstStartWindow w(false);
    DashboardScreen* dashboard = w.dashboard();
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(dashboard->isFirstStartShown());

    QTest::mouseClick(dashboard->firstClientButton(), Qt::LeftButton);
    // Looked up without waiting, so the click itself must have opened the dialog.
    auto* dialog = dashboard->findChild<AddClientDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Cancelled, so no client is added and the store is still empty when the demo data is tried.
    dialog->reject();

    QTest::mouseClick(dashboard->demoDataButton(), Qt::LeftButton);
    // The button leads to the settings, whose own flow asks for confirmation before loading
    // anything.
    EXPECT_EQ(w.app->shell()->currentIndex(), AppShell::settings);
    const QString question = answerConfirm(w.window, true);
    EXPECT_TRUE(question.startsWith("This will delete all existing data and replace it with sample demo data."));
    EXPECT_FALSE(w.container.clientListProvider().state().empty());

    // Back on the dashboard, records exist: the usual greeting.
    w.app->shell()->setCurrentIndex(AppShell::dashboard);
    // Asked of the shell again instead of reusing the earlier pointer, so the checks apply to the
    // screen shown now.
    ASSERT_NE(w.dashboard(), nullptr);
    EXPECT_EQ(w.dashboard()->welcomeLabel()->text(), "Welcome back!");
    EXPECT_FALSE(w.dashboard()->isFirstStartShown());
}

} // namespace
} // namespace brightwick
