// The invoices screen with 20,000 invoices against the same with 200: building the screen (its list model
// over the invoice list, the overdue test for every row) and painting one viewport of cards; and one
// invoice laid out and written as PDF bytes, with the size of the file.
#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/storage/storage_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "platform/documents_folder.h"
#include "providers/providers.h"
#include "ui/print/invoice_print.h"
#include "ui/screens/invoices_screen.h"
#include "ui/widgets/navigator.h"

namespace {

using namespace brightwick;

// A store with `invoices` invoices over invoices/10 clients; statuses, due dates and payments vary.
struct Fixture {
    explicit Fixture(int invoices) : documents(dir.path()), store(std::make_unique<StorageService>(documents))
    {
        store->init();
        const int clients = std::max(1, invoices / 10);
        std::vector<std::pair<QString, RecordMap>> clientMaps, invoiceMaps;
        for (int i = 0; i < clients; ++i) {
            Client client{.id = QStringLiteral("client-%1").arg(i),
                          .email = QStringLiteral("c%1@example.com").arg(i),
                          .firstName = QStringLiteral("Client"),
                          .lastName = QStringLiteral("Number %1").arg(i),
                          .phone = QStringLiteral("207-555-0100")};
            clientMaps.emplace_back(client.id, client.toJson());
        }
        const DateTime start = DateTime::fromLocal(2025, 1, 1, 9);
        for (int i = 0; i < invoices; ++i) {
            const double amount = 100.0 + i % 300;
            Invoice invoice{.id = QStringLiteral("invoice-%1").arg(i),
                            .invoiceNumber = QStringLiteral("INV-2025-%1").arg(i, 6, 10, QLatin1Char('0')),
                            .clientId = QStringLiteral("client-%1").arg(i % clients),
                            .lineItems = {InvoiceItem{.id = QStringLiteral("1"),
                                                      .description = QStringLiteral("Cleaning service"),
                                                      .unitPrice = amount,
                                                      .total = amount}},
                            .subtotal = amount,
                            .tax = amount * 0.055,
                            .total = amount * 1.055,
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
            invoiceMaps.emplace_back(invoice.id, invoice.toJson());
        }
        store->putMany("clients", clientMaps);
        store->putMany("invoices", invoiceMaps);
        store->setSetting(QStringLiteral("businessName"), QStringLiteral("Casco Bay Cleaning Co."));
        store->setSetting(QStringLiteral("businessAddress"), QStringLiteral("12 Harbor St, Portland, ME 04101"));
        providers = std::make_unique<ProviderContainer>(*store);
        // Load the lists once, as start-up does: the benchmark times the screen, not the store.
        providers->invoiceListProvider();
        providers->clientListProvider();
    }

    QTemporaryDir dir;
    FixedDocumentsFolder documents;
    std::unique_ptr<StorageService> store;
    std::unique_ptr<ProviderContainer> providers;
};

Fixture& fixture(int invoices)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& slot = fixtures[invoices];
    if (!slot)
        slot = std::make_unique<Fixture>(invoices);
    return *slot;
}

void BM_InvoicesScreenBuildAndPaint(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Navigator navigator;
        auto* screen = new InvoicesScreen(*f.providers, navigator);
        navigator.setRoot(screen);
        navigator.resize(1200, 800);
        const QPixmap frame = navigator.grab(); // lays out and paints one viewport of cards
        benchmark::DoNotOptimize(frame.cacheKey());
    }
    state.counters["invoices"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_InvoicesScreenBuildAndPaint)->Arg(200)->Arg(20'000)->Unit(benchmark::kMillisecond);

// One invoice with three lines and a payment, laid out and written as PDF bytes (US Letter, 300 dpi).
void BM_InvoiceToPdf(benchmark::State& state)
{
    Fixture& f = fixture(200);
    Invoice invoice = *f.providers->invoiceListProvider().state().front();
    for (int i = 1; i < 3; ++i)
        invoice.lineItems.push_back(InvoiceItem{.id = QString::number(i),
                                                .description = QStringLiteral("Extra room %1").arg(i),
                                                .unitPrice = 20.0,
                                                .total = 20.0,
                                                .order = i});
    const InvoicePrintData data = invoicePrintData(*f.providers, invoice);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = invoicePdf(data);
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_InvoiceToPdf)->Unit(benchmark::kMillisecond);

// Prints the ratio of the 20,000-invoice run to the 200-invoice run after the usual table.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto small = m_seconds.find("BM_InvoicesScreenBuildAndPaint/200");
        const auto large = m_seconds.find("BM_InvoicesScreenBuildAndPaint/20000");
        if (small != m_seconds.end() && large != m_seconds.end() && small->second > 0)
            std::printf("invoices screen, 20,000 invoices / 200 invoices: %.2f (bar: at most 3)\n",
                        large->second / small->second);
    }

private:
    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    applyTallowTheme(buildTallowTheme(ThemeState{}));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
