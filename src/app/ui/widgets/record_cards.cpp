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

QRect buttonRect(const QRect& rowRect, int fromRight)
{
    const QRect card = cardRect(rowRect);
    const int size = metrics::buttonTarget.px();
    const int right = card.right() - metrics::cardInner.right.px() + kButtonOverhang.px();
    return {right - size + 1 - fromRight * size, card.center().y() - size / 2, size, size};
}

QSize rowSize(const QStyleOptionViewItem& option, int textHeight, int leadingSize)
{
    const int content = std::max({textHeight, leadingSize, metrics::buttonTarget.px()});
    const QMargins outer = metrics::cardOuter.px();
    const QMargins inner = metrics::cardInner.px();
    const int height = content + inner.top() + inner.bottom() + outer.top() + outer.bottom();
    return {option.rect.width() > 0 ? option.rect.width() : metrics::dialogContent.px(), height};
}

QPoint hoverPoint(const QStyleOptionViewItem& option)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const bool hovered = option.state & QStyle::State_MouseOver;
    return view && hovered ? view->viewport()->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
}

void paintCard(QPainter& painter, const QRect& card, bool hovered, bool focused)
{
    paintPanel(painter, card, {roleColor(ColorRole::surface), roleColor(ColorRole::border), metrics::cardRadius});
    if (hovered)
        paintPanel(painter, card, {roleColor(ColorRole::text, 0.04), Qt::transparent, metrics::cardRadius});
    if (focused)
        paintFocusRing(painter, card, metrics::cardRadius);
}

void paintIcon(QPainter& painter, const QRect& rect, QStringView name, const QColor& color)
{
    painter.setFont(icons::font(rect.height()));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, icons::glyph(name));
}

void paintButton(QPainter& painter, const QRect& rect, const QPoint& pointer, bool focused, QStringView icon,
                 const QColor& color)
{
    if (rect.contains(pointer))
        paintPanel(painter, rect, {roleColor(ColorRole::text, 0.08), Qt::transparent, metrics::pillRadius});
    if (focused)
        paintFocusRing(painter, rect, metrics::pillRadius);
    painter.setFont(icons::font(metrics::iconButton.px()));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, icons::glyph(icon));
}

void paintLine(QPainter& painter, const QFontMetrics& metrics, int left, int top, int width, const QString& text)
{
    painter.drawText(QRect(left, top, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text, Qt::ElideRight, width));
}

} // namespace recordcard

using recordcard::innerRect;

namespace {

constexpr metrics::Length kLineGap = recordcard::lineGap;

} // namespace

QRect RecordCardDelegate::leadingRect(const QRect& card) const
{
    return recordcard::leadingRect(card, m_leadingSize.px());
}

QVariant CardRowModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CardRow& row = *rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleTextRole: {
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
        return static_cast<int>(row.iconColor);
    case cardrole::Trailing:
        return row.trailing;
    case cardrole::ChipText:
        return row.chip;
    case cardrole::ChipColor:
        return static_cast<int>(row.chipColor);
    case cardrole::RecordId:
        return row.id;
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

RecordCardDelegate::RecordCardDelegate(int lines, QList<CardButton> buttons, QObject* parent)
    : CardDelegate(parent), m_lines(std::max(1, lines)), m_buttons(std::move(buttons))
{
}

void RecordCardDelegate::setButtons(QList<CardButton> buttons)
{
    m_buttons = std::move(buttons);
    if (auto* view = qobject_cast<QAbstractItemView*>(parent()))
        view->viewport()->update();
}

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

QRect RecordCardDelegate::menuButtonRect(const QRect& rowRect) const
{
    return recordcard::buttonRect(rowRect);
}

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
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const TallowThemeExtension colors = currentTallowColors();
    const QRect card = cardRect(option.rect);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const int focused = focusedPart(option, index);

    recordcard::paintCard(*painter, card, hovered, focused == 0);

    const QRect inner = innerRect(card);
    const QRect lead = leadingRect(card);
    const auto leadColor = static_cast<ColorRole>(index.data(cardrole::LeadingColor).toInt());
    const QString avatar = index.data(cardrole::Avatar).toString();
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
        right = std::min(right, part.rect.left() - recordcard::buttonGap.px());
    }
    const QString chip = index.data(cardrole::ChipText).toString();
    if (!chip.isEmpty()) {
        const QSize size = StatusChip::chipSize(chip);
        StatusChip::paint(*painter, QPoint(right - size.width() + 1, inner.center().y() - size.height() / 2), chip,
                          static_cast<ColorRole>(index.data(cardrole::ChipColor).toInt()));
        right -= size.width() + metrics::s.px();
    }
    const QString trailing = index.data(cardrole::Trailing).toString();
    const QFont smallFont = styleFont(TextStyle::bodySmall);
    const QFontMetrics smallMetrics(smallFont);
    if (!trailing.isEmpty()) {
        const int width = smallMetrics.horizontalAdvance(trailing);
        painter->setFont(smallFont);
        painter->setPen(roleColor(ColorRole::textMuted));
        painter->drawText(QRect(right - width + 1, inner.top(), width, inner.height()),
                          Qt::AlignRight | Qt::AlignVCenter, trailing);
        right -= width + metrics::m.px();
    }

    // Title and subtitle lines, centred as a block.
    const int textLeft = lead.right() + 1 + metrics::m.px();
    const int width = std::max(0, right - textLeft);
    const QFont titleFont = styleFont(TextStyle::bodyLarge);
    const QFontMetrics titleMetrics(titleFont);
    const QStringList lines = index.data(cardrole::Lines).toStringList();
    const QString accentLine = index.data(cardrole::AccentLine).toString();
    const int lineCount = static_cast<int>(lines.size()) + (accentLine.isEmpty() ? 0 : 1);
    const int lineGap = kLineGap.px();
    const int textHeight = titleMetrics.height() + lineCount * (smallMetrics.height() + lineGap);
    int y = inner.center().y() - textHeight / 2;
    painter->setFont(titleFont);
    painter->setPen(roleColor(ColorRole::text));
    recordcard::paintLine(*painter, titleMetrics, textLeft, y, width, index.data(Qt::DisplayRole).toString());
    y += titleMetrics.height() + lineGap;
    painter->setFont(smallFont);
    painter->setPen(roleColor(ColorRole::textMuted));
    for (const QString& line : lines) {
        recordcard::paintLine(*painter, smallMetrics, textLeft, y, width, line);
        y += smallMetrics.height() + lineGap;
    }
    if (!accentLine.isEmpty()) {
        painter->setPen(kitColor(iconOnSurface(colors, ColorRole::accent)));
        recordcard::paintLine(*painter, smallMetrics, textLeft, y, width, accentLine);
    }
    painter->restore();
}

CardListView* makeRecordList(QAbstractItemModel* model, RecordCardDelegate* delegate, const QString& objectName,
                             const QString& accessibleName)
{
    auto* list = new CardListView;
    list->setObjectName(objectName);
    list->setAccessibleName(accessibleName);
    list->setModel(model);
    delegate->setParent(list);
    list->setItemDelegate(delegate);
    return list;
}

CardListView* makeEmbeddedRecordList(QAbstractItemModel* model, RecordCardDelegate* delegate, const QString& objectName,
                                     const QString& accessibleName)
{
    CardListView* list = makeRecordList(model, delegate, objectName, accessibleName);
    list->setSizedToRows(true);
    return list;
}

} // namespace brightwick
