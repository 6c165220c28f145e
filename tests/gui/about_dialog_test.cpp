// "About Brightwick" from the settings screen: the version, the data folder the store was opened in with
// "Open Folder" through the URL opener (and what a refused folder says), the licences, and Close.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "support/fake_url_opener.h"
#include "support/manual_timer_gui.h"
#include "support/temp_store.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/screens/settings_screen.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/settings_rows.h"
#include "ui/widgets/timer_source.h"

namespace brightwick {
namespace {

// Drives the About dialog through the real settings screen: a click on its row opens the dialog
// inside the navigator, and the test then reads labels by object name and presses the dialog's own
// buttons. The helper returns the texts of the labels sharing one object name, so the repeated
// name and licence labels come back as parallel lists that can be matched by position. A fake URL
// opener, handed in through the seams before the screen is built, records what would be opened and
// can be told to refuse.
QStringList labelTexts(const QWidget* parent, const QString& objectName)
{
    QStringList texts;
    for (const QLabel* label : parent->findChildren<QLabel*>(objectName))
        texts.append(label->text());
    return texts;
}

TEST(AboutDialog, ShowsVersionDataFolderAndLicencesAndOpensTheFolder)
{
    applyTallowTheme(buildTallowTheme(ThemeState{}));
    test::TempStore temp;
    ProviderContainer providers{temp.store()};
    Navigator navigator;
    test::ManualTimerSource timers;
    TimerSource::install(&navigator, &timers);
    test::FakeUrlOpener opener;
    SettingsSeams seams;
    seams.platform.urlOpener = &opener;
    navigator.setRoot(new SettingsScreen(providers, navigator, seams));
    navigator.resize(800, 700);
    navigator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));

    auto* row = navigator.findChild<SettingsRow*>(QStringLiteral("aboutRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->accessibleName(), QStringLiteral("About Brightwick"));
    row->click();
    AboutDialog* dialog = nullptr;
    // The condition also assigns the dialog, and the null check comes first, so isVisible() runs
    // only on a dialog that was found.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = navigator.findChild<AboutDialog*>()) && dialog->isVisible(); }));
    EXPECT_EQ(dialog->accessibleName(), QStringLiteral("About Brightwick"));
    EXPECT_EQ(labelTexts(dialog, QStringLiteral("aboutVersion")), QStringList{"Version " BRIGHTWICK_VERSION});
    EXPECT_EQ(labelTexts(dialog, QStringLiteral("aboutDataFolder")), QStringList{temp.path()});
    const QStringList names = labelTexts(dialog, QStringLiteral("aboutPartName"));
    const QStringList licences = labelTexts(dialog, QStringLiteral("aboutPartLicence"));
    // Names and licences are paired by index below, so lists of unequal length would match a name
    // with the wrong licence.
    ASSERT_EQ(names.size(), licences.size());
    // A name that is not listed gives indexOf() -1, for which value() returns an empty string, so
    // a missing part fails its comparison instead of reading out of range.
    const auto licenceOf = [&](const QString& name) { return licences.value(names.indexOf(name)); };
    EXPECT_EQ(licenceOf("Qt 6"), "LGPL-3.0-only");
    EXPECT_EQ(licenceOf("Atkinson Hyperlegible"), "OFL-1.1");
    EXPECT_EQ(licenceOf("JetBrains Mono"), "OFL-1.1");
    EXPECT_EQ(licenceOf("Material Icons"), "Apache-2.0");

    QTest::mouseClick(dialog->openFolderButton(), Qt::LeftButton);
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(temp.path())});
    // No message after a successful opening; this also proves that the bar found below comes from
    // the refusal.
    EXPECT_EQ(MessageBar::current(dialog), nullptr);
    opener.accepts = false;
    QTest::mouseClick(dialog->openFolderButton(), Qt::LeftButton);
    MessageBar* bar = MessageBar::current(dialog);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->text().startsWith("Could not open the folder")) << bar->text().toStdString();

    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    // Waits until the dialog has left the object tree, not merely been hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator.findChild<AboutDialog*>() == nullptr; }));
}

} // namespace
} // namespace brightwick
