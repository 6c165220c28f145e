#pragma once
// The "Properties" destination: every property as a card with its type, address, owning client and size,
// a menu on each card (edit, delete) and a floating button that adds a property; without clients the
// button answers "Add a client first". Ctrl+N adds, Enter (or a tap) opens the current card's edit
// dialog and Delete asks to delete it.

#include <QWidget>

#include <vector>

#include "providers/list_notifiers.h"
#include "ui/screens/screen_seams.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/list_screen_frame.h"
#include "views/client_views.h"
#include "views/row_list_model.h"

namespace brightwick {

class EmptyState;
class FloatingActionButton;
class Navigator;
class ProviderContainer;
class RecordCardDelegate;

struct PropertyRow {
    PropertyPtr property;
    const QString& key() const { return property->id; }
    bool operator==(const PropertyRow&) const = default;
};

// The listed properties, updated in place; the owner line is looked up when a view asks for it, and
// every row is announced as changed when the client list changes.
class PropertyListModel final : public RowListModel<PropertyRow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PropertyListModel)

public:
    explicit PropertyListModel(QObject* parent = nullptr) : RowListModel(parent) {}
    RowUpdate setLists(const PropertyListNotifier& properties, const ClientListNotifier& clients);
    PropertyPtr propertyAt(int row) const;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const ClientListNotifier* m_clients = nullptr;
    quint64 m_clientsSeen = 0;
};

class PropertiesScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PropertiesScreen)

public:
    PropertiesScreen(ProviderContainer& providers, Navigator& navigator, ScreenSeams seams = {},
                     QWidget* parent = nullptr);

    PropertyListModel* model() const { return m_model; }
    CardListView* listView() const { return m_frame->list(); }
    FloatingActionButton* addButton() const { return m_frame->addButton(); }
    EmptyState* emptyState() const { return m_frame->emptyState(); }

    void showAddDialog();
    void showEditDialog(const QString& propertyId);
    // After a property went to another client: offers to move its open jobs along, saying how many.
    void offerToMoveJobs(const Property& moved);
    void askDelete(const QString& propertyId);

private:
    void rebuild();
    void activate(const QModelIndex& index, int part, const QPoint& globalPos);
    void showRowMenu(const QString& propertyId, const QPoint& globalPos);

    ProviderContainer& m_providers;
    PropertyListModel* m_model;
    RecordCardDelegate* m_delegate;
    ListScreenFrame* m_frame;
};

} // namespace brightwick
