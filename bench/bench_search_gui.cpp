// Search over ten years of records (20,000 clients and properties, 250,000 jobs, 100,000 invoices, 40
// cleaners and 50,000 notes): one keystroke in the search palette, from the changed text to the palette's
// results painted offscreen (the query, the model's update in place, one paint of the 640 × 520 palette),
// for each keystroke of four typed queries; beside it the same query as a plain scan of the records'
// texts (QString::contains, case-insensitive, no accents folded), and the index built from nothing (on
// its worker) and after one record changed.
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/storage/storage_service.h"
#include "core/time/date_format.h"
#include "models/models.h"
#include "models/note.h"
#include "providers/search_index.h"
#include "support/bench_app_gui.h"
#include "support/ten_years.h"
#include "ui/widgets/search_palette.h"

namespace {

using namespace brightwick;
using namespace brightwick::bench;

constexpr int kNotes = 50'000;
constexpr int kCleaners = 40;

const char* const kNoteWords[] = {"spare key under the mat",         "gate code 4512",
                                  "dog is friendly, keep door shut", "prefers unscented products",
                                  "parking behind the building",     "call before arriving",
                                  "alarm panel by the back door",    "skip the office on Fridays",
                                  "fragile vases in the hall",       "leave invoice on table"};

// The typed queries, one keystroke at a time.
const std::vector<std::string> kQueries = {"number 1234", "(207) 555-1234", "elm street 19", "gate code"};

struct Fixture : BenchStore {
    Fixture() : BenchStore(true)
    {
        const TenYears data;
        data.putInto(*store);
        RecordMaps notes;
        const DateTime start = DateTime::fromLocal(2016, 1, 4, 9);
        for (int n = 0; n < kNotes; ++n) {
            Note note;
            note.id = QString::fromStdString(pseudoUuid(20, n));
            note.clientId = QString::fromStdString(pseudoUuid(1, n % TenYears::kClients));
            note.text = QString::fromUtf8(kNoteWords[n % 10]) + QStringLiteral(" (visit %1)").arg(n);
            note.createdAt = start.addSecs(static_cast<std::int64_t>(n) * 6000);
            note.updatedAt = note.createdAt;
            notes.emplace_back(note.id, note.toJson());
        }
        store->putMany("notes", notes);
        RecordMaps cleaners;
        for (int n = 0; n < kCleaners; ++n) {
            Cleaner cleaner;
            cleaner.id = QString::fromStdString(pseudoUuid(7, n));
            cleaner.firstName = QStringLiteral("Cleaner");
            cleaner.lastName = QStringLiteral("Number %1").arg(n);
            cleaner.phone = QStringLiteral("(207) 555-%1").arg(2000 + n);
            cleaners.emplace_back(cleaner.id, cleaner.toJson());
        }
        store->putMany("cleaners", cleaners);
        loadLists();
        index = std::make_unique<SearchIndex>(providers->clientListProvider(), providers->propertyListProvider(),
                                              providers->jobListProvider(), providers->invoiceListProvider(),
                                              providers->cleanerListProvider(), providers->noteListProvider());
        index->finishBuilding();
        ClientListNotifier& clients = providers->clientListProvider();
        palette = std::make_unique<SearchPalette>(
            *index, SearchRowContext{.clientOf = [&clients](const QString& id) { return clients.find(id).get(); },
                                     .day = [](const DateTime& d) { return DateFormat::format(skeleton::yMMMd, d); }});
        palette->resize(640, 520);
        palette->setAttribute(Qt::WA_DontShowOnScreen);
        palette->show();
        pixmap = QPixmap(palette->size());
    }

    void type(const QString& text)
    {
        palette->field()->setText(text);
        palette->render(&pixmap);
    }

    std::unique_ptr<SearchIndex> index;
    std::unique_ptr<SearchPalette> palette;
    QPixmap pixmap;
};

std::unique_ptr<Fixture> g_fixture; // made on first use, gone before the application (it holds widgets)

Fixture& fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

// One keystroke: the query typed up to `length` characters, after the text one shorter was shown.
void BM_SearchKeystroke(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string& query = kQueries[static_cast<std::size_t>(state.range(0))];
    const auto length = static_cast<std::size_t>(state.range(1));
    const QString before = QString::fromStdString(query.substr(0, length - 1));
    const QString after = QString::fromStdString(query.substr(0, length));
    for (auto _ : state) {
        state.PauseTiming();
        f.type(before);
        state.ResumeTiming();
        f.type(after);
    }
    state.SetLabel("\"" + query.substr(0, length) + "\"");
    state.counters["rows"] = f.palette->model()->rowCount();
}

void keystrokes(benchmark::internal::Benchmark* b)
{
    for (std::size_t q = 0; q < kQueries.size(); ++q)
        for (std::size_t n = 1; n <= kQueries[q].size(); ++n)
            b->Args({static_cast<int64_t>(q), static_cast<int64_t>(n)});
}
BENCHMARK(BM_SearchKeystroke)
    ->Apply(keystrokes)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The same queries as a plain scan: every record's texts with QString::contains, case-insensitive.
void BM_PlainScan(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString query = QString::fromStdString(kQueries[static_cast<std::size_t>(state.range(0))]);
    ProviderContainer& p = *f.providers;
    for (auto _ : state) {
        int found = 0;
        const auto has = [&](const QString& text) { return text.contains(query, Qt::CaseInsensitive); };
        for (const auto& c : p.clientListProvider().state())
            found += has(c->displayName()) || has(c->email) || has(c->phone);
        for (const auto& pr : p.propertyListProvider().state())
            found += has(pr->address) || has(pr->city);
        for (const auto& j : p.jobListProvider().state())
            found += has(j->jobNumber) || has(enumLabel(j->serviceType));
        for (const auto& i : p.invoiceListProvider().state())
            found += has(i->invoiceNumber);
        for (const auto& n : p.noteListProvider().state())
            found += has(n->text);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainScan)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The index built from nothing over every list (on the worker thread in the application).
void BM_IndexBuild(benchmark::State& state)
{
    Fixture& f = fixture();
    ProviderContainer& p = *f.providers;
    for (auto _ : state) {
        SearchIndex index(p.clientListProvider(), p.propertyListProvider(), p.jobListProvider(),
                          p.invoiceListProvider(), p.cleanerListProvider(), p.noteListProvider(),
                          SearchIndex::Threading::inline_);
        benchmark::DoNotOptimize(index.indexedCount(SearchKind::job));
    }
    state.counters["MB"] = static_cast<double>(f.index->indexedBytes()) / 1e6;
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// One job changed and its list reloaded: the job index rebuilt on the worker, reusing every unchanged
// record's folded text, and swapped in.
void BM_IndexAfterOneChange(benchmark::State& state)
{
    Fixture& f = fixture();
    JobListNotifier& jobs = f.providers->jobListProvider();
    const QString id = jobs.state()[1000]->id;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        jobs.updateStatus(id, (++round % 2) ? JobStatus::completed : JobStatus::scheduled); // reload included
        state.ResumeTiming();
        f.index->finishBuilding();
    }
}
BENCHMARK(BM_IndexAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter({}, [](const RatioReporter& r) {
        std::vector<double> all;
        for (std::size_t q = 0; q < kQueries.size(); ++q) {
            std::vector<double> times;
            for (std::size_t n = 1; n <= kQueries[q].size(); ++n)
                if (const auto s =
                        r.seconds("BM_SearchKeystroke/" + std::to_string(q) + "/" + std::to_string(n) + "/repeats:3"))
                    times.push_back(*s); // milliseconds, the median of 3 repetitions
            if (times.empty())
                continue;
            all.insert(all.end(), times.begin(), times.end());
            std::sort(times.begin(), times.end());
            const auto plain = r.seconds("BM_PlainScan/" + std::to_string(q));
            std::printf("\"%s\": keystroke median %.2f ms, slowest %.2f ms; plain scan of the whole query %.2f ms "
                        "(%.1f x the median keystroke)\n",
                        kQueries[q].c_str(), times[times.size() / 2], times.back(), plain ? *plain : 0.0,
                        plain ? *plain / times[times.size() / 2] : 0.0);
        }
        if (!all.empty()) {
            std::sort(all.begin(), all.end());
            std::printf("every keystroke: median %.2f ms, slowest %.2f ms (bar: a median within 16.7 ms)\n",
                        all[all.size() / 2], all.back());
        }
        std::fflush(stdout);
        g_fixture.reset();
    });
    return runGuiBenchmarks(argc, argv, &reporter);
}
