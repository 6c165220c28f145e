#pragma once
// The cards of the client, property and cleaner lists and of the detail pages' tabs, painted by one
// delegate from the roles of their models: a leading icon or avatar letters, a title, subtitle lines,
// a small trailing text, a status chip and, when the list has one, a menu button. Every row of one list
// has the same height (the list's line count), so a list of any length lays out at once.

#include <QStringList>

#include <vector>

#include "models/color_role.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/metrics.h"
#include "views/row_list_model.h"

namespace brightwick {

namespace cardrole {
enum Role {
    Lines = Qt::UserRole + 100, // QStringList: the subtitle lines, small, in textMuted
    LeadingIcon,                // QString: a Material Icons name
    LeadingColor,               // int ColorRole of the icon, or of the avatar
    Avatar,                     // QString: letters in a round avatar, in place of the icon
    Trailing,                   // QString: small text at the right, in textMuted
    ChipText,                   // QString: a status chip at the right
    ChipColor,                  // int ColorRole of the chip
    RecordId,                   // QString: the record's id
    AccentLine,                 // QString: a last subtitle line in accent (a count worth seeing), or empty
};
} // namespace cardrole

// One card whose texts are worked out when the list is built (the detail page's tabs).
struct CardRow {
    QString id{};
    QString icon{};
    ColorRole iconColor = ColorRole::accent;
    QString title{};
    QStringList lines{};
    QString trailing{};
    QString chip{};
    ColorRole chipColor = ColorRole::accent;

    const QString& key() const { return id; }
    bool operator==(const CardRow&) const = default;
};

class CardRowModel final : public RowListModel<CardRow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardRowModel)

public:
    explicit CardRowModel(QObject* parent = nullptr) : RowListModel(parent) {}
    RowUpdate setCards(std::vector<CardRow> rows) { return setRows(std::move(rows)); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// The geometry and painting every record card shares (the record, job and invoice cards).
namespace recordcard {

inline constexpr metrics::Length lineGap = metrics::xxs;  // between the title and subtitle lines
inline constexpr metrics::Length buttonGap = metrics::xs; // between the text and the trailing buttons

// The card inside a row's rectangle, and the card's content area.
QRect cardRect(const QRect& rowRect);
QRect innerRect(const QRect& card);
// A leading icon or avatar of side `size` at the content's left, centred vertically.
QRect leadingRect(const QRect& card, int size);
// A trailing button of the card: `fromRight` 0 the rightmost, 1 the one to its left, and so on. The
// rightmost reaches into the card's padding.
QRect buttonRect(const QRect& rowRect, int fromRight = 0);
// A row of the view's width (or the dialogs' content width) around content `textHeight` tall beside a
// leading icon of side `leadingSize`; never lower than a button.
QSize rowSize(const QStyleOptionViewItem& option, int textHeight, int leadingSize);
// The pointer in the view's viewport while the row is hovered, else a point outside every row.
QPoint hoverPoint(const QStyleOptionViewItem& option);

// The card: surface, a one-pixel border, a faint wash under the pointer and the focus ring.
void paintCard(QPainter& painter, const QRect& card, bool hovered, bool focused);
// A Material icon `name` filling `rect`.
void paintIcon(QPainter& painter, const QRect& rect, QStringView name, const QColor& color);
// A trailing icon button: a wash under the pointer, the focus ring after keyboard use, the icon.
void paintButton(QPainter& painter, const QRect& rect, const QPoint& pointer, bool focused, QStringView icon,
                 const QColor& color);
// One line of text in the painter's font, elided to `width`, at (`left`, `top`).
void paintLine(QPainter& painter, const QFontMetrics& metrics, int left, int top, int width, const QString& text);

} // namespace recordcard

class RecordCardDelegate final : public CardDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordCardDelegate)

public:
    static constexpr int menuPart = 1;

    // `lines`: subtitle lines every card has room for. `menuName` non-empty: each card has a menu button
    // of that name at its right.
    RecordCardDelegate(int lines, const QString& menuName, QObject* parent = nullptr);

    // The side of the leading icon or avatar (iconLarge unless set).
    void setLeadingSize(metrics::Length size) { m_leadingSize = size; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect cardRect(const QRect& rowRect) const override;
    QList<CardPart> parts(const QRect& rowRect, const QModelIndex& index) const override;
    QString cardToolTip(const QRect& rowRect, const QPoint& point, const QModelIndex& index) const override;

    QRect menuButtonRect(const QRect& rowRect) const;

private:
    QRect leadingRect(const QRect& card) const;

    int m_lines;
    QString m_menuName;
    metrics::Length m_leadingSize = metrics::iconLarge;
};

// A card list over a model with the record card delegate, as every list of these screens shows it.
CardListView* makeRecordList(QAbstractItemModel* model, RecordCardDelegate* delegate, const QString& objectName,
                             const QString& accessibleName);

} // namespace brightwick
