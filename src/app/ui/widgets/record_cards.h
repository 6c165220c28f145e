#pragma once
// The cards of the client, property and cleaner lists and of the detail pages' lists (a client's
// properties, jobs and invoices, a cleaner's jobs and weekly slots, an invoice's payments), painted by one
// delegate from the roles of their models: a leading icon or avatar letters, a title, subtitle lines, a
// small trailing text, a status chip and the list's buttons at the right (a menu, edit and delete). Every
// row of one list has the same height (the list's line count), so a list of any length lays out at once.

#include <QStringList>

#include <vector>

#include "models/color_role.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/metrics.h"
#include "views/card_rows.h"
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

// Begins painting a row of a card list: saves the painter (the caller restores it), turns antialiasing on
// and paints the card within the row (surface, a one-pixel border, a faint wash under the pointer and the
// focus ring while the card itself has it). Answers the card and the part that shows the focus ring (-1
// none, 0 the card, or a button's id).
struct CardFrame {
    QRect card;
    int focused = -1;
};
CardFrame beginCard(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const CardDelegate& delegate);
// A Material icon `name` filling `rect`.
void paintIcon(QPainter& painter, const QRect& rect, QStringView name, const QColor& color);
// A trailing icon button: a wash under the pointer, the focus ring after keyboard use, the icon.
void paintButton(QPainter& painter, const QRect& rect, const QPoint& pointer, bool focused, QStringView icon,
                 const QColor& color);
// One line of text in the painter's font, elided to `width`, at (`left`, `top`).
void paintLine(QPainter& painter, const QFontMetrics& metrics, int left, int top, int width, const QString& text);
// A card's text block centred on `centreY`: the title (bodyLarge, `text`), then `lines` (bodySmall,
// `textMuted`), each elided to `width`, with room kept below for `extraLines` more small lines. Leaves the
// painter on the small font and answers the top of the line after the last one painted.
int paintTextBlock(QPainter& painter, int left, int centreY, int width, const QString& title, const QStringList& lines,
                   int extraLines = 0);

} // namespace recordcard

// A painted button at the right of every card of a list: its part id (1, 2, ...), its Material icon, its
// name (tooltip and accessible name) and the role its icon is drawn in.
struct CardButton {
    int id = 1;
    QString icon{};
    QString name{};
    ColorRole role = ColorRole::textMuted;
};

class RecordCardDelegate final : public CardDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordCardDelegate)

public:
    static constexpr int menuPart = 1;

    // `lines`: subtitle lines every card has room for. `menuName` non-empty: each card has a menu button
    // of that name at its right (part `menuPart`).
    RecordCardDelegate(int lines, const QString& menuName, QObject* parent = nullptr);
    // Cards with these buttons at their right, in reading order.
    RecordCardDelegate(int lines, QList<CardButton> buttons, QObject* parent = nullptr);

    // The buttons of every card from now on (a page in editing mode shows more); the view repaints.
    void setButtons(QList<CardButton> buttons);
    const QList<CardButton>& buttons() const { return m_buttons; }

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
    QList<CardButton> m_buttons;
    metrics::Length m_leadingSize = metrics::iconLarge;
};

// A row of a short list inside a card (a cleaner's weekly slots, an invoice's payments), painted flat on
// the card, one line high: the title (bold in a column of its own when the look says so), the role-coloured
// icon when the row has one, the first subtitle line in `textMuted`, the trailing text at the right in
// `text`, then the buttons. The pointer's wash and the focus ring lie over the whole row.
struct FlatRowLook {
    metrics::Length titleColumn = metrics::none; // none: the title as wide as it is
    bool boldTitle = false;
};

class FlatRowDelegate final : public CardDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlatRowDelegate)

public:
    FlatRowDelegate(FlatRowLook look, QList<CardButton> buttons, QObject* parent = nullptr);

    // The buttons of every row from now on; the view repaints.
    void setButtons(QList<CardButton> buttons);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect cardRect(const QRect& rowRect) const override;
    QList<CardPart> parts(const QRect& rowRect, const QModelIndex& index) const override;

private:
    FlatRowLook m_look;
    QList<CardButton> m_buttons;
};

// A card list over a model with the record card delegate, as every list of these screens shows it.
CardListView* makeRecordList(QAbstractItemModel* model, CardDelegate* delegate, const QString& objectName,
                             const QString& accessibleName);
// The same list inside a page that scrolls as a whole: as tall as its rows, without scroll bars of its own.
CardListView* makeEmbeddedRecordList(QAbstractItemModel* model, CardDelegate* delegate, const QString& objectName,
                                     const QString& accessibleName);

} // namespace brightwick
