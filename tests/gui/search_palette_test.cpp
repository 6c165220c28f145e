// The search palette in the running application: Ctrl+K and the title bars' search buttons open it from
// every destination, the arrow keys move between hits across groups, Enter opens the record's page,
// Escape closes, and a record that a sync import changes shows in the open results.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "providers/search_index.h"
#include "support/sync_devices.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/client_detail_screen.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/search_palette.h"
#include "ui/widgets/theme_text.h"

namespace brightwick::test {
namespace {

class SearchPaletteTest : public ::testing::Test {
protected:
    SearchPaletteTest()
    {
        applyTallowTheme(buildTallowTheme(ThemeState{}));
        zoe = container.clientListProvider().add("Zoë", "Adams", "zoe@example.com", "(555) 012-3",
                                                 ClientType::residential);
        home = container.propertyListProvider().add(zoe.id, "Home", "14 Alder Lane", "Portland", "ME", "04103",
                                                    PropertyType::house);
        job = container.jobListProvider().add(zoe.id, home.id, DateTime::fromLocal(2026, 12, 9), "09:00-11:00",
                                              ServiceType::deepClean, 3.0);
        app = std::make_unique<BrightwickApp>(container, window);
        window.resize(1200, 800);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        app->searchIndex().finishBuilding();
    }
    ~SearchPaletteTest() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && w->isVisible())
                w->close();
    }

    // The window active again once the palette closed (the offscreen platform has no window manager that
    // would give it back).
    void backToWindow()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed palette goes
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    }
    SearchPalette* palette() const
    {
        for (SearchPalette* found : window.findChildren<SearchPalette*>(Qt::FindDirectChildrenOnly))
            if (found->isVisible())
                return found;
        return nullptr;
    }
    void pressCtrlK()
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_K,
                        Qt::ControlModifier);
    }
    std::vector<QString> hitKeys() const
    {
        std::vector<QString> keys;
        for (const SearchRow& row : palette()->model()->rows())
            if (row.type == SearchRow::Type::hit)
                keys.push_back(row.title);
        return keys;
    }

    SharedFolder folder;
    SyncDevice device{folder.path(), "Desk"};
    ProviderContainer container{device.store(), &device.sync()};
    QWidget window;
    std::unique_ptr<BrightwickApp> app;
    Client zoe;
    Property home;
    Job job;
};

TEST_F(SearchPaletteTest, CtrlKAndTheSearchButtonOpenItFromEveryDestinationAndEscapeCloses)
{
    for (int index = 0; index < AppShell::kDestinationCount; ++index) {
        SCOPED_TRACE(AppShell::destinationLabel(index).toStdString());
        app->shell()->setCurrentIndex(index);
        backToWindow();
        pressCtrlK();
        QPointer<SearchPalette> opened = palette();

        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened->field()->hasFocus(); })); // typing goes to the field
        EXPECT_EQ(opened->findChild<QStackedWidget*>()->currentWidget(),
                  static_cast<QWidget*>(opened->hint())); // nothing typed yet
        QTest::keyClick(opened->field(), Qt::Key_Escape);
        EXPECT_EQ(palette(), nullptr);
        backToWindow();

        auto* button = app->shell()->currentScreen()->findChild<QToolButton*>("searchButton");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->accessibleName(), "Search");
        EXPECT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_NE(palette(), nullptr);
        palette()->close();
        backToWindow();
    }
}

TEST_F(SearchPaletteTest, CtrlKInATextFieldOpensSearchRatherThanEditingTheField)
{
    app->shell()->setCurrentIndex(AppShell::clients);
    backToWindow();
    auto* field = app->shell()->currentScreen()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, "ada");
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_NE(palette(), nullptr);
    EXPECT_EQ(field->text(), "ada"); // not "deleted to the end of the line"
}

TEST_F(SearchPaletteTest, ArrowKeysMoveBetweenHitsAcrossGroupsAndEnterOpensThePage)
{
    pressCtrlK();
    SearchPalette* p = palette();
    ASSERT_NE(p, nullptr);
    QAbstractItemModelTester tester(p->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTest::keyClicks(p->field(), "zoe");
    // Clients, Properties and Jobs (both through Zoë), each under its heading.
    EXPECT_EQ(hitKeys(), (std::vector<QString>{"Zoë Adams", "14 Alder Lane", "Zoë Adams - Deep Clean"}));
    ASSERT_NE(p->currentHit(), nullptr);
    EXPECT_EQ(p->currentHit()->kind, SearchKind::client);
    const SearchRow& first = *p->currentHit();
    ASSERT_TRUE(first.titleMark.has_value());
    EXPECT_EQ(first.title.mid(first.titleMark->start, first.titleMark->length), "Zoë");

    QTest::keyClick(p->field(), Qt::Key_Down); // over the "Properties" heading
    EXPECT_EQ(p->currentHit()->kind, SearchKind::property);
    QTest::keyClick(p->field(), Qt::Key_Down);
    EXPECT_EQ(p->currentHit()->kind, SearchKind::job);
    QTest::keyClick(p->field(), Qt::Key_Down); // the last hit stays current
    EXPECT_EQ(p->currentHit()->kind, SearchKind::job);
    QTest::keyClick(p->field(), Qt::Key_Up);
    QTest::keyClick(p->field(), Qt::Key_Down);

    QTest::keyClick(p->field(), Qt::Key_Return);
    EXPECT_EQ(palette(), nullptr);
    ASSERT_EQ(app->navigator()->depth(), 1);
    auto* page = qobject_cast<JobDetailScreen*>(app->navigator()->top()->content());
    ASSERT_NE(page, nullptr);

    // From a pushed page too; a client hit opens the client's page.
    backToWindow();
    pressCtrlK();
    ASSERT_NE(palette(), nullptr);
    QTest::keyClicks(palette()->field(), "5550123"); // the phone's digits
    EXPECT_EQ(hitKeys().front(), "Zoë Adams");
    QTest::keyClick(palette()->field(), Qt::Key_Enter);
    ASSERT_EQ(app->navigator()->depth(), 2);
    auto* client = qobject_cast<ClientDetailScreen*>(app->navigator()->top()->content());
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->clientId(), zoe.id);
}

TEST_F(SearchPaletteTest, EnterOnNMoreShowsTheGroupsNextHits)
{
    for (int i = 1; i <= 9; ++i)
        container.cleanerListProvider().add("Zoe", QStringLiteral("Cleaner %1").arg(i));
    app->searchIndex().finishBuilding();
    pressCtrlK();
    QTest::keyClicks(palette()->field(), "cleaner");
    const auto& rows = palette()->model()->rows();
    ASSERT_EQ(rows.size(), 8u); // "Cleaners · 9", six hits, "3 more cleaners"
    EXPECT_EQ(searchMoreText(rows.back()), "3 more cleaners");
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(palette()->field(), Qt::Key_Down);
    EXPECT_EQ(palette()->currentHit(), nullptr); // on "3 more cleaners"
    QTest::keyClick(palette()->field(), Qt::Key_Return);
    ASSERT_NE(palette(), nullptr);                                      // still open
    EXPECT_EQ(palette()->model()->rowCount(), 10);                      // the heading and all nine
    EXPECT_EQ(palette()->currentHit(), &palette()->model()->rows()[7]); // the first of those just shown
    QTest::keyClicks(palette()->field(), " 1");                         // a new query shows six a group again
    EXPECT_EQ(hitKeys(), std::vector<QString>{"Zoe Cleaner 1"});
}

TEST_F(SearchPaletteTest, NoMatchesSaySo)
{
    pressCtrlK();
    QTest::keyClicks(palette()->field(), "xylophone");
    EXPECT_EQ(palette()->findChild<QStackedWidget*>()->currentWidget(), static_cast<QWidget*>(palette()->emptyState()));
    EXPECT_EQ(palette()->emptyState()->title(), "No matches");
    EXPECT_EQ(palette()->currentHit(), nullptr);
    QTest::keyClick(palette()->field(), Qt::Key_Return); // nothing to open
    EXPECT_EQ(app->navigator()->depth(), 0);
}

TEST_F(SearchPaletteTest, ARecordChangedBySyncShowsInTheOpenResults)
{
    pressCtrlK();
    QAbstractItemModelTester tester(palette()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTest::keyClicks(palette()->field(), "zoe");
    ASSERT_EQ(hitKeys().size(), 3u);

    // Another device renames Zoë's record and adds a client; the import reloads the lists, the index
    // rebuilds on its worker, and the open palette shows the new values.
    RecordMap renamed = Client{zoe}.toJson();
    renamed["lastName"] = "Avery";
    const std::string later = zoe.updatedAt.addSecs(60).toIsoString();
    renamed["updatedAt"] = later;
    RecordMap doc = RecordMap::object();
    doc["deviceId"] = "peer";
    doc["clients"] = std::vector<RecordMap>{renamed, clientRecord("c-peer", later, "Zoe")};
    writeFileBytes(folder.file("brightwick_peer.json").toStdString(), doc.dump(2));
    ASSERT_EQ(device.sync().importData(), 2);
    app->searchIndex().finishBuilding();

    EXPECT_EQ(hitKeys(),
              (std::vector<QString>{"Zoë Avery", "Zoe Lovelace", "14 Alder Lane", "Zoë Avery - Deep Clean"}));
    ASSERT_NE(palette()->currentHit(), nullptr);
    EXPECT_EQ(palette()->currentHit()->title, "Zoë Avery"); // the current hit kept its place
}

} // namespace
} // namespace brightwick::test
