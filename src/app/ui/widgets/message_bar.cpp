/*
 * Shows one short message at the bottom of a window and closes it by timer, button, shortcut or
 * the end of its origin. The static show functions check the origin, build a bar and pass it to
 * install, which replaces the bar before it and starts watching the origin and its parents. The
 * window's dynamic property records which bar is current. From then on events lead to place and
 * followOrigin, while each way of closing ends in dismiss, whose m_closing flag stops whatever
 * arrives later. guarded uses the same bar to report a change that threw.
 */
#include "ui/widgets/message_bar.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

#include "core/theme/app_theme.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/timer_source.h"

namespace brightwick {

namespace {

// Names the property on the window that points to its current bar; install sets it, and dismiss
// clears it before the bar is deleted.
constexpr char kBarProperty[] = "brightwickMessageBar";
constexpr metrics::Length kWindowMargin = metrics::l;

// isVisible is false as soon as any parent is hidden, so an origin on a hidden page counts as off
// screen. The show functions must ask this first, since the constructor uses the origin without a
// null check.
bool isOnScreen(const QWidget* origin)
{
    return origin != nullptr && origin->isVisible() && origin->window() != nullptr;
}

} // namespace

// The parent is the window and not the origin, so the bar can lie across the window's whole width
// and is not clipped to the origin. It stays hidden until install calls followOrigin.
MessageBar::MessageBar(QWidget* origin, const QString& text, bool persistent, std::chrono::milliseconds duration)
    : QWidget(origin->window()), m_origin(origin), m_window(origin->window()),
      m_label(new ThemedLabel(text, TextStyle::bodyMedium, ColorRole::text)), m_timer(TimerSource::timerFor(origin)),
      m_persistent(persistent), m_duration(duration)
{
    setObjectName(QStringLiteral("messageBar"));
    setAccessibleName(text);
    setAttribute(Qt::WA_StyledBackground, false);
    auto* layout = new QHBoxLayout(this);
    metrics::setLayoutMetrics(layout, {metrics::l, metrics::xs, metrics::s, metrics::xs}, metrics::s);
    m_label->setObjectName(QStringLiteral("messageBarText"));
    m_label->setWordWrap(true);
    m_label->setAccessibleName(text);
    layout->addWidget(m_label, 1);
    // Connected for every bar, but a persistent one never starts the timer.
    connect(m_timer.get(), &UiTimer::timeout, this, &MessageBar::dismiss);
    refreshColors();
}

MessageBar* MessageBar::show(QWidget* origin, const QString& text, std::chrono::milliseconds duration)
{
    if (!isOnScreen(origin))
        return nullptr;
    auto* bar = new MessageBar(origin, text, false, duration);
    bar->m_timer->start(duration);
    return install(bar);
}

MessageBar* MessageBar::showPersistent(QWidget* origin, const QString& text, const QString& actionText,
                                       std::function<void()> action, std::chrono::milliseconds duration)
{
    if (!isOnScreen(origin))
        return nullptr;
    auto* bar = new MessageBar(origin, text, true, duration);
    // No timer is started here: this bar stays until its action, its dismiss button, a newer bar
    // or the end of its origin closes it.
    bar->addAction(actionText, std::move(action), true);
    return install(bar);
}

MessageBar* MessageBar::showWithAction(QWidget* origin, const QString& text, const QString& actionText,
                                       std::function<void()> action, std::chrono::milliseconds duration,
                                       const QKeySequence& shortcut)
{
    if (!isOnScreen(origin))
        return nullptr;
    auto* bar = new MessageBar(origin, text, false, duration);
    bar->addAction(actionText, std::move(action), false);
    if (!shortcut.isEmpty()) {
        // On the bar, for its whole window: it works only while the bar is shown.
        bar->m_shortcut = new QShortcut(shortcut, bar);
        bar->m_shortcut->setObjectName(QStringLiteral("messageBarShortcut"));
        bar->m_shortcut->setContext(Qt::WindowShortcut);
        connect(bar->m_shortcut, &QShortcut::activated, bar, &MessageBar::runAction);
        // With the action "Undo" and Ctrl+Z as the shortcut, the tooltip reads "Undo (Ctrl+Z)".
        bar->m_action->setToolTip(actionText + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) +
                                  QLatin1Char(')'));
    }
    bar->m_timer->start(duration);
    return install(bar);
}

MessageBar* MessageBar::showUndo(QWidget* origin, const QString& text, std::function<void()> undo)
{
    return showWithAction(origin, text, QStringLiteral("Undo"), std::move(undo), kUndoDuration,
                          QKeySequence(QKeySequence::Undo));
}

void MessageBar::addAction(const QString& actionText, std::function<void()> action, bool withDismiss)
{
    m_run = std::move(action);
    // The cast relies on the constructor having installed a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(layout());
    m_action = new QPushButton(actionText);
    m_action->setObjectName(QStringLiteral("messageBarAction"));
    m_action->setAccessibleName(actionText);
    m_action->setProperty(kButtonKindProperty, "text");
    row->addWidget(m_action);
    if (withDismiss) {
        m_dismiss = new QPushButton;
        m_dismiss->setObjectName(QStringLiteral("messageBarDismiss"));
        m_dismiss->setAccessibleName(QStringLiteral("Dismiss"));
        m_dismiss->setToolTip(QStringLiteral("Dismiss"));
        m_dismiss->setProperty(kButtonKindProperty, "text");
        row->addWidget(m_dismiss);
        connect(m_dismiss, &QPushButton::clicked, this, &MessageBar::dismiss);
    }
    // The constructor's refresh ran before the dismiss button existed; this one gives it its icon.
    refreshColors();
    connect(m_action, &QPushButton::clicked, this, &MessageBar::runAction);
}

// Button and shortcut both come here, and the m_closing check lets the action run at most once.
void MessageBar::runAction()
{
    if (m_closing)
        return;
    // The action is copied out because dismiss marks the bar for deletion. Closing comes first, so
    // closed() is emitted before the action runs, and a bar the action shows finds no predecessor
    // to replace.
    auto run = m_run;
    dismiss();
    if (run)
        run();
}

MessageBar* MessageBar::install(MessageBar* bar)
{
    QWidget* window = bar->m_window;
    // The previous bar is found through the property that the next step overwrites, so it has to
    // be dismissed first.
    if (auto* previous = current(window); previous != nullptr && previous != bar)
        previous->dismiss();
    window->setProperty(kBarProperty, QVariant::fromValue<QObject*>(bar));
    // The window is watched for its size as well as its visibility. The loop below stops short of
    // it, and adds nothing when the origin is the window itself.
    window->installEventFilter(bar);
    // Every widget from the origin up to the window: hiding any of them hides the origin.
    for (QWidget* w = bar->m_origin; w != nullptr && w != window; w = w->parentWidget())
        w->installEventFilter(bar);
    connect(bar->m_origin.data(), &QObject::destroyed, bar, &MessageBar::dismiss);
    bar->place();
    bar->followOrigin();
    return bar;
}

MessageBar* MessageBar::current(const QWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    const QWidget* window = widget->window();
    // A window that never had a bar, or whose bar was dismissed, yields a null pointer here, and
    // the cast passes it on.
    return qobject_cast<MessageBar*>(window->property(kBarProperty).value<QObject*>());
}

QString MessageBar::text() const
{
    return m_label->text();
}

void MessageBar::dismiss()
{
    if (m_closing)
        return;
    // Set before anything else, so that a second dismiss from a closed() handler, or a
    // followOrigin still in the queue, returns at once and cannot show the bar again.
    m_closing = true;
    m_timer->stop();
    hide();
    // Cleared only while it still names this bar, so that closing an old bar cannot remove the
    // record of a newer one.
    if (m_window && current(m_window) == this)
        m_window->setProperty(kBarProperty, QVariant());
    Q_EMIT closed();
    // Deferred because the call may come from a signal of the bar's own button, timer or shortcut,
    // which must outlive its handler.
    deleteLater();
}

// Only observes: the watched widgets still receive their events. Show and Hide are queued, and
// several in a row do no harm, since followOrigin reads the state as it is when it runs.
bool MessageBar::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_closing) {
        switch (event->type()) {
        case QEvent::Resize:
            if (watched == m_window)
                place();
            break;
        case QEvent::Show:
        case QEvent::Hide:
            // After the change has been applied to the widget.
            QMetaObject::invokeMethod(this, &MessageBar::followOrigin, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MessageBar::followOrigin()
{
    if (m_closing)
        return;
    // The pointer empties itself when the origin is destroyed, which then counts as hidden. Hiding
    // does not stop m_timer, so a transient bar can run out while its origin is out of sight.
    const bool shown = m_origin && m_origin->isVisible();
    if (shown) {
        place();
        // Qualified because the static show functions of this class hide the one from QWidget.
        QWidget::show();
        raise();
    } else {
        QWidget::hide();
    }
}

// Centres the bar above the bottom margin. If the margin were 16 and the maximum width 600, a
// window 1000 wide would give a bar of 600 at x = 200, and one 400 wide a bar of 368 at x = 16.
void MessageBar::place()
{
    if (!m_window)
        return;
    const int available = m_window->width() - 2 * kWindowMargin.px();
    // A window narrower than both margins gives a negative `available`, which is raised to 0.
    const int width = std::max(0, std::min(available, metrics::messageBarMaxWidth.px()));
    setFixedWidth(width);
    // The text wraps, so the height depends on the width just fixed; without a height for that
    // width, the size hint serves.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setFixedHeight(std::max(height, metrics::messageBarHeight.px()));
    move((m_window->width() - width) / 2, m_window->height() - this->height() - kWindowMargin.px());
}

void MessageBar::paintEvent(QPaintEvent*)
{
    // A raised `surface` panel outlined in `accent`, so it stands out from the cards below it.
    QPainter painter(this);
    paintPanel(painter, rect(), {roleColor(ColorRole::surface), roleColor(ColorRole::accent), metrics::controlRadius});
}

void MessageBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        refreshColors();
}

void MessageBar::refreshColors()
{
    // Keeps out a nested call, should setting the icon lead back here through a change event.
    if (m_refreshing)
        return;
    m_refreshing = true;
    if (m_dismiss != nullptr) {
        m_dismiss->setIcon(icons::icon(u"close", roleColor(ColorRole::textMuted)));
        m_dismiss->setIconSize(metrics::iconSmall.size());
    }
    m_refreshing = false;
    update();
}

bool guarded(QWidget* origin, const QString& action, const std::function<void()>& change)
{
    QString reason;
    try {
        change();
        return true;
    } catch (const std::exception& error) {
        reason = QString::fromUtf8(error.what());
    } catch (...) {
        reason = QStringLiteral("unknown error");
    }
    // An exception with the text "disk full" under the action "Status change" reads "Status change
    // failed: disk full". With the origin hidden or null no bar appears, and the false returned is
    // then the only sign of the failure.
    MessageBar::show(origin, action + QStringLiteral(" failed: ") + reason);
    return false;
}

} // namespace brightwick
