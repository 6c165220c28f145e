#pragma once
// Calls back once, when a widget receives its first paint event (start-up's "the window has painted").
//
//     FirstPaintWatch painted(shell, [] { std::puts("painted"); });

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

namespace brightwick {

class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* widget, std::function<void()> seen, QObject* parent = nullptr)
        : QObject(parent), m_seen(std::move(seen))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_seen)
            std::exchange(m_seen, {})();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_seen;
};

} // namespace brightwick
