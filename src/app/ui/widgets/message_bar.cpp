#include "ui/widgets/message_bar.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPen>
#include <QPainter>
#include <QPushButton>

#include "core/theme/app_theme.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

constexpr char kBarProperty[] = "brightwickMessageBar";
constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;

bool isOnScreen(const QWidget* origin)
{
    return origin != nullptr && origin->isVisible() && origin->window() != nullptr;
}

} // namespace

MessageBar::MessageBar(QWidget* origin, const QString& text, bool persistent, std::chrono::milliseconds duration)
    : QWidget(origin->window()), m_origin(origin), m_window(origin->window()), m_label(new QLabel(text)),
      m_persistent(persistent), m_duration(duration)
{
    setObjectName(QStringLiteral("messageBar"));
    setAccessibleName(text);
    setAttribute(Qt::WA_StyledBackground, false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 8, 6);
    layout->setSpacing(8);
    m_label->setObjectName(QStringLiteral("messageBarText"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAccessibleName(text);
    layout->addWidget(m_label, 1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MessageBar::dismiss);
    refreshColors();
}

MessageBar* MessageBar::show(QWidget* origin, const QString& text, std::chrono::milliseconds duration)
{
    if (!isOnScreen(origin))
        return nullptr;
    auto* bar = new MessageBar(origin, text, false, duration);
    bar->m_timer.start(duration);
    return install(bar);
}

MessageBar* MessageBar::showPersistent(QWidget* origin, const QString& text, const QString& actionText,
                                       std::function<void()> action, std::chrono::milliseconds duration)
{
    if (!isOnScreen(origin))
        return nullptr;
    auto* bar = new MessageBar(origin, text, true, duration);
    bar->m_run = std::move(action);
    auto* layout = static_cast<QHBoxLayout*>(bar->layout());
    bar->m_action = new QPushButton(actionText);
    bar->m_action->setObjectName(QStringLiteral("messageBarAction"));
    bar->m_action->setAccessibleName(actionText);
    bar->m_action->setProperty(kButtonKindProperty, "text");
    layout->addWidget(bar->m_action);
    bar->m_dismiss = new QPushButton;
    bar->m_dismiss->setObjectName(QStringLiteral("messageBarDismiss"));
    bar->m_dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    bar->m_dismiss->setToolTip(QStringLiteral("Dismiss"));
    bar->m_dismiss->setProperty(kButtonKindProperty, "text");
    layout->addWidget(bar->m_dismiss);
    bar->refreshColors();
    connect(bar->m_action, &QPushButton::clicked, bar, [bar] {
        auto run = bar->m_run;
        bar->dismiss();
        if (run)
            run();
    });
    connect(bar->m_dismiss, &QPushButton::clicked, bar, &MessageBar::dismiss);
    return install(bar);
}

MessageBar* MessageBar::install(MessageBar* bar)
{
    QWidget* window = bar->m_window;
    if (auto* previous = current(window); previous != nullptr && previous != bar)
        previous->dismiss();
    window->setProperty(kBarProperty, QVariant::fromValue<QObject*>(bar));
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
    m_closing = true;
    m_timer.stop();
    hide();
    if (m_window && current(m_window) == this)
        m_window->setProperty(kBarProperty, QVariant());
    Q_EMIT closed();
    deleteLater();
}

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
    const bool shown = m_origin && m_origin->isVisible();
    if (shown) {
        place();
        QWidget::show();
        raise();
    } else {
        QWidget::hide();
    }
}

void MessageBar::place()
{
    if (!m_window)
        return;
    const int available = m_window->width() - 2 * kMargin;
    const int width = std::max(0, std::min(available, kMaxWidth));
    setFixedWidth(width);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setFixedHeight(std::max(height, scaledPixels(48)));
    move((m_window->width() - width) / 2, m_window->height() - this->height() - kMargin);
}

void MessageBar::paintEvent(QPaintEvent*)
{
    // A raised `surface` panel outlined in `accent`, so it stands out from the cards below it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(roleColor(ColorRole::accent), 1));
    painter.setBrush(roleColor(ColorRole::surface));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void MessageBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationFontChange)
        refreshColors();
}

void MessageBar::refreshColors()
{
    static bool refreshing = false;
    if (refreshing)
        return;
    refreshing = true;
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, roleColor(ColorRole::text));
    m_label->setPalette(pal);
    if (m_dismiss != nullptr) {
        const QColor muted = roleColor(ColorRole::textMuted);
        m_dismiss->setIcon(icons::icon(u"close", muted));
        m_dismiss->setIconSize(QSize(scaledPixels(18), scaledPixels(18)));
    }
    refreshing = false;
    update();
}

} // namespace brightwick
