#pragma once
// "Services": the catalog the booking form offers, from settings. One card per service in the catalog's
// order: its name, price and hours, its description, "Inactive" on one the booking form does not offer;
// buttons to move it up or down, to edit it and to switch it off or on. "Add Service" at the top.

#include <QWidget>

class QPushButton;

namespace brightwick {

class CardListView;
class CardRowModel;
class Navigator;
class NavigatorPage;
class ProviderContainer;
class RecordCardDelegate;

class ServicesScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServicesScreen)

public:
    enum Part { moveUpPart = 1, moveDownPart, editPart, activePart };

    explicit ServicesScreen(ProviderContainer& providers, QWidget* parent = nullptr);
    static NavigatorPage* open(ProviderContainer& providers, Navigator& navigator);

    CardRowModel* model() const { return m_model; }
    CardListView* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }

    void showAddDialog();
    void showEditDialog(const QString& id);
    void toggleActive(const QString& id);
    void move(const QString& id, int by);

private:
    void rebuild();

    ProviderContainer& m_providers;
    CardRowModel* m_model;
    RecordCardDelegate* m_delegate;
    CardListView* m_list;
    QPushButton* m_add;
};

} // namespace brightwick
