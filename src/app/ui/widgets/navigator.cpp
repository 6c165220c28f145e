/*
 * Keeps a stack of framed pages over one root widget and shows the page pushed last. The list of
 * frames holds the order and the stacked widget does the showing, so push() and pop() change both
 * together. The back button, the back keys and popToRoot() all end in pop(), which leaves the
 * frame alive until the event loop deletes it. Ctrl+K and the search buttons meet in
 * requestSearch(), which only emits a signal. Icons are drawn in a theme colour, so buttons and
 * frames build them again on each ThemeChange.
 */
#include "ui/widgets/navigator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

TopBarButton::TopBarButton(const QString& objectName, const QString& iconName, const QString& name, ColorRole role,
                           QWidget* parent)
    : QToolButton(parent), m_iconName(iconName), m_role(role)
{
    setObjectName(objectName);
    setAccessibleName(name);
    setToolTip(name);
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
    refreshIcon();
}

void TopBarButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        refreshIcon();
}

void TopBarButton::refreshIcon()
{
    setIcon(icons::icon(m_iconName, roleColor(m_role)));
    setIconSize(metrics::icon.size());
}

TopBarButton* makeSearchButton(QWidget* parent)
{
    auto* button = new TopBarButton(QStringLiteral("searchButton"), QStringLiteral("search"),
                                    QStringLiteral("Search (Ctrl+K)"), ColorRole::text, parent);
    // Replaces the accessible name the constructor took from the tooltip, so the shortcut hint
    // stays in the tooltip alone.
    button->setAccessibleName(QStringLiteral("Search"));
    // The navigator is looked up at the click, not here, because the button may not have its place
    // in a page yet.
    QObject::connect(button, &QAbstractButton::clicked, button, [button] {
        if (Navigator* navigator = Navigator::of(button))
            navigator->requestSearch();
    });
    return button;
}

NavigatorPage::NavigatorPage(QWidget* content, const QString& title, QWidget* parent)
    : QWidget(parent), m_content(content), m_back(new QToolButton),
      m_title(new ThemedLabel(title, TextStyle::titleLarge)), m_bar(new QHBoxLayout)
{
    setObjectName(QStringLiteral("navigatorPage"));
    setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The bar is in no widget yet, so its lengths are set now and follow the scale once control
    // returns to the event loop. At scale 1.5 the margins 8, 8, 16, 8 become 12, 12, 24, 12.
    metrics::setLayoutMetrics(m_bar, {metrics::s, metrics::s, metrics::l, metrics::s}, metrics::s);
    m_back->setObjectName(QStringLiteral("navigatorBackButton"));
    m_back->setAccessibleName(QStringLiteral("Back"));
    m_back->setToolTip(QStringLiteral("Back"));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_bar->addWidget(m_back);
    m_title->setObjectName(QStringLiteral("navigatorTitle"));
    m_bar->addWidget(m_title, 1);
    layout->addLayout(m_bar);
    layout->addWidget(content, 1);
    refreshIcon();
}

QString NavigatorPage::title() const
{
    return m_title->text();
}

void NavigatorPage::setTitle(const QString& title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

void NavigatorPage::addAction(QWidget* widget)
{
    // The title has the stretch, so widgets added after it gather at the right in the order of the
    // calls.
    m_bar->addWidget(widget);
    // Shown at once (not on the next turn of the event loop) unless the caller hid it.
    if (!widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
        widget->show();
}

void NavigatorPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        refreshIcon();
}

void NavigatorPage::refreshIcon()
{
    m_back->setIcon(icons::icon(u"arrow_back", roleColor(ColorRole::text)));
    m_back->setIconSize(metrics::icon.size());
}

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
    auto* search = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    search->setObjectName(QStringLiteral("searchShortcut"));
    connect(search, &QShortcut::activated, this, &Navigator::requestSearch);
    // A text field takes Ctrl+K for itself (delete to the end of the line); in this window the search
    // shortcut comes first.
    QCoreApplication::instance()->installEventFilter(this);
}

bool Navigator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto* widget = qobject_cast<QWidget*>(watched);
        // Only plain Ctrl+K in this window is held back; Ctrl+Shift+K, or Ctrl+K in a separate
        // dialog window, passes through.
        if (key->key() == Qt::Key_K && key->modifiers() == Qt::ControlModifier && widget != nullptr &&
            widget->window() == window()) {
            // The text field never sees the event and so can't accept it; left ignored, the key
            // goes on to shortcut matching.
            event->ignore();
            return true;
        }
    }
    return QStackedWidget::eventFilter(watched, event);
}

void Navigator::requestSearch()
{
    Q_EMIT searchRequested();
}

void Navigator::setRoot(QWidget* root)
{
    if (m_root != nullptr) {
        removeWidget(m_root);
        m_root->deleteLater();
    }
    m_root = root;
    insertWidget(0, root);
    // With pages pushed, the new root waits beneath them until the last is popped.
    if (m_pages.isEmpty())
        setCurrentWidget(root);
}

NavigatorPage* Navigator::pushWithRefresh(QWidget* page, const QString& title, const QString& refreshName,
                                          std::function<void()> refresh)
{
    NavigatorPage* frame = push(page, title);
    auto* button = new TopBarButton(refreshName, QStringLiteral("refresh"), QStringLiteral("Refresh"));
    // With the page as context, the connection ends when the page is destroyed, so `refresh` may
    // use the page.
    QObject::connect(button, &QToolButton::clicked, page, std::move(refresh));
    frame->addAction(button);
    return frame;
}

NavigatorPage* Navigator::push(QWidget* page, const QString& title)
{
    auto* frame = new NavigatorPage(page, title);
    m_pages.append(frame);
    addWidget(frame);
    setCurrentWidget(frame);
    connect(frame->backButton(), &QToolButton::clicked, this, [this, frame] {
        // A popped frame lives on until the event loop deletes it; without this check, a second
        // click on its back button would pop the page below.
        if (top() == frame)
            pop();
    });
    frame->backButton()->setFocus();
    Q_EMIT pushed(frame);
    return frame;
}

bool Navigator::pop()
{
    if (m_pages.isEmpty())
        return false;
    NavigatorPage* frame = m_pages.takeLast();
    QWidget* below = m_pages.isEmpty() ? m_root : m_pages.last();
    // With A and B pushed, popping B shows A, and popping A shows the root. Switching before
    // removeWidget() keeps the stacked widget from picking a page itself.
    if (below != nullptr)
        setCurrentWidget(below);
    removeWidget(frame);
    // removeWidget() leaves the frame a child of the navigator, so it is hidden here. Deletion
    // waits because the click of the frame's own back button may still be running.
    frame->hide();
    frame->deleteLater();
    Q_EMIT popped();
    return true;
}

void Navigator::popToRoot()
{
    while (pop()) {
    }
}

Navigator* Navigator::of(const QWidget* widget)
{
    // Starts at the parent, so a navigator passed in doesn't find itself; the nearest one above
    // wins.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w != nullptr; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(w))
            return navigator;
    }
    return nullptr;
}

void Navigator::keyPressEvent(QKeyEvent* event)
{
    const bool back = event->key() == Qt::Key_Escape ||
                      (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier) ||
                      event->key() == Qt::Key_Back;
    // With only the root left, pop() returns false and the key takes its normal course.
    if (back && pop()) {
        event->accept();
        return;
    }
    QStackedWidget::keyPressEvent(event);
}

} // namespace brightwick
