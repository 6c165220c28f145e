#pragma once
// Everything about one client: e-mail, phone, property count and revenue on four cards, then five tabs:
// an overview (job and money figures, the client's facts), the client's properties, jobs and invoices,
// and dated notes that can be added, edited and deleted. The top bar carries the status chip, the status
// menu, "Edit" and "Delete". The page follows every change of the lists it shows; once the client is
// gone it shows "Client not found".

#include <QString>

#include <array>
#include <functional>

#include "ui/widgets/detail_page.h"
#include "views/client_views.h"

class QDialog;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace brightwick {

class CardListView;
class CardRowModel;
class DetailTabBar;
class InfoCard;
class Navigator;
class NavigatorPage;
class ProviderContainer;
class StatusChip;
class ThemedLabel;

// The edit dialog of a client: the add-client dialog filled from it; Save stores the changed fields
// through the client list (id and creation time kept, "updatedAt" now), failures shown over `origin`.
QDialog* editClientDialog(ProviderContainer& providers, const Client& client, QWidget* origin);
// Asks before deleting a client, naming how many properties, jobs and invoices still refer to it and
// offering to delete the properties and jobs with it (never invoices). `deleted` runs after the client
// was removed. "Deleted client ..." with Undo then shows over `barOrigin` (`origin` when null), and Undo
// puts back everything that went with the client.
void askDeleteClient(ProviderContainer& providers, const Client& client, QWidget* origin,
                     std::function<void()> deleted = {}, QWidget* barOrigin = nullptr);

class ClientDetailScreen final : public DetailPage {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientDetailScreen)

public:
    enum Tab { overviewTab, propertiesTab, jobsTab, invoicesTab, notesTab };

    ClientDetailScreen(ProviderContainer& providers, Navigator& navigator, const QString& clientId,
                       QWidget* parent = nullptr);

    // Pushes the page for `clientId` above the shell, with its title and actions in the top bar.
    static NavigatorPage* open(ProviderContainer& providers, Navigator& navigator, const QString& clientId);

    const QString& clientId() const { return m_clientId; }
    // The title is the business name or full name; "Client" when the client is not found.
    QTabBar* tabBar() const;
    StatusChip* statusChip() const { return m_chip; }
    QToolButton* statusButton() const { return m_statusButton; }
    QToolButton* editButton() const { return m_editButton; }
    QToolButton* deleteButton() const { return m_deleteButton; }
    CardRowModel* propertiesModel() const { return m_propertiesModel; }
    CardRowModel* jobsModel() const { return m_jobsModel; }
    CardRowModel* invoicesModel() const { return m_invoicesModel; }
    // The notes tab's cards: the date line (DisplayRole) and the text; part 1 changes a note, part 2 deletes
    // it.
    CardRowModel* notesModel() const { return m_notesModel; }
    CardListView* notesList() const { return m_notesList; }

    void showStatusMenu();
    void showEditDialog();
    void askDelete();
    void showAddNoteDialog();
    void showEditNoteDialog(const QString& noteId);
    void askDeleteNote(const QString& noteId);

protected:
    void rebuild() override;

private:
    QWidget* buildOverview(const Client& client, const ClientFigures& figures);

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    QString m_clientId;
    StatusChip* m_chip;
    QToolButton* m_statusButton;
    QToolButton* m_editButton;
    QToolButton* m_deleteButton;
    std::array<InfoCard*, 4> m_infoCards{};
    DetailTabBar* m_tabs;
    QStackedWidget* m_pages;
    QScrollArea* m_overview;
    CardRowModel* m_propertiesModel;
    CardRowModel* m_jobsModel;
    CardRowModel* m_invoicesModel;
    CardRowModel* m_notesModel;
    QStackedWidget* m_propertiesPage;
    QStackedWidget* m_jobsPage;
    QStackedWidget* m_invoicesPage;
    CardListView* m_notesList;
    QStackedWidget* m_notesPage;
};

} // namespace brightwick
