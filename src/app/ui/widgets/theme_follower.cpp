/*
 * Listens on the page through an event filter and answers its theme changes with an immediate
 * refresh and a deferred rebuild that merges bursts.
 */
#include "ui/widgets/theme_follower.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace brightwick {

ThemeFollower::ThemeFollower(QWidget* page, std::function<void()> refresh, std::function<void()> rebuild)
    : QObject(page), m_page(page), m_refresh(std::move(refresh)), m_rebuild(std::move(rebuild))
{
    page->installEventFilter(this);
}

bool ThemeFollower::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page && event->type() == QEvent::ThemeChange) {
        if (m_refresh)
            m_refresh();
        if (!m_rebuildQueued) {
            m_rebuildQueued = true;
            QTimer::singleShot(0, this, [this] {
                // Cleared before the rebuild, so that a theme change raised during it queues
                // another one.
                m_rebuildQueued = false;
                m_rebuild();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace brightwick
