#pragma once
// What tests put in place of the system for a destination screen. Every screen of the shell is made the
// same way: `XScreen(container, navigator, seams, parent)`; a screen whose texts depend on "now" (the
// dashboard's figures, the calendar's today, the booking form's first day, the invoices' overdue marks)
// reads it from the seams' clock.
//
//     auto* dashboard = new DashboardScreen(container, navigator, {.clock = [] { return fixedNow; }});

#include <functional>

#include "core/time/date_time.h"

namespace brightwick {

class FileChooser;

struct ScreenSeams {
    using Clock = std::function<DateTime()>;

    // Empty: the system clock.
    Clock clock{};
    // The file dialogs (export and import of spreadsheet files); null: QFileDialog.
    FileChooser* files = nullptr;

    DateTime now() const { return clock ? clock() : DateTime::now(); }
    // The clock to keep: the one given, or the system clock.
    Clock clockOrSystem() const { return clock ? clock : Clock(&DateTime::now); }
};

} // namespace brightwick
