// The box store against its floors, side by side in one run:
//   opening a box of 100,000 records of about 500 bytes, against reading the same file into memory (and,
//   apart, the first listing in key order, which sorts the keys);
//   the peak memory of opening it, against the file's size;
//   one durable put (appended and flushed), against SQLite (WAL, synchronous=FULL) inserting the same key
//   and value in its own transaction.
//
//   build/bench/bench/bench_box --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//   build/bench/bench/bench_box --crc=pclmul ...   (every checksum through PCLMULQDQ, as on processors
//                                                   without VPCLMULQDQ; BM_OpenBoxVsReadFile/pclmul:1
//                                                   measures opening that way beside the widest)
//
// Each benchmark times both sides in the same iterations and reports their ratio as a counter.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "core/storage/box.h"
#include "support/process_memory.h"

#ifdef BRIGHTWICK_HAVE_SQLITE
#include <sqlite3.h>
#endif

using namespace brightwick;
using bench::statusKb;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr int kRecords = 100'000;
constexpr std::size_t kValueBytes = 500;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A record-like text of about 500 bytes, different for each n.
std::string valueFor(int n)
{
    std::string value = R"({"id":"record-)" + std::to_string(n) + R"(","firstName":"Client","lastName":"Number )" +
                        std::to_string(n) + R"(","notes":")";
    value.append(kValueBytes - 2 - value.size(), static_cast<char>('a' + n % 26));
    return value + "\"}";
}

void silent(const std::string&) {}

// A folder holding the box "records" of 100,000 values, written once per run.
struct BoxFixture {
    BoxFixture()
    {
        {
            auto box = box::Box::open(folder(), "records", silent);
            std::vector<box::BoxWrite> batch;
            batch.reserve(kRecords);
            for (int n = 0; n < kRecords; ++n)
                batch.push_back({box::BoxKey::text("record-" + std::to_string(n)), valueFor(n)});
            box->write(std::move(batch));
        }
        fileBytes = fs::file_size(file());
    }
    fs::path folder() const { return fs::path(dir.path().toStdString()); }
    fs::path file() const { return folder() / "records.box"; }

    QTemporaryDir dir;
    std::uint64_t fileBytes = 0;
};

BoxFixture& boxFixture()
{
    static BoxFixture fixture;
    return fixture;
}

// The floor of opening: the whole file read into memory (a buffer that nothing fills before the read).
std::unique_ptr<char[]> readWholeFile(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const std::size_t size = fs::file_size(path);
    std::unique_ptr<char[]> data(new char[size]);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data.get() + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return data;
}

// Argument 1: the checksum through PCLMULQDQ (four 128-bit lanes), as on a processor without VPCLMULQDQ;
// 0: the widest this processor has.
void BM_OpenBoxVsReadFile(benchmark::State& state)
{
    BoxFixture& fixture = boxFixture();
    if (state.range(0) != 0 && !box::useCrc32Variant("pclmul")) {
        state.SkipWithError("this processor has no PCLMULQDQ");
        return;
    }
    double open = 0;
    double read = 0;
    double order = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(readWholeFile(fixture.file()));
        read += seconds(start);
        start = Clock::now();
        auto box = box::Box::open(fixture.folder(), "records", silent);
        open += seconds(start);
        // Opening leaves the key order to the first listing; timed apart.
        start = Clock::now();
        std::size_t listed = 0;
        for (const box::BoxEntry& entry : box->entries())
            listed += entry.text()->empty() ? 0 : 1;
        order += seconds(start);
        if (box->size() != static_cast<std::size_t>(kRecords) || listed != box->size())
            state.SkipWithError("the box lost records");
        state.PauseTiming();
        box.reset(); // closing is not part of opening
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(fixture.fileBytes) / 1e6;
    state.counters["open_ms"] = open * 1e3 / state.iterations();
    state.counters["read_ms"] = read * 1e3 / state.iterations();
    state.counters["open/read"] = open / read;
    state.counters["first_listing_ms"] = order * 1e3 / state.iterations();
    if (state.range(0) != 0)
        box::useCrc32Variant({}); // the widest again
}
BENCHMARK(BM_OpenBoxVsReadFile)->ArgName("pclmul")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// The peak resident memory that opening adds, and the heap the open box keeps, against the file size.
void BM_OpenBoxPeakMemory(benchmark::State& state)
{
    BoxFixture& fixture = boxFixture();
    double peak = 0;
    double kept = 0;
    for (auto _ : state) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // the high-water mark starts again from now
        const std::uint64_t rssBefore = statusKb("VmRSS");
        const std::size_t heapBefore = mallinfo2().uordblks + mallinfo2().hblkhd;
        auto box = box::Box::open(fixture.folder(), "records", silent);
        peak = static_cast<double>(statusKb("VmHWM") - rssBefore) * 1024.0;
        kept = static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd - heapBefore);
        benchmark::DoNotOptimize(box);
    }
    const auto file = static_cast<double>(fixture.fileBytes);
    state.counters["file_MB"] = file / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak/file"] = peak / file;
    state.counters["kept/file"] = kept / file;
}
BENCHMARK(BM_OpenBoxPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef BRIGHTWICK_HAVE_SQLITE

void check(int rc, sqlite3* db, benchmark::State& state)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        state.SkipWithError(sqlite3_errmsg(db));
}

// One put of a 500-byte value under the same key, appended and flushed before it returns (compactions
// included as they come: the key's earlier frames become obsolete), against SQLite replacing the same
// row in its own transaction with a write-ahead log flushed at every commit.
void BM_DurablePutVsSqlite(benchmark::State& state)
{
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    const std::string key = "record-42";
    const std::string value = valueFor(42);

    auto box = box::Box::open(folder, "puts", silent);
    sqlite3* db = nullptr;
    check(sqlite3_open((folder / "puts.sqlite").c_str(), &db), db, state);
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr), db, state);
    check(sqlite3_exec(db, "CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT NOT NULL)", nullptr, nullptr, nullptr),
          db, state);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)", -1, &insert, nullptr), db,
          state);
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);

    double put = 0;
    double sqlite = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        check(sqlite3_step(insert), db, state);
        sqlite3_reset(insert);
        sqlite += seconds(start);
        start = Clock::now();
        box->put(box::BoxKey::text(key), value);
        put += seconds(start);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.counters["put_ms"] = put * 1e3 / state.iterations();
    state.counters["sqlite_ms"] = sqlite * 1e3 / state.iterations();
    state.counters["put/sqlite"] = put / sqlite;
}
BENCHMARK(BM_DurablePutVsSqlite)->Unit(benchmark::kMillisecond)->Iterations(2000);

#endif

} // namespace

int main(int argc, char** argv)
{
    // --crc=<variant>: the checksum through that variant (box::crc32Variants), as on a processor that
    // has nothing wider.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--crc=", 0) == 0) {
            if (!box::useCrc32Variant(arg.substr(6))) {
                std::fprintf(stderr, "this processor cannot run the checksum variant %s\n", arg.c_str() + 6);
                return 1;
            }
            continue;
        }
        args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
