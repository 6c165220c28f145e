// brightwick-screenshots OUTDIR: renders the main screens over the demo data set in three themes and
// writes them as PNG files (the pictures in README.md and docs/screenshots): full colour (24-bit RGB,
// no palette) and one image pixel per logical pixel. Run it under a display, e.g. scripts/screenshots,
// which uses Xvfb.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "app.h"
#include "core/storage/storage_service.h"
#include "core/theme/theme_provider.h"
#include "platform/documents_folder.h"
#include "providers/providers.h"
#include "services/seed_service.h"
#include "shots/shots.h"
#include "ui/screens/app_shell.h"
#include "ui/widgets/navigator.h"

#include <algorithm>
#include <cstring>

using namespace brightwick;

namespace brightwick {

// The list is built on the first call, so code that runs before main can add entries whatever
// order the source files are initialised in.
std::vector<ShotEntry>& shotRegistry()
{
    static std::vector<ShotEntry> registry;
    return registry;
}

// Runs an event loop for the given time, so that pending layout, paint and timer events are
// handled before a picture is taken.
void settleEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void ShotContext::saveAs(QWidget& widget, const QString& fileName) const
{
    settleEvents();
    QPixmap pixmap = widget.grab();
    // 1:1 whatever the display's ratio, and 24-bit colour.
    QImage image = pixmap.toImage();
    // At a ratio of 2 a 1200 x 800 window is grabbed as 2400 x 1600 pixels; widget.size() is in
    // logical pixels and brings it back to 1200 x 800.
    if (pixmap.devicePixelRatio() != 1.0)
        image = image.scaled(widget.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString path = out + "/" + fileName + ".png";
    image.convertToFormat(QImage::Format_RGB32).save(path, "PNG");
    std::printf("%s\n", qPrintable(path));
}

// Puts the theme in front, as in "nord-light-calendar-week.png", so the themes do not overwrite
// each other's pictures.
void ShotContext::save(QWidget& widget, const QString& name) const
{
    saveAs(widget, theme + "-" + name);
}

} // namespace brightwick

namespace {

void fillDemoData(StorageService& store, ProviderContainer& container)
{
    container.serviceCatalogServiceProvider().seedDefaults();
    SeedService(store).seed();
    auto& cleaners = container.cleanerListProvider();
    const Cleaner ana = cleaners.add("Ana", "Moreau", QString("ana@example.com"), QString("(207) 555-0188"), 24.0);
    const Cleaner ben = cleaners.add("Ben", "Okafor", std::nullopt, QString("(207) 555-0189"), 22.5);
    // SeedService works on the store, not on the container, so the lists are refreshed before the
    // jobs are read from them.
    container.refreshAllLists();
    auto& jobs = container.jobListProvider();
    // A copy, so the loop does not depend on the provider's own list while jobs are being
    // assigned.
    const auto list = jobs.state();
    // Alternates over at most four jobs: the first and third go to Ana, the second and fourth to
    // Ben.
    for (std::size_t i = 0; i < list.size() && i < 4; ++i)
        jobs.assignCleaner(list[i]->id, i % 2 ? ben.id : ana.id);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Counted after QApplication is built, because it takes Qt's own options out of argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: brightwick-screenshots OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    struct Look {
        // Becomes the prefix of the file names. The checklist shot compares it with
        // "solarpunk-dark", so renaming that look would drop its picture.
        const char* name;
        const char* family;
        ThemeVariant variant;
    };
    const Look looks[] = {{"solarpunk-dark", "solarpunk", ThemeVariant::dark},
                          {"nord-light", "nord", ThemeVariant::light},
                          {"high-contrast", "high-contrast", ThemeVariant::highContrast}};
    for (const Look& look : looks) {
        // Each look gets its own folder and store. Destruction runs in reverse order, so the
        // folder goes last, after the window, the container and the store.
        QTemporaryDir dir;
        FixedDocumentsFolder documents(dir.path());
        StorageService store(documents, [](const std::string&) {});
        store.init();
        ProviderContainer container(store);
        fillDemoData(store, container);
        container.themeProvider().setFamily(look.family);
        container.themeProvider().setVariant(look.variant);

        QWidget window;
        window.resize(1200, 800);
        BrightwickApp app(container, window);
        window.show();
        ShotContext shot{window, app, container, store, out, QString::fromLatin1(look.name)};
        std::vector<ShotEntry> entries = shotRegistry();
        // Sorting by name makes the order of the shots independent of the order in which they were
        // registered.
        std::sort(entries.begin(), entries.end(),
                  [](const ShotEntry& x, const ShotEntry& y) { return std::strcmp(x.name, y.name) < 0; });
        for (const ShotEntry& entry : entries) {
            // A shot may leave another size behind, as the checklist one does with 700 x 1000.
            window.resize(1200, 800);
            entry.run(shot);
            // Closes pages a shot left open, so that the next one starts from the shell.
            app.navigator()->popToRoot();
        }
    }
    return 0;
}
