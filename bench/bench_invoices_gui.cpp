// The invoices screen with 20,000 invoices against the same with 200: building the screen (its list model
// over the invoice list, the overdue test for every row) and painting one viewport of cards; and one
// invoice laid out and written as PDF bytes, with the size of the file.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "core/storage/storage_service.h"
#include "support/bench_app_gui.h"
#include "ui/print/invoice_print.h"
#include "ui/screens/invoices_screen.h"

namespace {

using namespace brightwick;
using namespace brightwick::bench;

// A store with `invoices` invoices over invoices/10 clients; statuses, due dates and payments vary.
struct Fixture : BenchStore {
    explicit Fixture(int invoices)
    {
        const int clients = std::max(1, invoices / 10);
        putNumberedClients(*store, clients, false);
        RecordMaps invoiceMaps;
        const DateTime start = DateTime::fromLocal(2025, 1, 1, 9);
        for (int i = 0; i < invoices; ++i) {
            Invoice invoice = numberedInvoice(i, clients, start);
            const double amount = invoice.subtotal;
            invoice.lineItems = {InvoiceItem{.id = QStringLiteral("1"),
                                             .description = QStringLiteral("Cleaning service"),
                                             .unitPrice = amount,
                                             .total = amount}};
            invoice.tax = amount * 0.055;
            invoice.total = amount * 1.055;
            invoiceMaps.emplace_back(invoice.id, invoice.toJson());
        }
        store->putMany("invoices", invoiceMaps);
        store->setSetting(QStringLiteral("businessName"), QStringLiteral("Casco Bay Cleaning Co."));
        store->setSetting(QStringLiteral("businessAddress"), QStringLiteral("12 Harbor St, Portland, ME 04101"));
        loadLists();
    }
};

void BM_InvoicesScreenBuildAndPaint(benchmark::State& state)
{
    Fixture& f = sharedFixture<Fixture>(static_cast<int>(state.range(0)));
    for (auto _ : state) // lays out and paints one viewport of cards
        paintScreen([&](Navigator& navigator) { return new InvoicesScreen(*f.providers, navigator); });
    state.counters["invoices"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_InvoicesScreenBuildAndPaint)->Arg(200)->Arg(20'000)->Unit(benchmark::kMillisecond);

// One invoice with three lines and a payment, laid out and written as PDF bytes (US Letter, 300 dpi).
void BM_InvoiceToPdf(benchmark::State& state)
{
    Fixture& f = sharedFixture<Fixture>(200);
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

} // namespace

int main(int argc, char** argv)
{
    // After the usual table: the ratio of the 20,000-invoice run to the 200-invoice run.
    RatioReporter reporter({{"invoices screen, 20,000 invoices / 200 invoices", "BM_InvoicesScreenBuildAndPaint/200",
                             "BM_InvoicesScreenBuildAndPaint/20000"}});
    return runGuiBenchmarks(argc, argv, &reporter);
}
