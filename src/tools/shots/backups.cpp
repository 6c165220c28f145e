// The page of automatic backups (daily ones, one made before a bulk change, one damaged) and the
// dashboard of a first start (an empty store that never started before).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app.h"
#include "core/storage/storage_service.h"
#include "core/theme/theme_provider.h"
#include "platform/documents_folder.h"
#include "providers/providers.h"
#include "services/backup_service.h"
#include "shots.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/backups_screen.h"
#include "ui/screens/settings/data_section.h"
#include "ui/screens/settings_screen.h"

namespace brightwick {
namespace {

void backupList(ShotContext& shot)
{
    BackupService& backups = shot.container.backupServiceProvider();
    QDir(backups.folder()).removeRecursively();
    const DateTime today = DateTime::now().toLocal().dateOnly();
    for (int day = 5; day >= 0; --day) {
        backups.setClock([today, day] { return today.addDays(-day).addSecs(8 * 3600 + 5 * 60 + day * 97); });
        const QString path = backups.backupNow(day == 0 ? BackupKind::beforeChange : BackupKind::daily);
        if (day == 3) // damaged after it was written
            QFile(path).resize(QFile(path).size() - 40);
    }
    backups.setClock({});
    shot.app.shell()->setCurrentIndex(AppShell::settings);
    auto* settings = qobject_cast<SettingsScreen*>(shot.app.shell()->currentScreen());
    if (!settings)
        return;
    settings->dataSection()->openBackups();
    if (auto* page = shot.window.findChild<BackupsScreen*>())
        page->waitForList();
    shot.save(shot.window, QStringLiteral("backup-list"));
}

void firstStart(ShotContext& shot)
{
    QTemporaryDir dir;
    FixedDocumentsFolder documents(dir.path());
    StorageService store(documents, [](const std::string&) {});
    store.init();
    ProviderContainer container(store);
    container.noteStart();
    // The same theme as the main window's (the theme is the application's).
    container.themeProvider().setFamily(shot.container.themeProvider().state().familyId);
    container.themeProvider().setVariant(shot.container.themeProvider().state().variant);
    QWidget window;
    window.resize(1200, 800);
    {
        BrightwickApp app(container, window);
        window.show();
        shot.save(window, QStringLiteral("first-start-dashboard"));
    }
}

} // namespace
} // namespace brightwick

BRIGHTWICK_SHOTS(backups, [](brightwick::ShotContext& shot) {
    brightwick::backupList(shot);
    brightwick::firstStart(shot);
})
