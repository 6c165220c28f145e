#pragma once
// Keeps a page in step with the theme: on each theme change of the page, `refresh` runs at once (icons are
// pixmaps in the current colours) and `rebuild` once on the next turn of the event loop, however many
// theme frames came in that turn (a theme switch is animated, one frame a change; list heights follow
// the scale). The follower belongs to the page.

#include <QObject>

#include <functional>

class QWidget;

namespace brightwick {

class ThemeFollower final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeFollower)

public:
    ThemeFollower(QWidget* page, std::function<void()> refresh, std::function<void()> rebuild);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_page;
    std::function<void()> m_refresh;
    std::function<void()> m_rebuild;
    bool m_rebuildQueued = false;
};

} // namespace brightwick
