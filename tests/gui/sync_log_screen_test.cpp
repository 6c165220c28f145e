// The sync log page: the change log newest first with each entry's lines, and the empty state when the
// log is missing or malformed or no folder is set.
#include <QAbstractItemModelTester>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "services/sync_service.h"
#include "support/sync_devices.h"
#include "support/temp_store.h"
#include "ui/screens/sync_log_screen.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/navigator.h"

namespace brightwick {
namespace {

// Holds what the page needs: a store, the providers over it, a navigator to show it in and a
// folder for the log. No sync folder is set here, so a test that wants its log read must set one.
class SyncLogScreenTest : public ::testing::Test {
protected:
    void SetUp() override { applyTallowTheme(buildTallowTheme(ThemeState{})); }

    // Opens the page over a plain root widget and returns once its first load is over. Loading is
    // checked before the event loop runs again, so the page must start its read on opening and
    // finish it later. The pointer is good only while the page stays on the navigator.
    SyncLogScreen* open()
    {
        navigator.setRoot(new QWidget);
        navigator.resize(700, 600);
        navigator.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&navigator));
        SyncLogScreen::open(providers, navigator);
        auto* screen = qobject_cast<SyncLogScreen*>(navigator.top()->content());
        EXPECT_TRUE(screen->isLoading());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
        return screen;
    }
    void writeLog(const std::string& text)
    {
        test::writeFileBytes(folder.file("sync-changelog.json").toStdString(), text);
    }

    // Declaration order matters: the providers are built from the store, and members are destroyed
    // in reverse, so the navigator and its pages go before the providers and the store.
    test::TempStore temp;
    ProviderContainer providers{temp.store()};
    Navigator navigator;
    test::SharedFolder folder;
};

TEST_F(SyncLogScreenTest, ShowsTheEntriesNewestFirst)
{
    // Set before opening, because the page reads the log as it opens.
    providers.syncServiceProvider().setSyncDirectory(folder.path());
    writeLog(R"([
        {"timestamp": "2025-01-05T14:07:00.000Z", "deviceName": "Van", "action": "create", "recordType": "client",
         "recordId": "c-1"},
        {"timestamp": "2025-01-06T09:00:00.000Z", "action": "update", "recordType": "job",
         "recordId": "0123456789abcdef", "changes": {"status": {"from": "scheduled", "to": "completed"}}}
    ])");
    SyncLogScreen* screen = open();
    // Checks the model's consistency and is owned by the model, so it is deleted with it.
    new QAbstractItemModelTester(screen->model(), screen->model());
    ASSERT_EQ(screen->model()->rowCount(), 2);
    EXPECT_TRUE(screen->listView()->isVisible());
    EXPECT_EQ(screen->model()->index(0, 0).data().toString(), "UPDATE job");
    // Covers the fallbacks and the formatting: a missing device name reads "Unknown", the id is
    // cut to its first eight characters, and 09:00 UTC shows as 04:00, so the test expects a local
    // zone five hours behind UTC.
    EXPECT_EQ(screen->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
              "UPDATE job, by Unknown, ID: 01234567..., status: scheduled -> completed, 2025-01-06 04:00");
    EXPECT_EQ(screen->model()->index(1, 0).data().toString(), "CREATE client");
    EXPECT_GT(screen->listView()->sizeHintForRow(0), screen->listView()->sizeHintForRow(1)); // the change line
}

TEST_F(SyncLogScreenTest, AMissingOrMalformedLogOrNoFolderShowsTheEmptyState)
{
    // No folder.
    SyncLogScreen* screen = open();
    EXPECT_EQ(screen->model()->rowCount(), 0);
    EXPECT_TRUE(screen->emptyState()->isVisible());
    EXPECT_EQ(screen->emptyState()->title(), "No sync activity yet");
    navigator.pop();

    providers.syncServiceProvider().setSyncDirectory(folder.path());
    // The cases are no file at all, text that is not JSON, an object where an array is expected,
    // and an array whose items are not objects. The empty string stands for the missing file,
    // since nothing is written for it.
    for (const char* log : {"", "{not json", R"({"entries": []})", R"([1, 2])"}) {
        SCOPED_TRACE(log);
        if (*log)
            writeLog(log);
        screen = open();
        EXPECT_TRUE(screen->emptyState()->isVisible());
        navigator.pop();
    }

    // The refresh button reads again: a log written meanwhile shows.
    screen = open();
    writeLog(R"([{"action": "delete", "recordType": "invoice", "recordId": "i-1"}])");
    auto* refresh = navigator.top()->findChild<QToolButton*>("syncLogRefresh");
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->accessibleName(), "Refresh");
    QTest::mouseClick(refresh, Qt::LeftButton);
    // Checked at once, before events run. If the click had not started a load, the wait below
    // would end immediately on the old contents.
    EXPECT_TRUE(screen->isLoading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
    // An entry without a timestamp or device name still gets its row.
    EXPECT_EQ(screen->model()->rowCount(), 1);
    EXPECT_TRUE(screen->listView()->isVisible());
}

} // namespace
} // namespace brightwick
