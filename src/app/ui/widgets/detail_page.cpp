#include "ui/widgets/detail_page.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "providers/list_notifiers.h"
#include "ui/widgets/focus_memo.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/theme_follower.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

DetailPage::DetailPage(const QString& name, const QString& notFoundText, QWidget* parent)
    : QWidget(parent), m_stack(new QStackedWidget), m_scroll(new QScrollArea),
      m_notFound(new ThemedLabel(notFoundText, TextStyle::bodyLarge, ColorRole::text))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll->setObjectName(name + QStringLiteral("DetailScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notFound->setObjectName(name + QStringLiteral("NotFound"));
    m_notFound->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(m_notFound);
    layout->addWidget(m_stack);
    new ThemeFollower(
        this, [] {}, [this] { rebuild(); });
}

bool DetailPage::isShowingNotFound() const
{
    return m_stack->currentWidget() == m_notFound;
}

void DetailPage::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged(m_title);
}

void DetailPage::addTopBarAction(QWidget* action)
{
    m_actions.append(action);
}

void DetailPage::watch(std::initializer_list<ListNotifier*> lists)
{
    for (ListNotifier* list : lists)
        connect(list, &ListNotifier::changed, this, &DetailPage::rebuild);
}

void DetailPage::showBody(QWidget* body)
{
    swapScrollBody(m_scroll, body, m_scroll);
    showFound();
}

void DetailPage::setBody(QWidget* body)
{
    m_scroll->setWidget(body);
    m_keepsBody = true;
}

void DetailPage::setContent(QWidget* content)
{
    m_content = content;
    m_stack->insertWidget(0, content);
}

void DetailPage::showFound()
{
    m_stack->setCurrentWidget(m_content ? m_content : static_cast<QWidget*>(m_scroll));
    for (QWidget* action : m_actions)
        action->setVisible(true);
}

void DetailPage::showNotFound()
{
    if (m_scroll->widget() != nullptr && m_content == nullptr && !m_keepsBody)
        swapScrollBody(m_scroll, nullptr);
    m_stack->setCurrentWidget(m_notFound);
    for (QWidget* action : m_actions)
        action->setVisible(false);
}

namespace {

// Lays out the layouts from `widget` up to its window at once, and lets a scroll area on the way give its
// body the new size, as putting a whole body into a scroll area does: what comes next (a click on the new
// part, a look at where it lies) finds it in place, not squeezed until the event loop turns.
void layOutAtOnce(QWidget* widget)
{
    for (QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (QLayout* layout = w->layout())
            layout->activate();
        QWidget* viewport = w->parentWidget();
        if (auto* scroll = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
            scroll != nullptr && scroll->widget() == w) {
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(scroll, &request);
        }
        if (w->isWindow())
            break;
    }
}

} // namespace

void RebuiltPart::replace(QWidget* next, QWidget* fallback)
{
    const FocusMemo focus = m_current ? FocusMemo::take(m_current) : FocusMemo();
    int at = m_layout->count();
    if (m_current) {
        at = m_layout->indexOf(m_current);
        m_layout->removeWidget(m_current);
        // Out of the tree at once (a search of the page finds only the new part), deleted later.
        m_current->hide();
        m_current->setParent(nullptr);
        m_current->deleteLater();
    }
    m_current = next;
    m_layout->insertWidget(at < 0 ? m_layout->count() : at, next);
    next->show(); // at once, not on the next turn of the event loop
    layOutAtOnce(next);
    focus.restore(next, fallback);
}

void swapScrollBody(QScrollArea* scroll, QWidget* body, QWidget* fallback)
{
    const FocusMemo focus = FocusMemo::take(scroll);
    const int scrolled = scroll->verticalScrollBar()->value();
    // The old body may hold the very button whose click started this change: it goes later.
    if (QWidget* old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    if (body == nullptr)
        return;
    scroll->setWidget(body);
    focus.restore(body, fallback);
    // The new body is laid out on the next turn of the event loop; the reader's place is given back then.
    if (scrolled > 0) {
        QPointer<QScrollArea> guard(scroll);
        QTimer::singleShot(0, scroll, [guard, scrolled] {
            if (guard)
                guard->verticalScrollBar()->setValue(scrolled);
        });
    }
}

NavigatorPage* pushDetailPage(Navigator& navigator, DetailPage* page)
{
    NavigatorPage* pushed = navigator.push(page, page->title());
    for (QWidget* action : page->topBarActions())
        pushed->addAction(action);
    QObject::connect(page, &DetailPage::titleChanged, pushed, &NavigatorPage::setTitle);
    return pushed;
}

} // namespace brightwick
