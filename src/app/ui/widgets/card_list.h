#pragma once
// Lists of cards: CardListView is the QListView every list screen shows its model in, and CardDelegate
// the base of the delegates that paint its cards. A card may carry painted buttons ("parts": assign,
// menu); the view gives each part a tooltip, a keyboard route and a focus ring, and reports a click or
// Enter on a card or a part as partActivated().
//
//     auto* list = new CardListView;
//     list->setModel(model);            // a RowListModel, updated in place
//     list->setItemDelegate(delegate);  // a CardDelegate
//     connect(list, &CardListView::partActivated, this, &ClientsScreen::activate);
//
// Keys on the current card: Left and Right move between the card and its buttons, Enter, Return and
// Space press the one with the focus, the menu key opens the context menu, Up and Down go to the
// neighbouring card. The focus ring shows only after the keyboard was used.

#include <QListView>
#include <QStyledItemDelegate>

namespace brightwick {

// A painted button of a card: its id (1, 2, ...; 0 is the card itself), where it is, and its name, which
// is its tooltip and what a screen reader says.
struct CardPart {
    int id = 0;
    QRect rect;
    QString name;
};

class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The card within a row's rectangle (the rest is the gap between cards).
    virtual QRect cardRect(const QRect& rowRect) const = 0;
    // The card's buttons in reading order (left to right).
    virtual QList<CardPart> parts(const QRect& rowRect, const QModelIndex& index) const = 0;
    // The tooltip of the card itself at a point that is on no button; none by default.
    virtual QString cardToolTip(const QRect& rowRect, const QPoint& point, const QModelIndex& index) const;

    // The part under a point of a row: a button's id, 0 on the card elsewhere, -1 outside the card.
    int partAt(const QRect& rowRect, const QPoint& point, const QModelIndex& index) const;

    // The part of this row that shows the keyboard focus ring: -1 for none, 0 for the card, or a
    // button's id. Delegates call it when they paint.
    static int focusedPart(const QStyleOptionViewItem& option, const QModelIndex& index);
};

class CardListView final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardListView)

public:
    explicit CardListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // A list inside a page that scrolls as a whole: as tall as its rows at every change of the model or
    // the theme, without scroll bars of its own.
    void setSizedToRows(bool sized);
    bool isSizedToRows() const { return m_sizedToRows; }

    // Room below the last card (pixels), so that it can scroll clear of a floating button.
    void setBottomSpace(int pixels);
    int bottomSpace() const { return m_bottomSpace; }

    // The part of the current card that has the keyboard focus (0: the card).
    int focusedPart() const { return m_part; }
    void setFocusedPart(int part);

    // Activates a part of a card as a click on it would.
    void activate(const QModelIndex& index, int part);

Q_SIGNALS:
    // A click on a card (part 0) or on one of its buttons, or Enter on the focused one. `globalPos` is
    // where a menu for it opens.
    void partActivated(const QModelIndex& index, int part, const QPoint& globalPos);

protected:
    void updateGeometries() override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitToRows();

    CardDelegate* cardDelegate() const;
    QList<CardPart> partsOf(const QModelIndex& index) const;

    int m_bottomSpace = 0;
    int m_part = 0;
    bool m_sizedToRows = false;
};

} // namespace brightwick
