#pragma once
// What the screen GUI tests share: the default theme, a real store in a temporary folder with its
// providers, a navigator to show screens and pages in, dialogs left open closed after each test, and
// finders for dialogs and the entries of value menus.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "support/temp_store.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/value_menu.h"

namespace brightwick::test {

class ScreenFixture : public ::testing::Test {
public:
    // Picks the entry of an open menu by its value.
    static void choose(QWidget* owner, const QString& menuName, const QString& value)
    {
        auto* menu = owner->findChild<ValueMenu*>(menuName);
        ASSERT_NE(menu, nullptr) << menuName.toStdString();
        auto* action = menu->findChild<QAction*>("valueMenuEntry_" + value);
        ASSERT_NE(action, nullptr) << value.toStdString();
        action->trigger();
        menu->close();
    }
    static QStringList menuTexts(QWidget* owner, const QString& menuName)
    {
        QStringList texts;
        if (auto* menu = owner->findChild<ValueMenu*>(menuName))
            for (QAction* action : menu->actions())
                texts << action->text();
        return texts;
    }

protected:
    void SetUp() override { applyTallowTheme(buildTallowTheme(ThemeState{})); }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && w->isVisible())
                w->close();
    }

    // Shows `root` as the navigator's root page in a window of the given size.
    void showRoot(QWidget* root, int width, int height)
    {
        navigator.setRoot(root);
        navigator.resize(width, height);
        navigator.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    }

    // Shows an empty root in a window of the given size and opens the detail page of record `id` on it, as
    // `Page::open` does from a list; returns the page's content.
    template <typename Page> Page* openPage(const QString& id, int width, int height)
    {
        showRoot(new QWidget, width, height);
        return qobject_cast<Page*>(Page::open(providers, navigator, id)->content());
    }

    // The visible top-level dialog of that type and object name, or null.
    template <typename T> static T* findDialog(const char* objectName)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<T*>(w); d != nullptr && d->objectName() == objectName && d->isVisible())
                return d;
        return nullptr;
    }
    // Adds the client and property most screen tests start from: Ada Lovelace and her home at 1 Elm St.
    void addClientAndHome()
    {
        client = providers.clientListProvider().add("Ada", "Lovelace", "ada@example.com", "555-0100",
                                                    ClientType::residential);
        property = providers.propertyListProvider().add(client.id, "Home", "1 Elm St", "Portland", "ME", "04101",
                                                        PropertyType::house);
    }

    TempStore temp;
    ProviderContainer providers{temp.store()};
    Navigator navigator;
    Client client;     // set by addClientAndHome
    Property property; // set by addClientAndHome
};

} // namespace brightwick::test
