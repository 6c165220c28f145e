#pragma once
// The "Clients" destination: every client as a card, narrowed by a search text and a status filter, with
// a menu on each card (edit, delete), a floating button that adds a client, and a tap that opens the
// client's detail page. Ctrl+N adds, Ctrl+F goes to the search field, Enter opens the current card and
// Delete asks to delete it.

#include <QWidget>

#include <optional>
#include <vector>

#include "ui/screens/screen_seams.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/list_screen_frame.h"
#include "views/client_views.h"
#include "views/row_list_model.h"

class QAction;
class QLineEdit;
class QToolButton;

namespace brightwick {

class EmptyState;
class FloatingActionButton;
class ListFilterChip;
class Navigator;
class ProviderContainer;
class RecordCardDelegate;

struct ClientRow {
    ClientPtr client;
    const QString& key() const { return client->id; }
    bool operator==(const ClientRow&) const = default;
};

// The listed clients, updated in place; texts are worked out when a view asks for them.
class ClientListModel final : public RowListModel<ClientRow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientListModel)

public:
    explicit ClientListModel(QObject* parent = nullptr) : RowListModel(parent) {}
    RowUpdate setClients(const std::vector<ClientPtr>& clients);
    ClientPtr clientAt(int row) const;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class ClientsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientsScreen)

public:
    ClientsScreen(ProviderContainer& providers, Navigator& navigator, ScreenSeams seams = {},
                  QWidget* parent = nullptr);

    ClientListModel* model() const { return m_model; }
    CardListView* listView() const { return m_frame->list(); }
    QLineEdit* searchField() const { return m_search; }
    QAction* clearSearchAction() const { return m_clear; }
    QToolButton* filterButton() const { return m_frame->menuButton(); }
    // Null until a status filter was first set.
    ListFilterChip* statusChip() const { return m_frame->filterChip(); }
    FloatingActionButton* addButton() const { return m_frame->addButton(); }
    EmptyState* emptyState() const { return m_frame->emptyState(); }
    std::optional<ClientStatus> statusFilter() const { return m_filter; }

    // Same as choosing the entry of the filter menu (nothing = "All Statuses").
    void setStatusFilter(std::optional<ClientStatus> status);
    // The add dialog, the delete confirmation and the detail page of a listed client.
    void showAddDialog();
    void askDelete(const QString& clientId);
    void openDetail(const QString& clientId);

protected:
    void changeEvent(QEvent* event) override;

private:
    void listChanged();
    void rebuild();
    void activate(const QModelIndex& index, int part, const QPoint& globalPos);
    void showFilterMenu();
    void showRowMenu(const QString& clientId, const QPoint& globalPos);
    void showEditDialog(const QString& clientId);
    void refreshIcons();

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    std::optional<ClientStatus> m_filter;
    ClientSearchIndex m_index;
    bool m_preparing = false;
    ClientListModel* m_model;
    RecordCardDelegate* m_delegate;
    ListScreenFrame* m_frame;
    QLineEdit* m_search;
    QAction* m_searchIcon;
    QAction* m_clear;
};

} // namespace brightwick
