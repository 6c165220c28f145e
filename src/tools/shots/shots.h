#pragma once
// The screenshot tool's pieces: every file in src/tools/shots/ registers the pictures of its screens with
// BRIGHTWICK_SHOTS, and the tool runs each registered function once per theme over the demo data set.
//
//   BRIGHTWICK_SHOTS(clients, [](ShotContext& shot) {
//       shot.app.shell()->setCurrentIndex(AppShell::clients);
//       shot.save(shot.window, "clients");      // OUTDIR/<theme>-clients.png
//   })
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace brightwick {

class BrightwickApp;
class ProviderContainer;
class StorageService;

struct ShotContext {
    QWidget& window; // the main window, 1200 × 800 when a function starts
    BrightwickApp& app;
    ProviderContainer& container;
    StorageService& store;
    QString out;   // the output folder
    QString theme; // "solarpunk-dark", "nord-light" or "high-contrast"
    // Lets pending events and animations settle, then writes the widget as OUTDIR/<theme>-<name>.png:
    // full colour, one image pixel per logical pixel.
    void save(QWidget& widget, const QString& name) const;
    // The same without the theme prefix: OUTDIR/<name>.png.
    void saveAs(QWidget& widget, const QString& fileName) const;
};

using ShotFunction = std::function<void(ShotContext&)>;

struct ShotEntry {
    const char* name;
    ShotFunction run;
};

// The registered functions, in the order of their names.
std::vector<ShotEntry>& shotRegistry();

struct ShotRegistrar {
    ShotRegistrar(const char* name, ShotFunction run) { shotRegistry().push_back({name, std::move(run)}); }
};

// Lets queued events and timers run for about `ms` milliseconds.
void settleEvents(int ms = 350);

} // namespace brightwick

#define BRIGHTWICK_SHOTS(name, ...) static const ::brightwick::ShotRegistrar shots_##name(#name, __VA_ARGS__);
