#pragma once
// Paints a client's note as a card (rows of a CardRowModel from noteRows()): the date line small and muted
// at the top, the change and delete buttons at the top right, and the note's text below, wrapped to the
// card's width and as tall as it needs. The rows of a note list differ in height, so the list lays out with
// its width (QListView::Adjust).

#include "ui/widgets/card_list.h"

namespace brightwick {

class NoteCardDelegate final : public CardDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteCardDelegate)

public:
    static constexpr int editPart = 1;
    static constexpr int deletePart = 2;

    explicit NoteCardDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect cardRect(const QRect& rowRect) const override;
    QList<CardPart> parts(const QRect& rowRect, const QModelIndex& index) const override;
};

// A list of note cards: variable heights, laid out again when its width changes.
CardListView* makeNoteList(QAbstractItemModel* model, const QString& objectName, const QString& accessibleName);

} // namespace brightwick
