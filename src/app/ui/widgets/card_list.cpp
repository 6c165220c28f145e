/*
 * Turns mouse, keyboard and tooltip events on a list of cards into (index, part) pairs. The
 * delegate supplies the geometry of each card and its buttons, and the view hit-tests against it
 * and emits partActivated(). The view remembers one focused part, which belongs to the current
 * card and falls back to 0 when the current card changes or loses that button. While painting, the
 * delegate asks the view for that part through the static focusedPart(), so the ring and the key
 * handling share one state. Height and scroll range are recomputed from the rows on model and
 * theme changes.
 */
#include "ui/widgets/card_list.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

namespace brightwick {

QString CardDelegate::cardToolTip(const QRect&, const QPoint&, const QModelIndex&) const
{
    return {};
}

int CardDelegate::partAt(const QRect& rowRect, const QPoint& point, const QModelIndex& index) const
{
    // Buttons are tested before the card because they lie on it: a point on a button must give the
    // button's id and not 0.
    for (const CardPart& part : parts(rowRect, index))
        if (part.rect.contains(point))
            return part.id;
    return cardRect(rowRect).contains(point) ? 0 : -1;
}

int CardDelegate::focusedPart(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* view = qobject_cast<const CardListView*>(option.widget);
    // All four conditions must hold for a ring: the widget being painted is a CardListView, it has
    // the focus, this row is the current one, and the window is marked as used by keyboard.
    // keyPressEvent() sets that mark.
    if (view == nullptr || !(option.state & QStyle::State_HasFocus) || view->currentIndex() != index ||
        !view->window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return -1;
    return view->focusedPart();
}

CardListView::CardListView(QWidget* parent) : QListView(parent)
{
    // fitToRows() relies on equal heights too: it measures row 0 and multiplies.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void CardListView::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QListView::setModel(model);
    if (model == nullptr)
        return;
    // Connected after QListView::setModel(), so the view's own handlers for these signals run
    // before fitToRows() measures.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &CardListView::fitToRows);
    connect(model, &QAbstractItemModel::modelReset, this, &CardListView::fitToRows);
    connect(model, &QAbstractItemModel::layoutChanged, this, &CardListView::fitToRows);
    fitToRows();
}

void CardListView::setSizedToRows(bool sized)
{
    m_sizedToRows = sized;
    // The bar is switched off because the list is made exactly as tall as its rows and the
    // surrounding page scrolls instead.
    setVerticalScrollBarPolicy(sized ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, sized ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    fitToRows();
}

void CardListView::fitToRows()
{
    if (!m_sizedToRows)
        return;
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    const int row = rows > 0 ? sizeHintForRow(0) : 0;
    // Three rows of 80 px without a frame give 240 px; an empty list or no model gives just the
    // frame. The lower bound of 0 covers a negative row hint, which Qt returns when it cannot
    // measure a row.
    setFixedHeight(std::max(0, row * rows) + 2 * frameWidth());
}

void CardListView::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    // Row heights follow the theme's scale.
    if (event->type() == QEvent::ThemeChange || event->type() == QEvent::FontChange)
        fitToRows();
}

void CardListView::setBottomSpace(int pixels)
{
    pixels = std::max(0, pixels);
    if (pixels == m_bottomSpace)
        return;
    m_bottomSpace = pixels;
    // Applied at once, not at the next resize. When the space drops to 0, the base class alone
    // sets the range again, which removes the extra room.
    updateGeometries();
}

// Takes the id as given, without checking that the current card has such a button. Only the
// current row is repainted, since no other row can show the ring.
void CardListView::setFocusedPart(int part)
{
    m_part = part;
    if (currentIndex().isValid())
        viewport()->update(visualRect(currentIndex()));
}

void CardListView::activate(const QModelIndex& index, int part)
{
    if (!index.isValid())
        return;
    // Starts with the card, or the whole row under another kind of delegate, and narrows to the
    // button if the id matches one. A button at (200, 10) sized 24 by 24 reports its bottom left
    // corner (200, 33), so a menu opens beneath it; the card reports its centre.
    QRect at = cardDelegate() ? cardDelegate()->cardRect(visualRect(index)) : visualRect(index);
    for (const CardPart& candidate : partsOf(index))
        if (candidate.id == part)
            at = candidate.rect;
    Q_EMIT partActivated(index, part, viewport()->mapToGlobal(part == 0 ? at.center() : at.bottomLeft()));
}

void CardListView::updateGeometries()
{
    // The base class must run first because it sets the scroll range that is replaced below.
    QListView::updateGeometries();
    // The scroll range ends `m_bottomSpace` below the last card.
    if (m_bottomSpace > 0) {
        // With 900 px of cards, 80 px of space and a 600 px viewport the maximum is 380 instead of
        // 300. If cards and space fit together, it is 0 and nothing scrolls.
        const int maximum = std::max(0, contentsSize().height() + m_bottomSpace - viewport()->height());
        verticalScrollBar()->setRange(0, maximum);
    }
}

void CardListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || cardDelegate() == nullptr)
        return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return;
    // A release in the gap between cards gives -1 and emits nothing. Unlike activate(), the signal
    // carries the pointer's position, so a menu opens where the click was.
    const int part = cardDelegate()->partAt(visualRect(index), pos, index);
    if (part >= 0)
        Q_EMIT partActivated(index, part, event->globalPosition().toPoint());
}

void CardListView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            // The card itself is the leftmost stop. With buttons 1 and 2 the list is {0, 1, 2}:
            // Right goes from 1 to 2 and then stays there, Left stops at 0. A remembered id that
            // is not in the list counts as the card.
            QList<int> ids{0};
            for (const CardPart& part : partsOf(current))
                ids.append(part.id);
            const int at = std::max<qsizetype>(0, ids.indexOf(m_part));
            const int next =
                event->key() == Qt::Key_Right ? std::min<int>(at + 1, ids.size() - 1) : std::max(at - 1, 0);
            // Without this mark focusedPart() would answer -1 and the move would be invisible.
            window()->setAttribute(Qt::WA_KeyboardFocusChange);
            setFocusedPart(ids[next]);
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            activate(current, m_part);
            return;
        default:
            break;
        }
    }
    // Here the base class does the moving; currentChanged() then puts the focus on the new card
    // itself.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        window()->setAttribute(Qt::WA_KeyboardFocusChange);
    QListView::keyPressEvent(event);
}

bool CardListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && cardDelegate() != nullptr) {
        // The tooltip of the part under the pointer: a button's name, or what the card itself says.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const QRect row = visualRect(index);
            for (const CardPart& part : partsOf(index)) {
                if (part.rect.contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), part.name, viewport(), part.rect);
                    return true;
                }
            }
            const QString text = cardDelegate()->cardToolTip(row, help->pos(), index);
            if (!text.isEmpty()) {
                QToolTip::showText(help->globalPos(), text, viewport(), row);
                return true;
            }
        }
        // Reached on gaps and on cards without a text. Returning true keeps the base class from
        // showing a tooltip of its own.
        QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

void CardListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Part ids have meaning only within one card, so button 2 of the old card must not stay
    // focused on the new one.
    m_part = 0;
    QListView::currentChanged(current, previous);
}

void CardListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QListView::dataChanged(topLeft, bottomRight, roles);
    // A button that the changed card no longer has (assigned: no assign button) gives the focus back to
    // the card.
    if (m_part != 0) {
        bool present = false;
        // Checked after any data change, even one to other rows. With no valid current index the
        // list is empty and the part becomes 0.
        for (const CardPart& part : partsOf(currentIndex()))
            present = present || part.id == m_part;
        if (!present)
            m_part = 0;
    }
}

void CardListView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // The ring depends on the view having the focus, so the current row is repainted both here and
    // when the focus leaves.
    if (currentIndex().isValid())
        viewport()->update(visualRect(currentIndex()));
}

void CardListView::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    if (currentIndex().isValid())
        viewport()->update(visualRect(currentIndex()));
}

CardDelegate* CardListView::cardDelegate() const
{
    // Null when the installed delegate is not a CardDelegate; callers test for that and fall back
    // to plain list behaviour.
    return qobject_cast<CardDelegate*>(itemDelegate());
}

QList<CardPart> CardListView::partsOf(const QModelIndex& index) const
{
    CardDelegate* delegate = cardDelegate();
    return delegate && index.isValid() ? delegate->parts(visualRect(index), index) : QList<CardPart>{};
}

} // namespace brightwick
