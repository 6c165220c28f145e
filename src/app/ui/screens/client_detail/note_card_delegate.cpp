/*
 * Measures and paints note cards, and builds the list that shows them. The geometry forms one
 * chain: cardRect() finds the card in a row, innerRect() its content box, and parts() the two
 * buttons in that box. paint() draws at these rectangles and sizeHint() wraps the text to the same
 * width, so they have to change together or text gets cut.
 */
#include "ui/screens/client_detail/note_card_delegate.h"

#include <QAbstractItemView>
#include <QPainter>

#include "ui/widgets/metrics.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

// Shared by measuring and drawing: with different flags the text could wrap into more lines than
// the row has room for.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The height of the date line: a line of small text, or a button, whichever is taller.
int headerHeight()
{
    return std::max(QFontMetrics(styleFont(TextStyle::bodySmall)).height(), metrics::buttonTarget.px());
}

QString noteText(const QModelIndex& index)
{
    const QStringList lines = index.data(cardrole::Lines).toStringList();
    return lines.isEmpty() ? QString() : lines.front();
}

// The width the text wraps in, for a row of `rowWidth`.
int textWidth(int rowWidth)
{
    // The height of 1000 is a filler, as just the width of the result is used. The lower limit of
    // 1 keeps the wrapping rectangle valid in a very narrow view.
    const QRect card = recordcard::cardRect(QRect(0, 0, rowWidth, 1000));
    return std::max(1, recordcard::innerRect(card).width());
}

} // namespace

NoteCardDelegate::NoteCardDelegate(QObject* parent) : CardDelegate(parent) {}

QRect NoteCardDelegate::cardRect(const QRect& rowRect) const
{
    return recordcard::cardRect(rowRect);
}

QList<CardPart> NoteCardDelegate::parts(const QRect& rowRect, const QModelIndex&) const
{
    const QRect inner = recordcard::innerRect(cardRect(rowRect));
    const int size = metrics::buttonTarget.px();
    // QRect::right() is the last column inside, hence the + 1: with right 299 and size 32, delete
    // starts at x = 268 and edit at 236.
    const QRect remove(inner.right() + 1 - size, inner.top() + (headerHeight() - size) / 2, size, size);
    const QRect edit = remove.translated(-size, 0);
    // paint() takes these by position, edit at 0 and delete at 1, so the order must stay.
    return {{editPart, edit, QStringLiteral("Edit note")}, {deletePart, remove, QStringLiteral("Delete note")}};
}

QSize NoteCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width()
                           : (option.rect.width() > 0 ? option.rect.width() : metrics::dialogContent.px());
    const QFontMetrics body(styleFont(TextStyle::bodyMedium));
    // The height of 100000 only leaves room to wrap; boundingRect() returns the height the text
    // needs.
    const int text = body.boundingRect(QRect(0, 0, textWidth(width), 100000), kTextFlags, noteText(index)).height();
    const QMargins outer = metrics::cardOuter.px();
    const QMargins inner = metrics::cardInner.px();
    // These terms follow paint() from top to bottom. An empty note still gets one line of body
    // text.
    return {width, outer.top() + inner.top() + headerHeight() + metrics::xs.px() + std::max(text, body.height()) +
                       inner.bottom() + outer.bottom()};
}

void NoteCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The restore() at the end pairs with state saved in beginCard(), so an early return between
    // them would leave the painter unbalanced.
    const auto [card, focused] = recordcard::beginCard(*painter, option, index, *this);

    const QRect inner = recordcard::innerRect(card);
    const QPoint pointer = recordcard::hoverPoint(option);
    const QList<CardPart> buttons = parts(option.rect, index);
    recordcard::paintButton(*painter, buttons[0].rect, pointer, focused == editPart, u"edit",
                            roleColor(ColorRole::textMuted));
    recordcard::paintButton(*painter, buttons[1].rect, pointer, focused == deletePart, u"delete",
                            roleColor(ColorRole::danger));

    // The date line beside the buttons, then the text under them.
    const QFont small = styleFont(TextStyle::bodySmall);
    const QFontMetrics smallMetrics(small);
    const int header = headerHeight();
    const int dateWidth = std::max(0, buttons[0].rect.left() - metrics::xs.px() - inner.left());
    painter->setFont(small);
    painter->setPen(roleColor(ColorRole::textMuted));
    recordcard::paintLine(*painter, smallMetrics, inner.left(), inner.top() + (header - smallMetrics.height()) / 2,
                          dateWidth, index.data(Qt::DisplayRole).toString());
    painter->setFont(styleFont(TextStyle::bodyMedium));
    painter->setPen(roleColor(ColorRole::text));
    const int top = inner.top() + header + metrics::xs.px();
    painter->drawText(QRect(inner.left(), top, inner.width(), std::max(0, card.bottom() - top)), kTextFlags,
                      noteText(index));
    painter->restore();
}

CardListView* makeNoteList(QAbstractItemModel* model, const QString& objectName, const QString& accessibleName)
{
    auto* list = new CardListView;
    list->setObjectName(objectName);
    list->setAccessibleName(accessibleName);
    // With uniform sizes QListView would apply one row's height to the whole list.
    list->setUniformItemSizes(false);
    list->setResizeMode(QListView::Adjust);
    list->setModel(model);
    // A view does not own its delegate; making the list its parent gets it deleted with the list.
    list->setItemDelegate(new NoteCardDelegate(list));
    return list;
}

} // namespace brightwick
