/*
 * Prepares data and windows for screen benchmarks and turns the measured times into ratios. The
 * numbered records depend only on their arguments, so repeated runs work on equal data; they go
 * straight into the store, and a ProviderContainer made or refreshed afterwards loads them.
 * runGuiBenchmarks creates the QApplication that widgets need before it runs a benchmark.
 * RatioReporter gathers times in ReportRuns and reads them back in Finalize.
 */
#include "bench_app_gui.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "app.h"
#include "core/storage/storage_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "services/seed_service.h"
#include "ui/widgets/navigator.h"

namespace brightwick::bench {

// Members are built in declaration order: the folder exists before documents takes its path, and
// the store is built on documents. Destruction runs backwards, so the container goes before the
// store and the folder last.
BenchStore::BenchStore(bool quiet)
    : documents(dir.path()), store(quiet ? std::make_unique<StorageService>(documents, [](const std::string&) {})
                                         : std::make_unique<StorageService>(documents))
{
    store->init();
}

void BenchStore::loadLists()
{
    providers = std::make_unique<ProviderContainer>(*store);
    providers->clientListProvider();
    providers->propertyListProvider();
    providers->jobListProvider();
    providers->invoiceListProvider();
    providers->cleanerListProvider();
    providers->noteListProvider();
}

Client numberedClient(int i)
{
    return Client{.id = QStringLiteral("client-%1").arg(i),
                  .email = QStringLiteral("c%1@example.com").arg(i),
                  .firstName = QStringLiteral("Client"),
                  .lastName = QStringLiteral("Number %1").arg(i),
                  .phone = QStringLiteral("207-555-0100")};
}

Property numberedHome(int i)
{
    return Property{.id = QStringLiteral("property-%1").arg(i),
                    .clientId = QStringLiteral("client-%1").arg(i),
                    .name = QStringLiteral("Home %1").arg(i),
                    .address = QStringLiteral("%1 Elm St").arg(i),
                    .city = QStringLiteral("Portland"),
                    .zipCode = QStringLiteral("04101")};
}

void putNumberedClients(StorageService& store, int count, bool homes)
{
    RecordMaps clients, properties;
    for (int i = 0; i < count; ++i) {
        clients.emplace_back(QStringLiteral("client-%1").arg(i), numberedClient(i).toJson());
        if (homes)
            properties.emplace_back(QStringLiteral("property-%1").arg(i), numberedHome(i).toJson());
    }
    store.putMany("clients", clients);
    if (homes)
        store.putMany("properties", properties);
}

// clients is a divisor and must be above zero. With 500 clients, job 1003 goes to client-3 and
// property-3, with service type 1003 % 8 = 3 and status 1003 % 7 = 2; the pairs of type and status
// repeat after 56 jobs.
Job numberedJob(int i, int clients, const DateTime& scheduledDate)
{
    return Job{.id = QStringLiteral("job-%1").arg(i),
               .jobNumber = QStringLiteral("JOB-2025-%1").arg(i),
               .clientId = QStringLiteral("client-%1").arg(i % clients),
               .propertyId = QStringLiteral("property-%1").arg(i % clients),
               .serviceType = static_cast<ServiceType>(i % 8),
               .status = static_cast<JobStatus>(i % 7),
               .scheduledDate = scheduledDate,
               .scheduledTime = QStringLiteral("09:00-11:00")};
}

// Invoice 450 comes to 100 + 150 = 250 and, as 450 % 3 is 0, carries a payment of 125. The status
// follows i % 7 alone and is not derived from that payment.
Invoice numberedInvoice(int i, int clients, const DateTime& start)
{
    const double amount = 100.0 + i % 300;
    Invoice invoice{.id = QStringLiteral("invoice-%1").arg(i),
                    .invoiceNumber = QStringLiteral("INV-2025-%1").arg(i, 6, 10, QLatin1Char('0')),
                    .clientId = QStringLiteral("client-%1").arg(i % clients),
                    .subtotal = amount,
                    .total = amount,
                    .status = static_cast<InvoiceStatus>(i % 7),
                    .dueDate = start.addDays(i % 730),
                    .createdAt = start.addSecs(i),
                    .updatedAt = start.addSecs(i)};
    if (i % 3 == 0)
        invoice.payments.push_back(Payment{.id = QStringLiteral("p-%1").arg(i),
                                           .invoiceId = invoice.id,
                                           .amount = amount / 2,
                                           .receivedAt = start,
                                           .createdBy = QStringLiteral("bench")});
    return invoice;
}

// The container comes first because the service catalog is seeded through it. SeedService then
// writes to the store itself, so refreshAllLists has to follow to bring those records into the
// lists before the app is built. The closing event round and grab finish the first layout and
// paint before a benchmark starts timing.
DemoApp::DemoApp()
{
    data.providers = std::make_unique<ProviderContainer>(*data.store);
    data.providers->serviceCatalogServiceProvider().seedDefaults();
    SeedService(*data.store).seed();
    data.providers->refreshAllLists();
    window.resize(1200, 800);
    app = std::make_unique<BrightwickApp>(*data.providers, window);
    window.show();
    QApplication::processEvents();
    window.grab();
}

// Defined here because unique_ptr needs the complete BrightwickApp to delete it, and the header
// only declares that class. The app is destroyed before the window it was given, and both before
// the data.
DemoApp::~DemoApp() = default;

void showScreen(Navigator& navigator, QWidget* screen)
{
    navigator.setRoot(screen);
    navigator.resize(1200, 800);
    navigator.grab();
}

QPixmap paintScreen(const std::function<QWidget*(Navigator&)>& make)
{
    Navigator navigator;
    navigator.setRoot(make(navigator));
    navigator.resize(1200, 800);
    QPixmap frame = navigator.grab(); // lays out and paints the screen
    benchmark::DoNotOptimize(frame.cacheKey());
    return frame;
}

RatioReporter::RatioReporter(std::vector<Ratio> ratios, Extra extra)
    : m_ratios(std::move(ratios)), m_extra(std::move(extra))
{
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
            m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
            // An aggregate's benchmark_name() has the aggregate's name added, as in
            // BM_X/500_median. run_name.str() gives plain BM_X/500, so the median replaces the
            // time of a single repetition under the key a Ratio uses.
            m_seconds[run.run_name.str()] = run.GetAdjustedRealTime(); // with repetitions: the median
            // Keyed without the arguments, so of several sizes of one function the last median
            // reported stays.
            m_median[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    for (const Ratio& ratio : m_ratios) {
        const std::optional<double> small = seconds(ratio.small);
        const std::optional<double> large = seconds(ratio.large);
        // A ratio is left out when either name has no time, for instance because a filter excluded
        // it, or when the divisor is zero. Times of 2 and 5 print 2.50.
        if (small && large && *small > 0)
            std::printf("%s: %.2f (bar: at most 3)\n", ratio.label.c_str(), *large / *small);
    }
    if (m_extra)
        m_extra(*this);
}

std::optional<double> RatioReporter::seconds(const std::string& name) const
{
    const auto found = m_seconds.find(name);
    return found == m_seconds.end() ? std::nullopt : std::optional<double>(found->second);
}

std::optional<double> RatioReporter::median(const std::string& function) const
{
    const auto found = m_median.find(function);
    return found == m_median.end() ? std::nullopt : std::optional<double>(found->second);
}

int runGuiBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter, bool defaultTheme)
{
    // QApplication reads this variable while it is constructed, so it has to be set before that; a
    // value already present is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    if (defaultTheme)
        applyTallowTheme(buildTallowTheme(ThemeState{}));
    benchmark::Initialize(&argc, argv);
    if (reporter)
        benchmark::RunSpecifiedBenchmarks(reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace brightwick::bench
