// One frame of the theme change animation with the jobs screen open over the demo data: the colours of
// the frame installed (the current colours and the application palette, delivered to every widget at
// once, with QEvent::ThemeChange; there is no style sheet to re-polish) and the window painted again.
// Reports the slowest of the frames of a 200 ms change at 60 Hz, against one frame's budget (16.7 ms).
//   build/test/bench/bench_theme_gui --benchmark_repetitions=5
#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "app.h"
#include "core/theme/theme_provider.h"
#include "support/bench_app_gui.h"
#include "ui/screens/app_shell.h"
#include "ui/widgets/theme_animator.h"

using namespace brightwick;
using namespace brightwick::bench;
using Clock = std::chrono::steady_clock;

namespace {

void BM_ThemeChangeFrames(benchmark::State& state)
{
    DemoApp demo;
    BrightwickApp& app = *demo.app;
    QWidget& window = demo.window;
    app.shell()->setCurrentIndex(AppShell::jobs);
    QApplication::processEvents();
    window.grab();

    const char* families[] = {"nord", "solarpunk"};
    constexpr int kFrames = 12; // 200 ms at 60 Hz
    double slowest = 0;
    double total = 0;
    double styling = 0;
    int frames = 0;
    int which = 0;
    for (auto _ : state) {
        // Start a change to the other family, then run its frames by hand.
        app.animator().animateTo(buildTallowTheme(ThemeState{}.copyWith({.familyId = QString(families[which++ % 2])})));
        for (int f = 1; f <= kFrames; ++f) {
            const auto start = Clock::now();
            app.animator().applyFrame(static_cast<double>(f) / kFrames);
            const auto styled = Clock::now();
            window.repaint();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            styling += std::chrono::duration<double, std::milli>(styled - start).count();
            slowest = std::max(slowest, ms);
            total += ms;
            ++frames;
        }
    }
    state.counters["slowest_frame_ms"] = slowest;
    state.counters["mean_frame_ms"] = total / frames;
    state.counters["mean_styling_ms"] = styling / frames;
    state.counters["slowest/16.7ms"] = slowest / (1000.0 / 60.0);
}
BENCHMARK(BM_ThemeChangeFrames)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv, nullptr, false);
}
