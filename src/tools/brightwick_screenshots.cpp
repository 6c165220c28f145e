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
#include "ui/dialogs/add_job_dialog.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/picker_dialogs.h"

using namespace brightwick;

namespace {

void settle(int ms = 350)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void save(QWidget& widget, const QString& path)
{
    settle();
    QPixmap pixmap = widget.grab();
    // 1:1 whatever the display's ratio, and 24-bit colour.
    QImage image = pixmap.toImage();
    if (pixmap.devicePixelRatio() != 1.0)
        image = image.scaled(widget.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.convertToFormat(QImage::Format_RGB32).save(path, "PNG");
    std::printf("%s\n", qPrintable(path));
}

void fillDemoData(StorageService& store, ProviderContainer& container)
{
    container.serviceCatalogServiceProvider().seedDefaults();
    SeedService(store).seed();
    auto& cleaners = container.cleanerListProvider();
    const Cleaner ana = cleaners.add("Ana", "Moreau", QString("ana@example.com"), QString("(207) 555-0188"), 24.0);
    const Cleaner ben = cleaners.add("Ben", "Okafor", std::nullopt, QString("(207) 555-0189"), 22.5);
    container.refreshAllLists();
    auto& jobs = container.jobListProvider();
    const auto list = jobs.state();
    for (std::size_t i = 0; i < list.size() && i < 4; ++i)
        jobs.assignCleaner(list[i]->id, i % 2 ? ben.id : ana.id);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: brightwick-screenshots OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    struct Look {
        const char* name;
        const char* family;
        ThemeVariant variant;
    };
    const Look looks[] = {{"solarpunk-dark", "solarpunk", ThemeVariant::dark},
                          {"nord-light", "nord", ThemeVariant::light},
                          {"high-contrast", "high-contrast", ThemeVariant::highContrast}};
    for (const Look& look : looks) {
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
        const QString prefix = out + "/" + look.name + "-";

        if (QString(look.name) == QLatin1String("solarpunk-dark")) {
            // The shell alone, wide (rail) and narrow (bottom bar).
            save(window, out + "/shell-wide.png");
            window.resize(700, 800);
            save(window, out + "/shell-narrow.png");
            window.resize(1200, 800);
        }

        app.shell()->setCurrentIndex(AppShell::jobs);
        save(window, prefix + "jobs-wide.png");
        window.resize(700, 800);
        save(window, prefix + "jobs-narrow.png");
        window.resize(1200, 800);

        const auto& jobs = container.jobListProvider().state();
        if (!jobs.empty()) {
            JobDetailScreen::open(container, *app.navigator(), jobs.front()->id);
            save(window, prefix + "job-detail.png");
            app.navigator()->pop();
        }

        std::vector<ClientPtr> clients(container.clientListProvider().state().begin(),
                                       container.clientListProvider().state().end());
        std::vector<PropertyPtr> properties(container.propertyListProvider().state().begin(),
                                            container.propertyListProvider().state().end());
        // The scheduling dialog as it opens: no client yet, so "Schedule" is disabled.
        auto* dialog = new AddJobDialog(
            clients, properties, [](const NewJob&) {}, &window);
        dialog->show();
        save(*dialog, prefix + "schedule-dialog.png");
        // Its date picker: weekends in the accent, days before today struck through.
        DatePickerDialog* picker = DatePickerDialog::pick(
            dialog, dialog->scheduledDate().date(), [](QDate) {}, AddJobDialog::firstPickableDay(DateTime::now()),
            AddJobDialog::lastPickableDay(DateTime::now()));
        save(*picker, prefix + "date-picker.png");
        picker->reject();
        dialog->close();
        delete dialog;
    }
    return 0;
}
