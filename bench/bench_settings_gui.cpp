// The settings screen over the demo data: built and painted once in a 1200 × 800 window (the shell's
// settings destination chosen, as a user does), and the slowest frame of the theme animation that a
// theme chip starts while the screen is shown, against one 60 Hz frame (16.7 ms).
//   build/hb/bench/bench_settings_gui --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "app.h"
#include "support/bench_app_gui.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/settings/appearance_section.h"
#include "ui/screens/settings_screen.h"
#include "ui/widgets/settings_rows.h"
#include "ui/widgets/theme_animator.h"

using namespace brightwick;
using namespace brightwick::bench;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_SettingsScreenBuiltAndPainted(benchmark::State& state)
{
    DemoApp demo;
    AppShell& shell = *demo.app->shell();
    for (auto _ : state) {
        shell.setCurrentIndex(AppShell::jobs);
        QApplication::processEvents();
        const auto start = Clock::now();
        shell.setCurrentIndex(AppShell::settings); // built anew
        demo.window.repaint();
        state.SetIterationTime(msSince(start) / 1000.0);
    }
}
BENCHMARK(BM_SettingsScreenBuiltAndPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_ThemeChipAnimationFrames(benchmark::State& state)
{
    DemoApp demo;
    demo.app->shell()->setCurrentIndex(AppShell::settings);
    auto* screen = qobject_cast<SettingsScreen*>(demo.app->shell()->currentScreen());
    QApplication::processEvents();
    demo.window.repaint();
    const char* families[] = {"nord", "solarpunk"};
    constexpr int kFrames = 12; // 200 ms at 60 Hz
    double slowest = 0;
    double total = 0;
    double press = 0;
    int frames = 0;
    int which = 0;
    for (auto _ : state) {
        // The chip pressed: the theme state changes, the animator starts; then its frames by hand.
        const auto pressed = Clock::now();
        screen->appearanceSection()->themeChip(QString::fromLatin1(families[which++ % 2]))->click();
        demo.window.repaint();
        press = std::max(press, msSince(pressed));
        for (int f = 1; f <= kFrames; ++f) {
            const auto start = Clock::now();
            demo.app->animator().applyFrame(static_cast<double>(f) / kFrames);
            demo.window.repaint();
            const double ms = msSince(start);
            slowest = std::max(slowest, ms);
            total += ms;
            ++frames;
        }
    }
    state.counters["slowest_frame_ms"] = slowest;
    state.counters["mean_frame_ms"] = total / frames;
    state.counters["slowest_press_ms"] = press;
    state.counters["slowest/16.7ms"] = slowest / (1000.0 / 60.0);
}
BENCHMARK(BM_ThemeChipAnimationFrames)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv, nullptr, false);
}
