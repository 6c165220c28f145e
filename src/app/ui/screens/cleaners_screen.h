#pragma once
// The "Cleaners" destination: every cleaner as a card with initials, phone, e-mail, the number of open
// jobs and a status badge, narrowed by a status filter, with a menu on each card (edit, delete), a
// floating button that adds a cleaner, and a tap that opens the cleaner's detail page. Ctrl+N adds,
// Enter opens the current card and Delete asks to delete it.

#include <QHash>
#include <QWidget>

#include <optional>
#include <vector>

#include "ui/screens/screen_seams.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/record_cards.h"
#include "views/cleaner_views.h"
#include "views/row_list_model.h"

class QToolButton;

namespace brightwick {

class EmptyState;
class FloatingActionButton;
class ListScreenFrame;
class Navigator;
class ProviderContainer;

struct CleanerRow {
    CleanerPtr cleaner;
    int openJobs = 0;
    const QString& key() const { return cleaner->id; }
    bool operator==(const CleanerRow&) const = default;
};

// The listed cleaners, updated in place; texts are worked out when a view asks for them.
class CleanerListModel final : public RowListModel<CleanerRow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CleanerListModel)

public:
    // The card roles the record card delegate paints, under the names the cleaners list gives them.
    enum Role {
        IdRole = cardrole::RecordId,     // QString
        InitialsRole = cardrole::Avatar, // QString: the avatar's letters
        LinesRole = cardrole::Lines,     // QStringList: phone and e-mail, those that are set
        JobsRole = cardrole::AccentLine, // QString: "2 active jobs", or empty
        StatusRole = Qt::UserRole + 1,   // int CleanerStatus
    };

    explicit CleanerListModel(QObject* parent = nullptr) : RowListModel(parent) {}
    RowUpdate setCleaners(const std::vector<CleanerPtr>& cleaners, const QHash<QString, int>& openJobs);
    CleanerPtr cleanerAt(int row) const;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// A cleaner's card: the avatar in the status colour, the name, up to three small lines (phone, e-mail,
// the open jobs in `accent`), the status badge and the menu button.
using CleanerCardDelegate = RecordCardDelegate;

class CleanersScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CleanersScreen)

public:
    CleanersScreen(ProviderContainer& providers, Navigator& navigator, ScreenSeams seams = {},
                   QWidget* parent = nullptr);

    CleanerListModel* model() const { return m_model; }
    CardListView* listView() const;
    QToolButton* filterButton() const;
    FloatingActionButton* addButton() const;
    // "No cleaners yet" with "Tap + to add your first cleaner" when there are no cleaners at all, "No
    // cleaners match filter" when none has the chosen status.
    EmptyState* emptyState() const;
    std::optional<CleanerStatus> statusFilter() const { return m_filter; }

    // Same as choosing the entry of the filter menu (nothing = "All").
    void setStatusFilter(std::optional<CleanerStatus> status);
    void showFilterMenu();
    // The add dialog, the delete confirmation and the detail page of a listed cleaner.
    void showAddDialog();
    void askDelete(const QString& cleanerId);
    void openDetail(const QString& cleanerId);

private:
    void rebuild();
    void activate(const QModelIndex& index, int part, const QPoint& globalPos);
    void showRowMenu(const QString& cleanerId, const QPoint& globalPos);

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    std::optional<CleanerStatus> m_filter;
    QHash<QString, int> m_openJobs;
    CleanerListModel* m_model;
    RecordCardDelegate* m_delegate;
    ListScreenFrame* m_frame;
};

} // namespace brightwick
