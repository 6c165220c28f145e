// The clients screen with 20,000 clients against the same with 200: building the screen (its list model
// over the client list and the search index) and painting one viewport of cards; one keystroke in the
// search field at 20,000 clients (filter and repaint); and a client's detail page with 2,000 jobs and
// 500 invoices, built and painted.
#include <QCoreApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/storage/storage_service.h"
#include "support/bench_app_gui.h"
#include "ui/screens/client_detail_screen.h"
#include "ui/screens/clients_screen.h"
#include "ui/widgets/navigator.h"

namespace {

using namespace brightwick;
using namespace brightwick::bench;

// A store with `clients` clients; client 0 has `jobs` jobs, `invoices` invoices and ten properties.
struct Fixture : BenchStore {
    Fixture(int clients, int jobs, int invoices)
    {
        RecordMaps clientMaps, propertyMaps, jobMaps, invoiceMaps;
        const DateTime created = DateTime::fromLocal(2024, 1, 1, 9);
        for (int i = 0; i < clients; ++i) {
            Client client{.id = QStringLiteral("client-%1").arg(i),
                          .email = QStringLiteral("person%1@example.com").arg(i),
                          .firstName = QStringLiteral("First%1").arg(i),
                          .lastName = QStringLiteral("Last%1").arg(i),
                          .phone = QStringLiteral("(207) 555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                          .status = static_cast<ClientStatus>(i % 6),
                          .createdAt = created.addSecs(i),
                          .updatedAt = created.addSecs(i)};
            clientMaps.emplace_back(client.id, client.toJson());
        }
        for (int i = 0; i < 10; ++i) {
            Property property{.id = QStringLiteral("property-%1").arg(i),
                              .clientId = QStringLiteral("client-0"),
                              .name = QStringLiteral("Home %1").arg(i),
                              .address = QStringLiteral("%1 Elm St").arg(i),
                              .city = QStringLiteral("Portland"),
                              .zipCode = QStringLiteral("04101"),
                              .createdAt = created,
                              .updatedAt = created};
            propertyMaps.emplace_back(property.id, property.toJson());
        }
        for (int i = 0; i < jobs; ++i) {
            Job job{.id = QStringLiteral("job-%1").arg(i),
                    .jobNumber = QStringLiteral("JOB-2025-%1").arg(i, 6, 10, QLatin1Char('0')),
                    .clientId = QStringLiteral("client-0"),
                    .propertyId = QStringLiteral("property-%1").arg(i % 10),
                    .serviceType = static_cast<ServiceType>(i % 8),
                    .status = static_cast<JobStatus>(i % 7),
                    .scheduledDate = DateTime::fromLocal(2025, 1, 1, 9).addDays(i % 365),
                    .scheduledTime = QStringLiteral("09:00-11:00"),
                    .createdAt = created,
                    .updatedAt = created};
            jobMaps.emplace_back(job.id, job.toJson());
        }
        for (int i = 0; i < invoices; ++i) {
            Invoice invoice{.id = QStringLiteral("invoice-%1").arg(i),
                            .invoiceNumber = QStringLiteral("INV-2025-%1").arg(i, 6, 10, QLatin1Char('0')),
                            .clientId = QStringLiteral("client-0"),
                            .total = 100.0 + i,
                            .status = static_cast<InvoiceStatus>(i % 7),
                            .dueDate = DateTime::fromLocal(2025, 2, 1).addDays(i % 100),
                            .createdAt = created.addSecs(i),
                            .updatedAt = created.addSecs(i)};
            invoiceMaps.emplace_back(invoice.id, invoice.toJson());
        }
        store->putMany("clients", clientMaps);
        store->putMany("properties", propertyMaps);
        store->putMany("jobs", jobMaps);
        store->putMany("invoices", invoiceMaps);
        loadLists();
    }
};

void BM_ClientsScreenBuildAndPaint(benchmark::State& state)
{
    Fixture& f = sharedFixture<Fixture>(static_cast<int>(state.range(0)), 0, 0);
    for (auto _ : state) // lays out and paints one viewport of cards
        paintScreen([&](Navigator& navigator) { return new ClientsScreen(*f.providers, navigator); });
    state.counters["clients"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ClientsScreenBuildAndPaint)->Arg(200)->Arg(20'000)->Unit(benchmark::kMillisecond);

// One character typed into the search field (alternately narrowing to about a tenth of the list and
// widening back to all of it), then one frame painted.
void BM_ClientsSearchKeystroke(benchmark::State& state)
{
    Fixture& f = sharedFixture<Fixture>(static_cast<int>(state.range(0)), 0, 0);
    Navigator navigator;
    auto* screen = new ClientsScreen(*f.providers, navigator);
    showScreen(navigator, screen);
    QLineEdit* search = screen->searchField();
    bool typed = false;
    for (auto _ : state) {
        search->setText(typed ? QString() : QStringLiteral("7"));
        typed = !typed;
        const QPixmap frame = navigator.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
    state.counters["clients"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ClientsSearchKeystroke)
    ->Arg(20'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The first keystroke on a screen just opened and once idle (the screen works out the search texts of
// every client when the event loop is first idle).
void BM_ClientsFirstSearchKeystroke(benchmark::State& state)
{
    Fixture& f = sharedFixture<Fixture>(static_cast<int>(state.range(0)), 0, 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto navigator = std::make_unique<Navigator>();
        auto* screen = new ClientsScreen(*f.providers, *navigator);
        showScreen(*navigator, screen);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        screen->searchField()->setText(QStringLiteral("7"));
        const QPixmap frame = navigator->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        navigator.reset();
        state.ResumeTiming();
    }
    state.counters["clients"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ClientsFirstSearchKeystroke)->Arg(20'000)->Unit(benchmark::kMillisecond);

void BM_ClientDetailBuildAndPaint(benchmark::State& state)
{
    Fixture& f = sharedFixture<Fixture>(200, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        Navigator navigator;
        navigator.setRoot(new QWidget);
        navigator.resize(1200, 800);
        NavigatorPage* page = ClientDetailScreen::open(*f.providers, navigator, QStringLiteral("client-0"));
        auto* screen = qobject_cast<ClientDetailScreen*>(page->content());
        screen->tabBar()->setCurrentIndex(ClientDetailScreen::jobsTab);
        const QPixmap frame = navigator.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
    state.counters["jobs"] = static_cast<double>(state.range(0));
    state.counters["invoices"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_ClientDetailBuildAndPaint)->Args({2'000, 500})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // After the usual table: the ratio of the 20,000-client run to the 200-client run.
    RatioReporter reporter({{"clients screen, 20,000 clients / 200 clients", "BM_ClientsScreenBuildAndPaint/200",
                             "BM_ClientsScreenBuildAndPaint/20000"}});
    return runGuiBenchmarks(argc, argv, &reporter);
}
