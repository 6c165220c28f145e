// Start-up with ten years of records (bench/support/ten_years.h) against an empty store, and the same ten
// years with 500 weekly series whose visits are all written (the series check at start-up finds nothing
// due: "lists_loaded_ms" against the ten years alone is what it adds), each start a new
// process as the program is started: from launching it to its first painted window, then the memory it
// holds once the lists are loaded against the size of its box files, and the first visit of every
// destination once they are (switching to it and painting the window).
//
// The benchmark starts itself as the child process (--child <documents folder>), which does what the
// program's main() does and prints when it painted, when its lists were loaded, and the slowest first
// visit. Without a display the child uses Qt's offscreen platform; run under xvfb-run for X11.
//
//   build/bench-release/bench/bench_startup_gui --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app.h"
#include "core/json/record_reader.h"
#include "core/storage/storage_service.h"
#include "platform/documents_folder.h"
#include "providers/list_loader.h"
#include "providers/providers.h"
#include "providers/search_index.h"
#include "services/series_service.h"
#include "support/process_memory.h"
#include "support/ten_years.h"
#include "ui/screens/app_shell.h"
#include "ui/widgets/first_paint_watch.h"

using namespace brightwick;
using bench::statusKb;

namespace {

// ---- The child: the program's start-up, reporting on standard output.

// With BRIGHTWICK_MEMORY_BREAKDOWN set, the child says on standard error where its memory lies at points
// of the start-up: the resident size, the heap in use and free (every arena), and what malloc mapped
// apart (large blocks: the box files as opening read them).
void printMemory(const char* point)
{
    if (!qEnvironmentVariableIsSet("BRIGHTWICK_MEMORY_BREAKDOWN"))
        return;
    const struct mallinfo2 heap = mallinfo2();
    std::fprintf(stderr, "memory %-28s rss %7.1f MB  in use %7.1f MB (of that mapped apart %6.1f MB)  free %6.1f MB\n",
                 point, static_cast<double>(statusKb("VmRSS")) * 1024 / 1e6,
                 static_cast<double>(heap.uordblks + heap.hblkhd) / 1e6, static_cast<double>(heap.hblkhd) / 1e6,
                 static_cast<double>(heap.fordblks) / 1e6);
}

// What each collection's decoded records take: every stored text decoded again as the loader does it (one
// scope of shared texts over all collections, in the loader's order), measured as the growth of the heap
// in use (with the entries the scope's pool takes meanwhile), and all of them once the pool is gone.
void printRecordCosts(ProviderContainer& container, StorageService& store, const SearchIndex& search)
{
    if (!qEnvironmentVariableIsSet("BRIGHTWICK_MEMORY_BREAKDOWN"))
        return;
    std::vector<StorageService::TextsView> texts;
    std::size_t count = 0;
    for (ProviderContainer::LoadTarget& target : container.loadTargets()) {
        texts.push_back(store.textsView(target.collection));
        count += texts.back().items.size();
    }
    std::vector<std::shared_ptr<const void>> records; // until all are measured, as the load keeps them
    records.reserve(count);
    const std::size_t start = mallinfo2().uordblks;
    {
        const json::SharedTexts sharedTexts;
        std::size_t at = 0;
        for (ProviderContainer::LoadTarget& target : container.loadTargets()) {
            const StorageService::TextsView& view = texts[at++];
            const std::size_t before = mallinfo2().uordblks;
            std::size_t textBytes = 0;
            for (const StorageService::TextsView::Item& item : view.items) {
                StorageService::Decoded out;
                target.decode(item.id, item.text, out);
                records.push_back(std::move(out.value));
                textBytes += item.text.size();
            }
            const double grown = static_cast<double>(mallinfo2().uordblks - before);
            if (!view.items.empty())
                std::fprintf(stderr, "records %-16s %7zu: %7.1f MB decoded (%5.0f B each), %7.1f MB stored text\n",
                             target.collection.toUtf8().constData(), view.items.size(), grown / 1e6,
                             grown / static_cast<double>(view.items.size()), static_cast<double>(textBytes) / 1e6);
        }
    }
    const double all = static_cast<double>(mallinfo2().uordblks - start);
    std::fprintf(stderr, "records, the pool gone: %.1f MB (%.0f B each)\n", all / 1e6,
                 all / static_cast<double>(std::max<std::size_t>(1, count)));
    std::fprintf(stderr, "search index texts and masks: %.1f MB\n", static_cast<double>(search.indexedBytes()) / 1e6);
}

int runChild(int argc, char** argv, const QString& documentsPath)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication application(argc, argv);
    printMemory("at start");
    QMainWindow window;
    FixedDocumentsFolder documents(documentsPath);
    Startup startup(window, documents, [](const QString&, const QString& text) {
        std::printf("failed %s\n", text.toStdString().c_str());
        std::fflush(stdout);
    });
    if (!startup.run())
        return 1;
    printMemory("store open (large boxes still to come), window built");
    FirstPaintWatch painted(startup.app()->shell(), [&] {
        std::printf("painted %.3f\n", static_cast<double>(sinceMain.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
    });
    QObject::connect(startup.container()->listLoader(), &ListLoader::finished, [&] {
        QTimer::singleShot(0, [&] {
            printMemory("lists loaded");
            std::printf("loaded %.3f %llu\n", static_cast<double>(sinceMain.nsecsElapsed()) / 1e6,
                        static_cast<unsigned long long>(statusKb("VmRSS")));
            // The first visit of every destination: switching to it and painting the window.
            double slowest = 0;
            std::string each;
            for (int i = AppShell::dashboard; i <= AppShell::settings; ++i) {
                QElapsedTimer visit;
                visit.start();
                startup.app()->shell()->setCurrentIndex(i == AppShell::dashboard ? AppShell::settings : i);
                startup.app()->shell()->setCurrentIndex(i);
                window.repaint();
                const double ms = static_cast<double>(visit.nsecsElapsed()) / 1e6;
                slowest = std::max(slowest, ms);
                each += " " + std::to_string(i) + ":" + std::to_string(static_cast<int>(ms));
            }
            std::fprintf(stderr, "first visits (destination:ms)%s\n", each.c_str());
            printMemory("after the first visits");
            startup.app()->searchIndex().finishBuilding();
            printMemory("search index built");
            printRecordCosts(*startup.container(), startup.container()->storageProvider(),
                             startup.app()->searchIndex());
            malloc_trim(0);
            printMemory("after malloc_trim");
            std::printf("visits %.3f\n", slowest);
            std::fflush(stdout);
            QApplication::quit();
        });
    });
    return QApplication::exec();
}

// ---- The parent: the stores, and one child per iteration.

struct Stores {
    Stores()
    {
        QDir().mkpath(empty());
        QDir().mkpath(tenYears());
        QDir().mkpath(withSeries());
        const bench::TenYears data;
        for (const DocumentsFolder* docs : {static_cast<const DocumentsFolder*>(&tenYearsDocs),
                                            static_cast<const DocumentsFolder*>(&withSeriesDocs)}) {
            StorageService store(*docs, [](const std::string&) {});
            store.init();
            data.putInto(store);
            if (docs == &withSeriesDocs)
                addSeries(store);
        }
    }
    // 500 weekly series from today, their visits written up to the horizon.
    static void addSeries(StorageService& store)
    {
        JobService jobs(store);
        InvoiceService invoices(store);
        SeriesService series(store, jobs, invoices);
        const QDate today = DateTime::now().toLocal().date();
        const DateTime now = DateTime::now();
        std::vector<std::pair<QString, RecordMap>> made;
        for (int i = 0; i < 500; ++i) {
            RecurringSeries s;
            s.id = newRecordId();
            s.clientId = QStringLiteral("client-%1").arg(i);
            s.propertyId = QStringLiteral("property-%1").arg(i);
            s.scheduledTime = QStringLiteral("09:00-11:00");
            s.rule.weekdays = {i % 5 + 1};
            s.startDate = today;
            s.createdAt = s.updatedAt = now;
            made.emplace_back(s.id, s.toJson());
        }
        store.putMany("recurring_jobs", made);
        series.rollForward(today);
    }
    QString empty() const { return dir.path() + "/empty"; }
    QString tenYears() const { return dir.path() + "/ten-years"; }
    QString withSeries() const { return dir.path() + "/ten-years-series"; }
    static std::uint64_t boxBytes(const QString& folder)
    {
        std::uint64_t total = 0;
        for (const QFileInfo& file : QDir(folder).entryInfoList({"*.box"}, QDir::Files))
            total += static_cast<std::uint64_t>(file.size());
        return total;
    }
    QTemporaryDir dir;
    FixedDocumentsFolder tenYearsDocs{dir.path() + "/ten-years"};
    FixedDocumentsFolder withSeriesDocs{dir.path() + "/ten-years-series"};
};

Stores& stores()
{
    static Stores shared;
    return shared;
}

struct ChildRun {
    double paintedMs = -1;
    double loadedMs = -1;
    double rssBytes = 0;
    double slowestVisitMs = -1;
};

ChildRun startChild(const QString& documents, double& launchToPaintMs)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains("QT_QPA_PLATFORM") && !environment.contains("DISPLAY"))
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {"--child", documents});
    ChildRun run;
    QByteArray pending;
    while (run.slowestVisitMs < 0 && child.waitForReadyRead(120'000)) {
        pending += child.readAll();
        qsizetype newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(newline).split(' ');
            pending.remove(0, newline + 1);
            if (words[0] == "painted") {
                run.paintedMs = words[1].toDouble();
                launchToPaintMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            } else if (words[0] == "loaded") {
                run.loadedMs = words[1].toDouble();
                run.rssBytes = words[2].toDouble() * 1024.0;
            } else if (words[0] == "visits") {
                run.slowestVisitMs = words[1].toDouble();
            }
        }
    }
    child.waitForFinished(30'000);
    return run;
}

void BM_StartToFirstPaint(benchmark::State& state)
{
    const bool tenYears = state.range(0) != 0;
    const QString documents = state.range(0) == 2 ? stores().withSeries()
                              : tenYears          ? stores().tenYears()
                                                  : stores().empty();
    ChildRun last;
    double loaded = 0;
    for (auto _ : state) {
        double launchToPaint = -1;
        last = startChild(documents, launchToPaint);
        if (launchToPaint < 0 || last.slowestVisitMs < 0) {
            state.SkipWithError("the child did not paint or load");
            break;
        }
        state.SetIterationTime(launchToPaint / 1000.0);
        loaded = std::max(loaded, last.loadedMs);
    }
    const double boxes = static_cast<double>(Stores::boxBytes(documents));
    state.counters["lists_loaded_ms"] = loaded;
    state.counters["slowest_first_visit_ms"] = last.slowestVisitMs;
    state.counters["memory_MB"] = last.rssBytes / 1e6;
    state.counters["boxes_MB"] = boxes / 1e6;
    if (tenYears)
        state.counters["memory/boxes"] = last.rssBytes / boxes;
}
BENCHMARK(BM_StartToFirstPaint)
    ->ArgName("ten_years")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--child")
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    stores();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
