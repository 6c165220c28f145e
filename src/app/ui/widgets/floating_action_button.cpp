/*
 * Keeps a painted button in the bottom right corner of its parent and lifts it above a visible
 * message bar. Changes to the parent's size, to the button itself or to a bar all end in place(),
 * which works the position out afresh. Bars come and go while the button stays, so it watches its
 * window for new children and then filters the events of those that are bars. A list can be given
 * room at its end for the button.
 */
#include "ui/widgets/floating_action_button.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

constexpr metrics::Length kMargin = metrics::l;
constexpr metrics::Length kAboveBar = metrics::s;

} // namespace

// `parent` must not be null: the event filter is installed on it without a check, and its size
// decides the position.
FloatingActionButton::FloatingActionButton(const QString& iconName, const QString& accessibleName, QWidget* parent)
    : PaintedButton(parent), m_iconName(iconName)
{
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    parent->installEventFilter(this);
    place();
}

void FloatingActionButton::reserveSpaceIn(CardListView* list)
{
    m_list = list;
    place();
}

// The button with one margin below and one above. With a size of 56 and a margin of 16 this would
// be 56 + 2 * 16 = 88.
int FloatingActionButton::footprint() const
{
    return metrics::fabSize.px() + 2 * kMargin.px();
}

QSize FloatingActionButton::sizeHint() const
{
    return metrics::fabSize.size();
}

bool FloatingActionButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        // The window is known once the screen is in it: watch it for message bars.
        if (window() != m_window && window() != this) {
            // Children added to the former window no longer concern this button.
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = window();
            m_window->installEventFilter(this);
            // A bar that was already there sends no ChildAdded to the new filter, so it is picked
            // up here.
            if (MessageBar* bar = MessageBar::current(this))
                watchBar(bar);
        }
        place();
        break;
    case QEvent::ThemeChange:
        place();
        break;
    default:
        break;
    }
    return PaintedButton::event(event);
}

bool FloatingActionButton::eventFilter(QObject* watched, QEvent* event)
{
    // The parent may be the window itself. Testing the event type here too lets its ChildAdded
    // reach the next branch.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    } else if (watched == m_window && event->type() == QEvent::ChildAdded) {
        watchBar(static_cast<QChildEvent*>(event)->child());
    } else if (qobject_cast<MessageBar*>(watched) != nullptr) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            // A filter sees the event before the bar handles it. Queuing the call lets the bar
            // settle before its geometry is read.
            QMetaObject::invokeMethod(this, &FloatingActionButton::place, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return PaintedButton::eventFilter(watched, event);
}

void FloatingActionButton::watchBar(QObject* child)
{
    // A bar is made with the window as its parent; its class is known once it is constructed.
    QMetaObject::invokeMethod(
        this,
        [this, bar = QPointer<QObject>(child)] {
            // The child may be deleted before this queued call runs, which the QPointer shows.
            // Installing the filter twice on one bar does no harm, as Qt keeps a single entry.
            if (bar && qobject_cast<MessageBar*>(bar.data()) != nullptr) {
                bar->installEventFilter(this);
                place();
            }
        },
        Qt::QueuedConnection);
}

void FloatingActionButton::place()
{
    QWidget* screen = parentWidget();
    if (screen == nullptr)
        return;
    const int size = metrics::fabSize.px();
    int bottom = screen->height() - kMargin.px();
    if (MessageBar* bar = MessageBar::current(this); bar != nullptr && bar->isVisible()) {
        // mapFrom needs the bar's parent to be the screen or one of its ancestors, which holds for
        // a bar parented to the window.
        const int barTop = screen->mapFrom(bar->parentWidget(), bar->geometry().topLeft()).y();
        // The smaller value wins, so a bar lying below the corner leaves the button in place. For
        // a height of 800 and a margin of 16, bottom is 784; a bar top at 740 with a gap of 8
        // makes it 732.
        bottom = std::min(bottom, barTop - kAboveBar.px());
    }
    setFixedSize(size, size);
    move(screen->width() - size - kMargin.px(), bottom - size);
    // Siblings created later would otherwise cover the button.
    raise();
    if (m_list)
        m_list->setBottomSpace(footprint());
}

void FloatingActionButton::paintEvent(QPaintEvent*)
{
    // `accent`, radius 16, the icon in black or white (whichever reads better on `accent`), a darker or
    // lighter wash on hover and press, the focus ring after keyboard use.
    QPainter painter(this);
    const TallowThemeExtension colors = currentTallowColors();
    // The first match wins: disabled hides a press, and a press hides the hover.
    ControlState state = ControlState::normal;
    if (!isEnabled())
        state = ControlState::disabled;
    else if (isDown())
        state = ControlState::pressed;
    else if (underMouse())
        state = ControlState::hovered;
    const ButtonColors c = filledButtonColors(colors, state);
    // With the keyboard focus the fill draws in and the ring goes round it, on what lies behind.
    const bool ring = showsFocusRing(this);
    // Only the fill shrinks. The icon is centred in the full rect, so it does not shift when the
    // ring appears.
    const int inset = ring ? metrics::xs.px() : 0;
    paintPanel(painter, rect().adjusted(inset, inset, -inset, -inset),
               {kitColor(c.fill), Qt::transparent, metrics::fabRadius});
    const int iconSize = metrics::icon.px();
    // The icon is a character of an icon font, so the font sets its size and the pen its colour.
    painter.setFont(icons::font(iconSize));
    painter.setPen(kitColor(c.label));
    painter.drawText(rect(), Qt::AlignCenter, icons::glyph(m_iconName));
    if (ring)
        paintFocusRing(painter, rect(), metrics::fabRadius);
}

} // namespace brightwick
