#pragma once
// The set-up every list screen shares: a title bar (the title, any widgets the screen adds, and at the right
// an optional icon button such as the filter menu), a CardListView that gives way to an EmptyState while the
// list is empty, and a floating add button with room for it below the last card. The frame fills its screen
// and re-tints its icons when the theme changes; the screen keeps its model, delegate and behaviour.
//
//     m_frame = new ListScreenFrame({.name = QStringLiteral("cleaners"), .title = QStringLiteral("Cleaners"),
//                                    .emptyIcon = QStringLiteral("badge"), .emptyTitle = QStringLiteral("No cleaners
//                                    yet"), .addIcon = QStringLiteral("person_add"), .addName = QStringLiteral("Add
//                                    cleaner"), .addObjectName = QStringLiteral("addCleanerButton"), .menuName =
//                                    QStringLiteral("Filter")},
//                                   this);
//     m_frame->list()->setModel(m_model);
//     m_frame->list()->setItemDelegate(m_delegate);
//     connect(m_frame->menuButton(), &QAbstractButton::clicked, this, &CleanersScreen::showFilterMenu);
//     connect(m_frame->addButton(), &QAbstractButton::clicked, this, &CleanersScreen::showAddDialog);
//     connect(m_frame, &ListScreenFrame::rowMenuRequested, this, &CleanersScreen::showRowMenu);
//     ...
//     m_model->setRows(...);
//     m_frame->showList(m_model->rowCount() > 0); // after every reload
//
// Object names: "<name>Title", "<name>FilterButton" (the menu button), "<name>MoreButton" (the overflow
// menu, once it has an entry), "<name>List", "<name>EmptyState", and the add button's own. Tab order: the
// title bar, rows added with addHeaderLayout (the screen orders their controls with setTabOrder), the filter
// chip, the list, the add button.
//
// Keys, the same on every list while its screen is shown: Ctrl+N presses the add button, Enter on the focused
// add button presses it, Delete on a card asks the screen to delete it (rowDeleteRequested); on a list with
// a search field (setSearchField), Ctrl+F puts the focus into it with
// its text selected, and Escape in it clears the search.

#include <QModelIndex>
#include <QWidget>

#include <functional>
#include <vector>

class QLayout;
class QLineEdit;
class QHBoxLayout;
class QToolButton;
class QStackedWidget;
class QVBoxLayout;

namespace brightwick {

class CardListView;
class EmptyState;
class ListNotifier;
class LoadingState;
class FloatingActionButton;
class ListFilterChip;
class ThemedLabel;

struct ListScreenParts {
    QString name{};  // the prefix of the object names ("jobs")
    QString title{}; // the title bar's text, and the list's accessible name ("Jobs")
    QString emptyIcon{};
    QString emptyTitle{};
    QString emptyMessage{};
    QString addIcon = QStringLiteral("add");
    QString addName{}; // the add button's tooltip and accessible name ("Schedule job")
    QString addObjectName{};
    QString menuName{};                               // the menu button's tooltip and accessible name; empty: none
    QString menuIcon = QStringLiteral("filter_list"); // drawn in `text`
};

class ListScreenFrame final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListScreenFrame)

public:
    // Builds the frame and lays it over the whole of `screen`.
    ListScreenFrame(const ListScreenParts& parts, QWidget* screen);

    ThemedLabel* title() const { return m_title; }
    // Null without a menu name.
    QToolButton* menuButton() const { return m_menuButton; }
    CardListView* list() const { return m_list; }
    EmptyState* emptyState() const { return m_empty; }
    FloatingActionButton* addButton() const { return m_addButton; }

    // An entry of the title bar's overflow menu, at its far right: a "more" button ("<name>MoreButton",
    // "More actions") made with the first entry opens the menu "<name>MoreMenu" of every entry added.
    void addMoreAction(const QString& text, const QString& iconName, std::function<void()> chosen);
    // Null until an entry is added.
    QToolButton* moreButton() const { return m_moreButton; }
    // Opens the overflow menu below its button (what pressing the button does).
    void showMoreMenu();

    // Puts a widget into the title bar, left of the menu button.
    void addTitleWidget(QWidget* widget);
    // Puts a row between the title bar and the list (a search field and its chips).
    void addHeaderLayout(QLayout* layout);
    // The list's search field, for Ctrl+F and Escape.
    void setSearchField(QLineEdit* field);
    QLineEdit* searchField() const { return m_search; }

    // The chip that says the list is narrowed, in a row of its own under the header rows; made the first
    // time, with `objectName`. Pressing it emits filterChipPressed(); the screen then widens its list and
    // hides the chip.
    void showFilterChip(const QString& label, const QString& objectName);
    void hideFilterChip();
    // Null until first shown.
    ListFilterChip* filterChip() const { return m_chip; }

    // Shows the list (true) or the empty state. When the list had the keyboard focus and is hidden, the
    // focus goes to `focusFallback` (the add button when null).
    void showList(bool hasRows, QWidget* focusFallback = nullptr);
    bool showsList() const;
    // While the list loads at start-up, an empty list shows "Loading <title>…" ("<name>LoadingState")
    // in place of the empty state.
    void followLoading(const ListNotifier& list);
    bool showsLoading() const;

Q_SIGNALS:
    // The context menu was asked for over a card.
    void rowMenuRequested(const QModelIndex& index, const QPoint& globalPos);
    void filterChipPressed();
    // Delete was pressed on the current card.
    void rowDeleteRequested(const QModelIndex& index);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshIcons();
    void showPage();

    QString m_menuIcon;
    QVBoxLayout* m_layout;
    QHBoxLayout* m_titleBar;
    ThemedLabel* m_title;
    QToolButton* m_menuButton = nullptr;
    QToolButton* m_moreButton = nullptr;
    struct MoreAction {
        QString text;
        QString iconName;
        std::function<void()> chosen;
    };
    std::vector<MoreAction> m_moreActions;
    QStackedWidget* m_stack;
    CardListView* m_list;
    EmptyState* m_empty;
    LoadingState* m_loading = nullptr; // with followLoading
    QString m_name;
    QString m_loadingName;
    QString m_loadingText;
    bool m_hasRows = false;
    FloatingActionButton* m_addButton;
    QLineEdit* m_search = nullptr;
    ListFilterChip* m_chip = nullptr;
};

// The menu of a row of a list at `globalPos`: "Edit" and "Delete" (in `danger`), with the object and
// accessible names given ("cleanerRowMenu", "Cleaner actions").
void popupEditDeleteMenu(QWidget* owner, const QPoint& globalPos, const QString& objectName,
                         const QString& accessibleName, std::function<void()> edit, std::function<void()> remove);

} // namespace brightwick
