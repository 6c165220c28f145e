#pragma once
// What the screen benchmarks share: a store in a temporary folder with its provider container, the demo
// data in a shown window, one screen built and painted in a window-sized navigator, fixtures made once
// per size, a reporter that prints ratios of runs after the usual table, and main().
//
//     struct Fixture : BenchStore { explicit Fixture(int jobs) { store->putMany("jobs", ...); loadLists(); } };
//     void BM_JobsScreenBuildAndPaint(benchmark::State& state)
//     {
//         Fixture& f = sharedFixture<Fixture>(static_cast<int>(state.range(0)));
//         for (auto _ : state)
//             paintScreen([&](Navigator& n) { return new JobsScreen(*f.providers, n); });
//     }
//     int main(int argc, char** argv)
//     {
//         RatioReporter reporter({{"jobs screen, 50,000 jobs / 500 jobs", "BM_X/500", "BM_X/50000"}});
//         return runGuiBenchmarks(argc, argv, &reporter);
//     }

#include <QPixmap>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "models/client.h"
#include "models/invoice.h"
#include "models/job.h"
#include "models/property.h"
#include "platform/documents_folder.h"
#include "providers/providers.h"

namespace brightwick {

class BrightwickApp;
class Navigator;

namespace bench {

// The records of one collection as the store's putMany takes them.
using RecordMaps = std::vector<std::pair<QString, RecordMap>>;

// An empty store in a temporary folder (messages of the store's reporter dropped when `quiet`). The
// container is made by loadLists, after the records are put.
struct BenchStore {
    explicit BenchStore(bool quiet = false);

    // Makes the container and loads every list once, as start-up does: the benchmarks time the screens,
    // not the store.
    void loadLists();

    QTemporaryDir dir;
    FixedDocumentsFolder documents;
    std::unique_ptr<StorageService> store;
    std::unique_ptr<ProviderContainer> providers;
};

// Client i ("client-<i>", "Client" "Number <i>") and the home of client i ("property-<i>", "<i> Elm St").
Client numberedClient(int i);
Property numberedHome(int i);
// `count` numbered clients, and a home for each when `homes`, put into the store.
void putNumberedClients(StorageService& store, int count, bool homes);
// Job i ("job-<i>", "09:00-11:00") at client i % clients and that client's home; the service type and
// status go round their values.
Job numberedJob(int i, int clients, const DateTime& scheduledDate);
// Invoice i ("invoice-<i>", "INV-2025-<i>" in six digits) of client i % clients for 100 + i % 300 with no
// tax and no lines, due i % 730 days after `start`, created i seconds after it; the status goes round its
// values, and every third invoice has a payment of half its total.
Invoice numberedInvoice(int i, int clients, const DateTime& start);

// The demo data (and the service catalog) in a 1200 × 800 window showing the app, painted once.
struct DemoApp {
    DemoApp();
    ~DemoApp();

    BenchStore data{true};
    QWidget window;
    std::unique_ptr<BrightwickApp> app;
};

// Puts `screen` as the root of `navigator`, sized 1200 × 800, and paints it once.
void showScreen(Navigator& navigator, QWidget* screen);
// Builds a screen with `make` as the root of a 1200 × 800 navigator, lays it out and paints it once.
QPixmap paintScreen(const std::function<QWidget*(Navigator&)>& make);

// One fixture per distinct set of arguments, made on first use and kept for the whole program.
template <typename Fixture, typename... Args> Fixture& sharedFixture(Args... args)
{
    static std::map<std::tuple<Args...>, std::unique_ptr<Fixture>> fixtures;
    auto& slot = fixtures[std::tuple<Args...>(args...)];
    if (!slot)
        slot = std::make_unique<Fixture>(args...);
    return *slot;
}

// The console table, then one line per ratio: "<label>: <large / small> (bar: at most 3)". A run's time is
// its time per iteration, or the median of its repetitions when it was repeated.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string label;
        std::string small;
        std::string large;
    };
    // Called after the ratios, for lines of the benchmark's own.
    using Extra = std::function<void(const RatioReporter&)>;

    explicit RatioReporter(std::vector<Ratio> ratios, Extra extra = {});

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // Seconds by run name ("BM_JobsScreenBuildAndPaint/500").
    std::optional<double> seconds(const std::string& name) const;
    // The median of a repeated benchmark by its function name ("BM_CalendarPageForward").
    std::optional<double> median(const std::string& function) const;

private:
    std::vector<Ratio> m_ratios;
    Extra m_extra;
    std::map<std::string, double> m_seconds;
    std::map<std::string, double> m_median;
};

// main() of a screen benchmark: the offscreen platform unless another is asked for, the application, the
// kit's default theme when `defaultTheme` (a benchmark that makes the app leaves it to the app), the
// benchmarks run into `reporter` (the console when null).
int runGuiBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr, bool defaultTheme = true);

} // namespace bench
} // namespace brightwick
