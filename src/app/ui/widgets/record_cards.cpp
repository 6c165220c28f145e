/*
 * Paints list rows either as cards or as flat one-line rows, and builds the lists that show them.
 * CardRowModel answers a row's texts, icon and colours by role, and the two delegates read those
 * roles while painting. Both delegates share the helpers in recordcard, so the rectangles that
 * parts() reports are the same ones the buttons are painted in. Painting works inward from the
 * right edge: buttons, chip and trailing text each move the right limit, and the title and lines
 * are elided to what is left. The make functions join a model, a delegate and a view, and parent
 * the delegate to the view, which setButtons needs to repaint it.
 */
#include "ui/widgets/record_cards.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QPainter>

#include "core/theme/kit_colors.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/status_chip.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace recordcard {

namespace {

// How far the rightmost button passes the content's right edge into the card's padding. It is
// applied only in buttonRect, so the painted button and the rectangle reported by parts() shift
// together.
constexpr metrics::Length kButtonOverhang = metrics::s;

} // namespace

QRect cardRect(const QRect& rowRect)
{
    return rowRect.marginsRemoved(metrics::cardOuter.px());
}

QRect innerRect(const QRect& card)
{
    return card.marginsRemoved(metrics::cardInner.px());
}

QRect leadingRect(const QRect& card, int size)
{
    const QRect inner = innerRect(card);
    return {inner.left(), inner.center().y() - size / 2, size, size};
}

// QRect::right() is the last pixel inside the rectangle, hence the + 1 when a left edge is worked
// out from it. With a button side of 40 and a right limit of 290, button 0 starts at 251 and ends
// at 290, and button 1 starts at 211. Neighbouring buttons touch without a gap.
QRect buttonRect(const QRect& rowRect, int fromRight)
{
    const QRect card = cardRect(rowRect);
    const int size = metrics::buttonTarget.px();
    const int right = card.right() - metrics::cardInner.right.px() + kButtonOverhang.px();
    return {right - size + 1 - fromRight * size, card.center().y() - size / 2, size, size};
}

QSize rowSize(const QStyleOptionViewItem& option, int textHeight, int leadingSize)
{
    // The button side counts even when the row has no buttons, so adding or removing buttons later
    // leaves the height as it was. With text 60, icon 40 and button 40, padding of 12 and margins
    // of 4 above and below, the row is 60 + 24 + 8 = 92 high.
    const int content = std::max({textHeight, leadingSize, metrics::buttonTarget.px()});
    const QMargins outer = metrics::cardOuter.px();
    const QMargins inner = metrics::cardInner.px();
    const int height = content + inner.top() + inner.bottom() + outer.top() + outer.bottom();
    // An option whose rectangle has no width yet gets the dialogs' content width instead of a
    // zero-wide hint.
    return {option.rect.width() > 0 ? option.rect.width() : metrics::dialogContent.px(), height};
}

// The result is in viewport coordinates, like the option rectangles the buttons are derived from,
// so paintButton can compare the two directly. It is also (-1, -1) when the option's widget is not
// an item view.
QPoint hoverPoint(const QStyleOptionViewItem& option)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const bool hovered = option.state & QStyle::State_MouseOver;
    return view && hovered ? view->viewport()->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
}

CardFrame beginCard(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const CardDelegate& delegate)
{
    // This save is matched by the restore() at the end of the caller's paint. A caller that
    // returns early without restoring would leak this row's font, pen and antialiasing into
    // whatever is painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const CardFrame frame{delegate.cardRect(option.rect), CardDelegate::focusedPart(option, index)};
    paintPanel(painter, frame.card, {roleColor(ColorRole::surface), roleColor(ColorRole::border), metrics::cardRadius});
    // The wash goes over the surface but under everything the caller paints later, so text and
    // icons are not tinted by it.
    if (option.state & QStyle::State_MouseOver)
        paintPanel(painter, frame.card, {roleColor(ColorRole::text, 0.04), Qt::transparent, metrics::cardRadius});
    if (frame.focused == 0)
        paintFocusRing(painter, frame.card, metrics::cardRadius);
    return frame;
}

// The glyph is text in an icon font sized to the rectangle's height. The painter keeps that font
// and pen afterwards, so callers set their own again before drawing ordinary text.
void paintIcon(QPainter& painter, const QRect& rect, QStringView name, const QColor& color)
{
    painter.setFont(icons::font(rect.height()));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, icons::glyph(name));
}

void paintButton(QPainter& painter, const QRect& rect, const QPoint& pointer, bool focused, QStringView icon,
                 const QColor& color)
{
    // The wash and the focus ring come first so that the icon lies on top. As in paintIcon, the
    // icon font and the colour stay set on the painter.
    if (rect.contains(pointer))
        paintPanel(painter, rect, {roleColor(ColorRole::text, 0.08), Qt::transparent, metrics::pillRadius});
    if (focused)
        paintFocusRing(painter, rect, metrics::pillRadius);
    painter.setFont(icons::font(metrics::iconButton.px()));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, icons::glyph(icon));
}

// `metrics` must belong to the font set on the painter; otherwise the text is cut at the wrong
// place and the line box has the wrong height.
void paintLine(QPainter& painter, const QFontMetrics& metrics, int left, int top, int width, const QString& text)
{
    painter.drawText(QRect(left, top, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text, Qt::ElideRight, width));
}

int paintTextBlock(QPainter& painter, int left, int centreY, int width, const QString& title, const QStringList& lines,
                   int extraLines)
{
    const QFont titleFont = styleFont(TextStyle::bodyLarge);
    const QFont smallFont = styleFont(TextStyle::bodySmall);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics smallMetrics(smallFont);
    const int gap = lineGap.px();
    const int lineCount = static_cast<int>(lines.size()) + extraLines;
    // Each small line brings one gap, the same sum RecordCardDelegate::sizeHint uses. With a title
    // of 24, small lines of 16, a gap of 2, one line and one extra line, the block is 24 + 2 * 18
    // = 60 high. Centred on 50 it starts at 20, the line is painted at 46 and 64 is returned for
    // the extra line, which ends at 80.
    int y = centreY - (titleMetrics.height() + lineCount * (smallMetrics.height() + gap)) / 2;
    painter.setFont(titleFont);
    painter.setPen(roleColor(ColorRole::text));
    paintLine(painter, titleMetrics, left, y, width, title);
    y += titleMetrics.height() + gap;
    painter.setFont(smallFont);
    painter.setPen(roleColor(ColorRole::textMuted));
    // Every line given is painted, with no check against the line count the row height was
    // computed from. The delegate's count therefore has to cover the longest row, extra line
    // included.
    for (const QString& line : lines) {
        paintLine(painter, smallMetrics, left, y, width, line);
        y += smallMetrics.height() + gap;
    }
    return y;
}

} // namespace recordcard

using recordcard::innerRect;

namespace {

// The height reserved in sizeHint and the spacing used in paintTextBlock must come from the same
// gap, or the block no longer fits the row.
constexpr metrics::Length kLineGap = recordcard::lineGap;

} // namespace

QRect RecordCardDelegate::leadingRect(const QRect& card) const
{
    return recordcard::leadingRect(card, m_leadingSize.px());
}

QVariant CardRowModel::data(const QModelIndex& index, int role) const
{
    // The model is a flat list, so an index with a parent is refused. The check also keeps the row
    // in range for the dereference of rowAt below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CardRow& row = *rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleTextRole: {
        // A row's own spoken text replaces the assembled one entirely. Otherwise the non-empty
        // pieces are joined: title "A", line "B" and chip "Paid" give "A, B, Paid".
        if (!row.spoken.isEmpty())
            return row.spoken;
        QStringList parts{row.title};
        parts << row.lines;
        if (!row.trailing.isEmpty())
            parts << row.trailing;
        if (!row.chip.isEmpty())
            parts << row.chip;
        return parts.join(QStringLiteral(", "));
    }
    case cardrole::Lines:
        return row.lines;
    case cardrole::LeadingIcon:
        return row.icon;
    case cardrole::LeadingColor:
        // Colour roles travel through QVariant as plain ints, and the delegates cast them back to
        // ColorRole.
        return static_cast<int>(row.iconColor);
    case cardrole::Trailing:
        return row.trailing;
    case cardrole::ChipText:
        return row.chip;
    case cardrole::ChipColor:
        return static_cast<int>(row.chipColor);
    case cardrole::RecordId:
        return row.id;
    // Avatar and AccentLine end up here too. Their invalid QVariant becomes a null string in
    // RecordCardDelegate::paint, so rows of this model show the icon and no accent line.
    default:
        return {};
    }
}

RecordCardDelegate::RecordCardDelegate(int lines, const QString& menuName, QObject* parent)
    : RecordCardDelegate(lines,
                         menuName.isEmpty() ? QList<CardButton>{}
                                            : QList<CardButton>{{menuPart, QStringLiteral("more_vert"), menuName}},
                         parent)
{
}

// At least one subtitle line is reserved, even for a count of 0 or less.
RecordCardDelegate::RecordCardDelegate(int lines, QList<CardButton> buttons, QObject* parent)
    : CardDelegate(parent), m_lines(std::max(1, lines)), m_buttons(std::move(buttons))
{
}

void RecordCardDelegate::setButtons(QList<CardButton> buttons)
{
    m_buttons = std::move(buttons);
    // The view is found through the parent, so a delegate without a view as parent only stores the
    // buttons. A repaint is enough, without a new layout, because the row height does not depend
    // on the buttons.
    if (auto* view = qobject_cast<QAbstractItemView*>(parent()))
        view->viewport()->update();
}

// The index is ignored on purpose of equal heights: the reserved line count decides, not the lines
// a row really has.
QSize RecordCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QFontMetrics title(styleFont(TextStyle::bodyLarge));
    const QFontMetrics small(styleFont(TextStyle::bodySmall));
    const int text = title.height() + m_lines * (small.height() + kLineGap.px());
    return recordcard::rowSize(option, text, m_leadingSize.px());
}

QRect RecordCardDelegate::cardRect(const QRect& rowRect) const
{
    return recordcard::cardRect(rowRect);
}

// This is the rightmost button, which is the menu when the delegate was built with a menu name.
// With several buttons it is the last one in the list.
QRect RecordCardDelegate::menuButtonRect(const QRect& rowRect) const
{
    return recordcard::buttonRect(rowRect);
}

// The list keeps the order of m_buttons, and paint relies on that when it pairs the two by
// position. The count is turned round for buttonRect: of three buttons, the first gets fromRight 2
// and the last gets 0.
QList<CardPart> RecordCardDelegate::parts(const QRect& rowRect, const QModelIndex&) const
{
    QList<CardPart> parts;
    const auto count = static_cast<int>(m_buttons.size());
    for (int i = 0; i < count; ++i) {
        const CardButton& button = m_buttons[i];
        parts.append({button.id, recordcard::buttonRect(rowRect, count - 1 - i), button.name});
    }
    return parts;
}

QString RecordCardDelegate::cardToolTip(const QRect& rowRect, const QPoint& point, const QModelIndex& index) const
{
    // Over a chip that had to be cut: nothing; over the leading icon of a status: the chip's text.
    if (leadingRect(cardRect(rowRect)).contains(point))
        return index.data(cardrole::ChipText).toString();
    return {};
}

void RecordCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto [card, focused] = recordcard::beginCard(*painter, option, index, *this);
    const TallowThemeExtension colors = currentTallowColors();

    const QRect inner = innerRect(card);
    const QRect lead = leadingRect(card);
    const auto leadColor = static_cast<ColorRole>(index.data(cardrole::LeadingColor).toInt());
    const QString avatar = index.data(cardrole::Avatar).toString();
    // The test is for null, not empty: a model that answers a non-null empty string gets the round
    // background without letters, and only a null one falls back to the icon.
    if (!avatar.isNull()) {
        // A round avatar in the colour at 15 % with the letters in bold.
        painter->setPen(Qt::NoPen);
        painter->setBrush(roleColor(leadColor, 0.15));
        painter->drawEllipse(QRectF(lead));
        painter->setFont(boldStyleFont(TextStyle::bodyMedium));
        painter->setPen(kitColor(iconOnSurface(colors, leadColor)));
        painter->drawText(lead, Qt::AlignCenter, avatar);
    } else {
        recordcard::paintIcon(*painter, lead, index.data(cardrole::LeadingIcon).toString(),
                              kitColor(iconOnSurface(colors, leadColor)));
    }

    // Right to left: the buttons, the chip, the trailing text.
    int right = inner.right();
    const QPoint pointer = recordcard::hoverPoint(option);
    const QList<CardPart> buttons = parts(option.rect, index);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const CardPart& part = buttons[i];
        const CardButton& button = m_buttons[i];
        recordcard::paintButton(*painter, part.rect, pointer, focused == part.id, button.icon,
                                button.role == ColorRole::textMuted ? roleColor(ColorRole::textMuted)
                                                                    : kitColor(iconOnSurface(colors, button.role)));
        // Parts run from left to right, so the first already sets the limit and min() keeps the
        // later ones from moving it back. With buttons starting at 211 and 251 and a gap of 4, the
        // limit becomes 207 and stays there. Without buttons it remains the content's right edge.
        right = std::min(right, part.rect.left() - recordcard::buttonGap.px());
    }
    const QString chip = index.data(cardrole::ChipText).toString();
    if (!chip.isEmpty()) {
        const QSize size = StatusChip::chipSize(chip);
        // `right` is the last free pixel. With a limit of 207 and a chip 60 wide, the chip covers
        // 148 to 207, and the next item ends one spacing to the left of 148.
        StatusChip::paint(*painter, QPoint(right - size.width() + 1, inner.center().y() - size.height() / 2), chip,
                          static_cast<ColorRole>(index.data(cardrole::ChipColor).toInt()));
        right -= size.width() + metrics::s.px();
    }
    const QString trailing = index.data(cardrole::Trailing).toString();
    const QFont smallFont = styleFont(TextStyle::bodySmall);
    const QFontMetrics smallMetrics(smallFont);
    if (!trailing.isEmpty()) {
        // The trailing text takes its full width and is not elided, so a long one shortens the
        // title and lines instead.
        const int width = smallMetrics.horizontalAdvance(trailing);
        painter->setFont(smallFont);
        painter->setPen(roleColor(ColorRole::textMuted));
        painter->drawText(QRect(right - width + 1, inner.top(), width, inner.height()),
                          Qt::AlignRight | Qt::AlignVCenter, trailing);
        right -= width + metrics::m.px();
    }

    // Title and subtitle lines, centred as a block.
    const int textLeft = lead.right() + 1 + metrics::m.px();
    // Clamped because wide trailing items can push the right limit past the start of the text.
    const int width = std::max(0, right - textLeft);
    const QStringList lines = index.data(cardrole::Lines).toStringList();
    const QString accentLine = index.data(cardrole::AccentLine).toString();
    // The accent line is counted as an extra line so that the block is centred with it included.
    // It has to be painted after this call, since it uses the returned top and the small font left
    // on the painter.
    const int y =
        recordcard::paintTextBlock(*painter, textLeft, inner.center().y(), width,
                                   index.data(Qt::DisplayRole).toString(), lines, accentLine.isEmpty() ? 0 : 1);
    if (!accentLine.isEmpty()) {
        painter->setPen(kitColor(iconOnSurface(colors, ColorRole::accent)));
        recordcard::paintLine(*painter, smallMetrics, textLeft, y, width, accentLine);
    }
    painter->restore();
}

CardListView* makeRecordList(QAbstractItemModel* model, CardDelegate* delegate, const QString& objectName,
                             const QString& accessibleName)
{
    auto* list = new CardListView;
    list->setObjectName(objectName);
    list->setAccessibleName(accessibleName);
    list->setModel(model);
    // Qt views do not take ownership of an item delegate, so the parent makes it die with the list
    // and also lets setButtons find the view. Because of this a delegate belongs to one list. The
    // model's parent is not changed here, and the list itself is returned without a parent.
    delegate->setParent(list);
    list->setItemDelegate(delegate);
    return list;
}

CardListView* makeEmbeddedRecordList(QAbstractItemModel* model, CardDelegate* delegate, const QString& objectName,
                                     const QString& accessibleName)
{
    CardListView* list = makeRecordList(model, delegate, objectName, accessibleName);
    list->setSizedToRows(true);
    return list;
}

// ---------------------------------------------------------------------------------------------------
// FlatRowDelegate

FlatRowDelegate::FlatRowDelegate(FlatRowLook look, QList<CardButton> buttons, QObject* parent)
    : CardDelegate(parent), m_look(look), m_buttons(std::move(buttons))
{
}

void FlatRowDelegate::setButtons(QList<CardButton> buttons)
{
    m_buttons = std::move(buttons);
    if (auto* view = qobject_cast<QAbstractItemView*>(parent()))
        view->viewport()->update();
}

QSize FlatRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // One height whether the rows carry buttons or not (a page in editing mode adds them): a line of text or a
    // row button, with a little air.
    const int text = QFontMetrics(styleFont(TextStyle::bodyMedium)).height();
    const int height = std::max(text, metrics::iconButton.px() + metrics::s.px()) + 2 * metrics::xxs.px();
    return {option.rect.width() > 0 ? option.rect.width() : metrics::dialogContent.px(), height};
}

// The whole row counts as the card, without margins, so rows lie directly against each other.
QRect FlatRowDelegate::cardRect(const QRect& rowRect) const
{
    return rowRect;
}

QList<CardPart> FlatRowDelegate::parts(const QRect& rowRect, const QModelIndex&) const
{
    QList<CardPart> parts;
    // These rows can be lower than the usual button target, so the side is limited to the row
    // height to keep buttons from reaching into neighbouring rows.
    const int size = std::min(metrics::buttonTarget.px(), rowRect.height());
    const auto count = static_cast<int>(m_buttons.size());
    for (int i = 0; i < count; ++i) {
        // The last button ends flush with the row. With the row's last pixel at 299, a side of 30
        // and two buttons, they start at 240 and 270, and the second ends at 299.
        const QRect rect(rowRect.right() + 1 - (count - i) * size, rowRect.center().y() - size / 2, size, size);
        parts.append({m_buttons[i].id, rect, m_buttons[i].name});
    }
    return parts;
}

void FlatRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const TallowThemeExtension colors = currentTallowColors();
    const QRect row = option.rect;
    const int focused = focusedPart(option, index);
    if (option.state & QStyle::State_MouseOver)
        paintPanel(*painter, row, {roleColor(ColorRole::text, 0.04), Qt::transparent, metrics::controlRadius});
    if (focused == 0)
        paintFocusRing(*painter, row, metrics::controlRadius);

    // Right to left: the buttons, the trailing text.
    int right = row.right();
    const QPoint pointer = recordcard::hoverPoint(option);
    const QList<CardPart> buttons = parts(row, index);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const CardButton& button = m_buttons[i];
        recordcard::paintButton(*painter, buttons[i].rect, pointer, focused == buttons[i].id, button.icon,
                                button.role == ColorRole::textMuted ? roleColor(ColorRole::textMuted)
                                                                    : kitColor(iconOnSurface(colors, button.role)));
        right = std::min(right, buttons[i].rect.left() - recordcard::buttonGap.px());
    }
    const QFont font = styleFont(TextStyle::bodyMedium);
    const QFontMetrics fontMetrics(font);
    const QString trailing = index.data(cardrole::Trailing).toString();
    painter->setFont(font);
    if (!trailing.isEmpty()) {
        const int width = fontMetrics.horizontalAdvance(trailing);
        painter->setPen(roleColor(ColorRole::text));
        painter->drawText(QRect(right - width + 1, row.top(), width, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                          trailing);
        right -= width + metrics::s.px();
    }

    // Left to right: the title, the icon, the first line.
    int left = row.left();
    // One top taken from the regular font serves both the title and the muted line, which keeps
    // them level when the title is bold.
    const int top = row.center().y() - fontMetrics.height() / 2;
    QFont titleFont = font;
    titleFont.setBold(m_look.boldTitle);
    // Measured with the title's own font, since bold text is usually wider and would be elided if
    // the regular width were used.
    const QFontMetrics titleMetrics(titleFont);
    const QString title = index.data(Qt::DisplayRole).toString();
    // A fixed column gives every row the same title width, so the icons and lines after it align,
    // and it is used as it is, whatever room is left. Otherwise the title takes its natural width,
    // at most the free space.
    const int titleWidth = m_look.titleColumn.px() > 0
                               ? m_look.titleColumn.px()
                               : std::min(titleMetrics.horizontalAdvance(title), std::max(0, right - left));
    painter->setFont(titleFont);
    painter->setPen(roleColor(ColorRole::text));
    recordcard::paintLine(*painter, titleMetrics, left, top, titleWidth, title);
    left += titleWidth + metrics::s.px();
    const QString icon = index.data(cardrole::LeadingIcon).toString();
    // Without an icon `left` stays put, and the muted line follows the title directly.
    if (!icon.isEmpty()) {
        const int size = metrics::iconMedium.px();
        const auto role = static_cast<ColorRole>(index.data(cardrole::LeadingColor).toInt());
        recordcard::paintIcon(*painter, QRect(left, row.center().y() - size / 2, size, size), icon,
                              kitColor(iconOnSurface(colors, role)));
        left += size + metrics::s.px();
    }
    const QStringList lines = index.data(cardrole::Lines).toStringList();
    // Only the first line fits this one-line row. It is skipped when the title and icon have used
    // up the space, and the font is set again because paintIcon left the icon font on the painter.
    if (!lines.isEmpty() && right > left) {
        painter->setFont(font);
        painter->setPen(roleColor(ColorRole::textMuted));
        recordcard::paintLine(*painter, fontMetrics, left, top, right - left, lines.front());
    }
    painter->restore();
}

} // namespace brightwick
