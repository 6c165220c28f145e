#pragma once
// Timers of the UI kit (a message bar's duration) come from a TimerSource, so that tests can run them
// on a clock of their own instead of waiting in real time. A window without a source of its own uses
// plain QTimers.
//
//     ManualTimerSource timers;                  // tests/support
//     TimerSource::install(&window, &timers);
//     MessageBar::show(screen, "Saved");
//     timers.advance(4000ms);                     // the bar closes, at once

#include <QObject>

#include <chrono>
#include <memory>

class QWidget;

namespace brightwick {

// A single-shot timer.
class UiTimer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // (Re)starts the timer; a pending timeout is dropped.
    virtual void start(std::chrono::milliseconds duration) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void timeout();
};

class TimerSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::unique_ptr<UiTimer> makeTimer() = 0;

    // Makes `source` the timers of `window` (nullptr: back to QTimers). The source must outlive the
    // widgets of the window that use it, or be uninstalled first.
    static void install(QWidget* window, TimerSource* source);
    // A timer for `widget`: from its window's source, or a QTimer.
    static std::unique_ptr<UiTimer> timerFor(const QWidget* widget);
};

} // namespace brightwick
