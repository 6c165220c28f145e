// The navigation shell inside the root application: layout by width, the index across layouts, screens
// built anew, and the quiet update check after the first frame.
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "app.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "services/update_service.h"
#include "support/fake_url_opener.h"
#include "support/http_test_server.h"
#include "support/manual_timer_gui.h"
#include "support/screen_fixture_gui.h"
#include "support/temp_store.h"
#include "ui/screens/app_shell.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/navigation_bars.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/value_menu.h"

using namespace brightwick;

namespace {

// The root application in a plain window of the given width, shown.
struct ShellWindow {
    // With the default platform there is no URL opener, and the shell then makes no update check,
    // so layout tests run without network traffic. The manual timers are installed before the
    // window is shown, ahead of any message bar.
    explicit ShellWindow(int width, PlatformServices platform = {})
        : container(temp.store()), app(container, window, std::move(platform))
    {
        TimerSource::install(&window, &timers);
        window.resize(width, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    AppShell& shell() { return *app.shell(); }
    // Looked up afresh on each call, because choosing another destination replaces the screen. A
    // pointer kept across such a change may dangle.
    QWidget* screen() { return shell().currentScreen(); }
    // Handles the pending events after resizing, so the switch between rail and bottom bar is done
    // before the caller looks.
    void resize(int width)
    {
        window.resize(width, 700);
        QCoreApplication::processEvents();
    }
    void clickRail(int index) { QTest::mouseClick(shell().rail()->item(index), Qt::LeftButton); }
    // Takes the position in the bar, not a destination index. The two differ: Settings is item 4
    // here but the last of the nine on the rail.
    void clickBar(int item) { QTest::mouseClick(shell().bottomBar()->item(item), Qt::LeftButton); }

    // The order matters on the way out: the application goes first, then the window with its
    // message bars, then the timers they run on, and last the container and its store.
    test::TempStore temp;
    ProviderContainer container;
    test::ManualTimerSource timers; // the window's message bars run on it
    QWidget window;
    BrightwickApp app;
};

} // namespace

TEST(AppShell, ChoosesTheRailFrom840PixelsAndTheBottomBarBelow)
{
    struct Case {
        int width;
        bool wide;
    };
    // 840 and 839 sit on either side of the limit, so an off-by-one in the comparison fails one of
    // them. 1200 and 600 lie well inside each layout.
    for (const Case c : {Case{840, true}, Case{839, false}, Case{1200, true}, Case{600, false}}) {
        SCOPED_TRACE(c.width);
        ShellWindow w(c.width);
        // The limit applies to the shell's own width, so this first makes sure the shell fills the
        // window without margins.
        ASSERT_EQ(w.shell().width(), c.width);
        EXPECT_EQ(w.shell().isWideLayout(), c.wide);
        EXPECT_EQ(w.shell().rail()->isVisible(), c.wide);
        EXPECT_EQ(w.shell().bottomBar()->isVisible(), !c.wide);
        EXPECT_EQ(w.shell().currentIndex(), AppShell::dashboard);
        EXPECT_EQ(w.screen()->objectName(), "dashboardScreen");
        EXPECT_TRUE(w.screen()->isVisible());
    }
}

TEST(AppShell, RailOffersAllNineDestinationsAndTheBarFiveWithSettingsThenMore)
{
    ShellWindow w(1000);
    const QStringList rail{"Dashboard", "Book",       "Clients",  "Jobs",    "Calendar",
                           "Cleaners",  "Properties", "Invoices", "Settings"};
    ASSERT_EQ(w.shell().rail()->count(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(w.shell().rail()->item(i)->text(), rail[i]);
        EXPECT_EQ(w.shell().rail()->item(i)->accessibleName(), rail[i]);
    }
    // Five destinations plus "More". The bar can be read here although the window is wide, because
    // it is built in both layouts and merely hidden.
    ASSERT_EQ(w.shell().bottomBar()->count(), 6);
    const QStringList bar{"Dashboard", "Book", "Clients", "Jobs", "Settings", "More"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w.shell().bottomBar()->item(i)->text(), bar[i]);

    w.resize(700);
    w.clickBar(4);
    EXPECT_EQ(w.shell().currentIndex(), AppShell::settings);
    EXPECT_EQ(w.screen()->objectName(), "settingsScreen");
    EXPECT_TRUE(w.shell().bottomBar()->item(4)->isChecked());

    // The rail shows the same index again when the window widens.
    w.resize(1000);
    EXPECT_TRUE(w.shell().rail()->isVisible());
    EXPECT_TRUE(w.shell().rail()->item(AppShell::settings)->isChecked());
}

TEST(AppShell, ANarrowWindowReachesEveryDestinationThroughMoreAndHighlightsWhereTheUserIs)
{
    ShellWindow w(1000);
    w.clickRail(AppShell::invoices);
    ASSERT_EQ(w.screen()->objectName(), "invoicesScreen");

    // Narrowed on Invoices: the screen stays, and the bar highlights "More", not Dashboard.
    w.resize(700);
    ASSERT_FALSE(w.shell().isWideLayout());
    EXPECT_EQ(w.shell().currentIndex(), AppShell::invoices);
    EXPECT_TRUE(w.screen()->isVisible());
    ASSERT_EQ(w.shell().bottomBar()->count(), 6);
    EXPECT_EQ(w.shell().bottomBar()->item(AppShell::kMoreItem)->text(), "More");
    EXPECT_EQ(w.shell().bottomBar()->selectedIndex(), AppShell::kMoreItem);

    // "More" offers the four destinations the bar has no room for; each is reached from it, and "More"
    // stays highlighted on each.
    const auto menuOwner = [&] { return w.shell().bottomBar()->item(AppShell::kMoreItem); };
    // The window stays narrow, and each round starts from the destination the previous one
    // reached, so moving from one "More" destination to another is covered too.
    for (const int destination : AppShell::kMoreDestinations) {
        SCOPED_TRACE(AppShell::destinationLabel(destination).toStdString());
        w.clickBar(AppShell::kMoreItem);
        EXPECT_EQ(test::ScreenFixture::menuTexts(menuOwner(), "moreMenu"),
                  (QStringList{"Calendar", "Cleaners", "Properties", "Invoices"}));
        // The menu entries carry the destination index as text, so the choice does not depend on
        // label or position.
        test::ScreenFixture::choose(menuOwner(), "moreMenu", QString::number(destination));
        EXPECT_EQ(w.shell().currentIndex(), destination);
        EXPECT_EQ(w.screen()->objectName(), AppShell::screenObjectName(destination));
        EXPECT_EQ(w.shell().bottomBar()->selectedIndex(), AppShell::kMoreItem);
    }

    // On Jobs, opening "More" and closing it without a choice leaves Jobs highlighted.
    w.clickBar(3);
    ASSERT_EQ(w.shell().currentIndex(), AppShell::jobs);
    w.clickBar(AppShell::kMoreItem);
    auto* menu = menuOwner()->findChild<ValueMenu*>("moreMenu");
    ASSERT_NE(menu, nullptr);
    // Closing the menu stands for the user changing their mind: the click on "More" alone must not
    // move the highlight away from item 3, Jobs.
    menu->close();
    EXPECT_EQ(w.shell().currentIndex(), AppShell::jobs);
    EXPECT_EQ(w.shell().bottomBar()->selectedIndex(), 3);
}

TEST(AppShell, BuildsADestinationAnewWhenItIsChosenAgain)
{
    ShellWindow w(1000);
    QSignalSpy changed(&w.shell(), &AppShell::currentIndexChanged);
    w.clickRail(AppShell::clients);
    // A QPointer turns null when its widget is deleted, which lets the test notice the end of the
    // old screen without touching freed memory.
    QPointer<QWidget> first = w.screen();
    ASSERT_EQ(first->objectName(), "clientsScreen");

    // Choosing the destination on view keeps its screen.
    w.clickRail(AppShell::clients);
    EXPECT_EQ(w.screen(), first.data());

    w.clickRail(AppShell::jobs);
    w.clickRail(AppShell::clients);
    // Four clicks but three signals: the second click on Clients changed nothing and stayed
    // silent.
    EXPECT_EQ(changed.count(), 3);
    // The old screen may be deleted only once control is back in the event loop, so this waits
    // instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));
    EXPECT_EQ(w.screen()->objectName(), "clientsScreen");

    // An index outside the nine shows the dashboard.
    w.shell().setCurrentIndex(12);
    EXPECT_EQ(w.shell().currentIndex(), AppShell::dashboard);
    w.shell().setCurrentIndex(-1);
    EXPECT_EQ(w.screen()->objectName(), "dashboardScreen");
}

TEST(AppShell, OffersAnUpdateOnceAfterTheFirstFrameInAPersistentBar)
{
    // The server and its answer have to be ready before the window exists, because the check
    // starts by itself once the window is shown.
    test::HttpTestServer server;
    server.answerJson(R"({"update_available": true, "latest_version": "1.0.9",
                         "download_url": "https://example.com/brightwick-1.0.9.dmg", "release_notes": null})");
    test::FakeUrlOpener opener;
    ShellWindow w(1000, PlatformServices{&opener, server.baseUrl()});

    MessageBar* bar = nullptr;
    // The lambda stores the bar and tests it in one step, so bar is set as soon as the wait
    // succeeds. Five seconds is the upper limit, not a fixed delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (bar = MessageBar::current(&w.shell())) != nullptr; }, 5000));
    EXPECT_EQ(bar->text(), "Update available: v1.0.9");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->isPersistent());
    EXPECT_EQ(bar->duration(), std::chrono::milliseconds(8000));
    ASSERT_NE(bar->actionButton(), nullptr);
    EXPECT_EQ(bar->actionButton()->text(), "Download");
    ASSERT_EQ(server.targets().size(), 1);
    EXPECT_EQ(server.targets()[0], "/wp-json/larkmere/v1/updates/brightwick?current_version=1.0.8&platform=macos");

    // It stays when the shell repaints and the destination changes; the check is not repeated.
    QPointer<MessageBar> guard(bar);
    w.clickRail(AppShell::invoices);
    w.shell().repaint();
    // The manual timers jump a minute ahead without real waiting. An ordinary bar of 8 seconds
    // would be gone by then, but a persistent one stays.
    w.timers.advance(std::chrono::seconds(60)); // far past its nominal duration
    QCoreApplication::processEvents();
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(server.targets().size(), 1);

    QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0], QUrl("https://example.com/brightwick-1.0.9.dmg"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }));
}

TEST(AppShell, ShowsNothingWhenNoUpdateIsOfferedOrTheCheckFails)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
    };
    // The 500 answer carries a valid offer in its body, so only the status can keep the bar away.
    // The other two cases come with status 200 and test the body instead.
    for (const Case& c : {Case{"not offered", 200, R"({"update_available": false})"},
                          Case{"server error", 500, R"({"update_available": true, "latest_version": "2"})"},
                          Case{"not JSON", 200, "<html>"}}) {
        SCOPED_TRACE(c.name);
        test::HttpTestServer server;
        server.answer({c.status, "X", "application/json", c.body});
        test::FakeUrlOpener opener;
        ShellWindow w(1000, PlatformServices{&opener, server.baseUrl()});
        // The service exists only once the check has begun. Until then there is no object to spy
        // on, so the shell's own signal is awaited first.
        if (w.shell().updateService() == nullptr) {
            QSignalSpy started(&w.shell(), &AppShell::updateCheckStarted);
            ASSERT_TRUE(started.wait(5000));
        }
        QSignalSpy finished(w.shell().updateService(), &UpdateService::checkFinished);
        // Without waiting for the end, the missing bar would prove nothing, as the answer might
        // still be on its way.
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_EQ(MessageBar::current(&w.shell()), nullptr);
        EXPECT_EQ(server.targets().size(), 1);
    }
}

TEST(AppShell, WithoutAUrlOpenerMakesNoUpdateCheck)
{
    ShellWindow w(1000);
    // Runs the event loop for a while after the window is exposed, which gives a check the chance
    // to start if one were going to.
    QTest::qWait(50);
    EXPECT_EQ(w.shell().updateService(), nullptr);
}

TEST(BrightwickApp, AppliesTheThemeStateAndFollowsTheTextScale)
{
    ShellWindow w(1000);
    EXPECT_EQ(QApplication::font().pixelSize(), 14);
    // The base size of 14 pixels is multiplied by the scale: 14 times 1.5 is 21.
    w.container.themeProvider().setUiScale(1.5);
    EXPECT_EQ(QApplication::font().pixelSize(), 21);
    // The rail's labels grow with the scale.
    const int before = w.shell().rail()->item(0)->sizeHint().height();
    // Besides giving the smaller height to compare with, this returns the application-wide font to
    // its normal size for later tests.
    w.container.themeProvider().setUiScale(1.0);
    EXPECT_LT(w.shell().rail()->item(0)->sizeHint().height(), before);
}
