#pragma once
// The search palette: a field and, under it, the matches of every kind of record in groups (a heading
// with the count, the best hits with the matched text marked, "N more"). Up and Down move between hits
// (and "N more" lines) across groups, Enter (or a click) asks for the hit's page with openRequested() and
// closes, Enter on "N more" shows that group's next twenty, Escape closes. An empty field shows a hint; a query without
// matches says so. The results follow the index: a record changed meanwhile (by this window or by a sync) shows its new
// values while the palette is open.
//
//     auto* palette = new SearchPalette(index, rowContext, window);
//     connect(palette, &SearchPalette::openRequested, this, &App::openRecord);
//     openModal(palette);

#include <QDialog>
#include <QStyledItemDelegate>

#include <array>

#include "views/row_list_model.h"
#include "views/search_rows.h"

class QLineEdit;
class QListView;
class QStackedWidget;

namespace brightwick {

class EmptyState;
class SearchIndex;
class ThemedLabel;

class SearchResultModel final : public RowListModel<SearchRow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchResultModel)

public:
    enum Role { RowRole = Qt::UserRole + 1, RecordIdRole, KindRole, TypeRole };
    explicit SearchResultModel(QObject* parent = nullptr) : RowListModel(parent) {}
    RowUpdate setResults(std::vector<SearchRow> rows) { return setRows(std::move(rows)); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

// Paints the palette's rows: headings in `textMuted`, hits with their kind's icon, title and line under
// it with the matched span in bold on an `accent` wash, the current hit on a rounded wash.
class SearchResultDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class SearchPalette final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchPalette)

public:
    static constexpr int kMoreStep = 20; // hits that "N more" adds to its group

    SearchPalette(SearchIndex& index, SearchRowContext context, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QListView* list() const { return m_list; }
    SearchResultModel* model() const { return m_model; }
    EmptyState* emptyState() const { return m_empty; }
    ThemedLabel* hint() const { return m_hint; }
    // The current hit, or nullptr (also while an "N more" line is current).
    const SearchRow* currentHit() const;

Q_SIGNALS:
    void openRequested(brightwick::SearchKind kind, const QString& recordId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void queryChanged();
    void runQuery();
    void moveCurrent(int step);
    void showMore(SearchKind kind, int row);
    void activate(const QModelIndex& index);
    void place();

    SearchIndex& m_index;
    SearchRowContext m_context;
    QLineEdit* m_field;
    QStackedWidget* m_stack;
    ThemedLabel* m_hint;
    QListView* m_list;
    EmptyState* m_empty;
    SearchResultModel* m_model;
    std::array<int, kSearchKindCount> m_caps{}; // hits shown per kind; back to six when the text changes
};

} // namespace brightwick
