/*
 * Decides which timer a widget gets. The source is kept as a dynamic property on the window and
 * looked up from a widget through its window. Without one, a private QTimer wrapper is handed out
 * behind the same interface.
 */
#include "ui/widgets/timer_source.h"

#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace brightwick {

namespace {

constexpr char kSourceProperty[] = "brightwickTimerSource";

class QtUiTimer final : public UiTimer {
public:
    QtUiTimer()
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &UiTimer::timeout);
    }
    void start(std::chrono::milliseconds duration) override { m_timer.start(duration); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

void TimerSource::install(QWidget* window, TimerSource* source)
{
    window->setProperty(kSourceProperty, QVariant::fromValue<QObject*>(source));
    if (source != nullptr) {
        // A source that goes first leaves the window on QTimers rather than on a dangling source.
        QPointer<QWidget> guard(window);
        connect(source, &QObject::destroyed, window, [guard, source] {
            // The address is compared because a newer source may have been installed since, and
            // clearing the property would then remove that one.
            if (guard && guard->property(kSourceProperty).value<QObject*>() == source)
                guard->setProperty(kSourceProperty, QVariant());
        });
    }
}

std::unique_ptr<UiTimer> TimerSource::timerFor(const QWidget* widget)
{
    if (widget != nullptr) {
        const QVariant value = widget->window()->property(kSourceProperty);
        // An unset property yields a null pointer, which qobject_cast passes on as null, so the
        // lookup falls through to the QTimer.
        if (auto* source = qobject_cast<TimerSource*>(value.value<QObject*>()))
            return source->makeTimer();
    }
    return std::make_unique<QtUiTimer>();
}

} // namespace brightwick
