/*
 * Builds the common body of a list screen and runs its keys, menus and page switching. The
 * constructor lays a title bar, a stack and a floating button over the screen; the stack holds the
 * cards and the empty state, and followLoading adds a third page. Both showList and the loading
 * signal end in showPage, which picks the page from the last reported row state and from whether
 * loading goes on. Requests on a card leave as signals carrying its index, since the screen owns
 * the model. Controls made on demand are slotted in before the list and then take their place in
 * the tab order.
 */
#include "ui/widgets/list_screen_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/widgets/card_list.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/floating_action_button.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/loading_state.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {

ListScreenFrame::ListScreenFrame(const ListScreenParts& parts, QWidget* screen)
    : QWidget(screen), m_menuIcon(parts.menuIcon), m_layout(new QVBoxLayout(this)), m_titleBar(new QHBoxLayout),
      m_title(new ThemedLabel(parts.title, TextStyle::titleLarge)), m_stack(new QStackedWidget),
      m_list(new CardListView), m_empty(new EmptyState(parts.emptyIcon, parts.emptyTitle, parts.emptyMessage)),
      m_name(parts.name), m_loadingName(parts.name),
      m_loadingText(QStringLiteral("Loading ") + parts.title.toLower() + QStringLiteral("…"))
{
    // The frame installs the screen's layout itself, and a widget can hold only one, so the screen
    // must not have set a layout of its own before.
    auto* screenLayout = new QVBoxLayout(screen);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    screenLayout->addWidget(this);

    // Title bar: the title, then the screen's widgets and the menu button at the right.
    m_layout->setContentsMargins(0, 0, 0, 0);
    // No spacing between the rows: each header row brings its own margins.
    m_layout->setSpacing(0);
    metrics::setLayoutMetrics(m_titleBar, metrics::titleBar);
    m_title->setObjectName(parts.name + QStringLiteral("Title"));
    m_titleBar->addWidget(m_title, 1);
    m_titleBar->addWidget(makeSearchButton());
    if (!parts.menuName.isEmpty()) {
        m_menuButton = new QToolButton;
        m_menuButton->setObjectName(parts.name + QStringLiteral("FilterButton"));
        m_menuButton->setAccessibleName(parts.menuName);
        m_menuButton->setToolTip(parts.menuName);
        m_menuButton->setAutoRaise(true);
        m_titleBar->addWidget(m_menuButton);
    }
    m_layout->addLayout(m_titleBar);

    // Body: the cards, or the empty state.
    m_list->setObjectName(parts.name + QStringLiteral("List"));
    m_list->setAccessibleName(parts.title);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The label is found by its object name; if the empty state has none of that name, its colours
    // stay as they are.
    if (auto* emptyTitle = m_empty->findChild<ThemedLabel*>(QStringLiteral("emptyStateTitle")))
        emptyTitle->setColorRole(ColorRole::textMuted);
    m_empty->setObjectName(parts.name + QStringLiteral("EmptyState"));
    // A stacked widget makes its first page current, so the list is the page shown until showList
    // or followLoading chooses again.
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    m_layout->addWidget(m_stack, 1);

    // The floating add button, last in the tab order, with room for it below the last card.
    m_addButton = new FloatingActionButton(parts.addIcon, parts.addName, this);
    m_addButton->setObjectName(parts.addObjectName);
    m_addButton->reserveSpaceIn(m_list);
    // The tab order is set only now because setTabOrder needs both widgets in the same window, and
    // the layouts above have just given them their parents.
    if (m_menuButton)
        setTabOrder(m_menuButton, m_list);
    setTabOrder(m_list, m_addButton);

    // Shortcuts of the screen: they act only while it is shown.
    auto* add = new QShortcut(QKeySequence::New, screen);
    add->setContext(Qt::WindowShortcut);
    connect(add, &QShortcut::activated, m_addButton, &QAbstractButton::click);
    auto* remove = new QShortcut(QKeySequence::Delete, m_list);
    // Limited to the list's own focus, so that Delete pressed in a search field still edits the
    // text there.
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] {
        if (const QModelIndex current = m_list->currentIndex(); current.isValid())
            Q_EMIT rowDeleteRequested(current);
    });

    // An item view reports the position in viewport coordinates, which is what indexAt expects;
    // the viewport, not the list, must therefore also map it to the screen. A click beside the
    // cards gives an invalid index and no signal.
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_list->indexAt(pos);
        if (index.isValid())
            Q_EMIT rowMenuRequested(index, m_list->viewport()->mapToGlobal(pos));
    });
    refreshIcons();
}

// The button is made with the first entry and kept for the later ones, which only lengthen
// m_moreActions; a screen without entries has no such button.
void ListScreenFrame::addMoreAction(const QString& text, const QString& iconName, std::function<void()> chosen)
{
    if (!m_moreButton) {
        m_moreButton = new QToolButton;
        m_moreButton->setObjectName(m_name + QStringLiteral("MoreButton"));
        m_moreButton->setAccessibleName(QStringLiteral("More actions"));
        m_moreButton->setToolTip(QStringLiteral("More actions"));
        m_moreButton->setAutoRaise(true);
        m_titleBar->addWidget(m_moreButton);
        // Reading order: the title bar's buttons, then the list.
        if (m_menuButton)
            setTabOrder(m_menuButton, m_moreButton);
        setTabOrder(m_moreButton, m_list);
        connect(m_moreButton, &QAbstractButton::clicked, this, &ListScreenFrame::showMoreMenu);
        // The refresh in the constructor ran before this button existed, so it needs one of its
        // own.
        refreshIcons();
    }
    m_moreActions.push_back({text, iconName, std::move(chosen)});
}

void ListScreenFrame::showMoreMenu()
{
    if (!m_moreButton)
        return;
    QList<ValueEntry> entries;
    // Each entry carries its position in m_moreActions as its value: the second one added carries
    // 1, and choosing it runs m_moreActions[1]. Entries are only ever appended, so a position
    // keeps its meaning while the menu is open.
    for (std::size_t i = 0; i < m_moreActions.size(); ++i)
        entries.append({m_moreActions[i].text, static_cast<int>(i), m_moreActions[i].iconName});
    ValueMenu::popup(m_moreButton, entries,
                     [this](const QVariant& value) {
                         // A negative value turns into a huge unsigned number here and fails the
                         // range check below.
                         const auto index = static_cast<std::size_t>(value.toInt());
                         if (index < m_moreActions.size())
                             m_moreActions[index].chosen();
                     },
                     {m_name + QStringLiteral("MoreMenu"), QStringLiteral("More actions")});
}

void ListScreenFrame::addTitleWidget(QWidget* widget)
{
    // Inserting at the menu button's index pushes that button right, so widgets keep the order of
    // the calls: with the button at 2, the first widget takes 2, the button moves to 3, and the
    // second widget takes 3.
    m_titleBar->insertWidget(m_menuButton ? m_titleBar->indexOf(m_menuButton) : m_titleBar->count(), widget);
}

void ListScreenFrame::addHeaderLayout(QLayout* layout)
{
    // Each row goes directly above the stack, so rows stand in the order they were added, the
    // latest nearest to the list.
    m_layout->insertLayout(m_layout->indexOf(m_stack), layout);
}

// Call it once per frame: each call adds another Ctrl+F shortcut to the screen, and Qt treats two
// active shortcuts with the same keys as ambiguous and activates neither normally.
void ListScreenFrame::setSearchField(QLineEdit* field)
{
    m_search = field;
    field->installEventFilter(this);
    auto* find = new QShortcut(QKeySequence::Find, parentWidget());
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, field, [field] {
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
    });
}

bool ListScreenFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in a search field that holds text clears it; in an empty one it goes on (a page above closes).
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !m_search->text().isEmpty()) {
            // Clearing emits the field's textChanged, so a screen that filters on that signal
            // widens its list too. Returning true then keeps this Escape from going further; the
            // next one finds the field empty and passes.
            m_search->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// `objectName` counts only on the first call; later calls reuse the chip, change its label and
// show it again after hideFilterChip.
void ListScreenFrame::showFilterChip(const QString& label, const QString& objectName)
{
    if (!m_chip) {
        m_chip = new ListFilterChip;
        m_chip->setObjectName(objectName);
        auto* row = new QHBoxLayout;
        metrics::setLayoutMetrics(row, metrics::Insets::symmetric(metrics::l, metrics::xs));
        row->addWidget(m_chip, 0, Qt::AlignLeft);
        // Adding the row gives the chip its parent, which the tab order below depends on.
        addHeaderLayout(row);
        // Reading order: whatever comes before the list, the chip, the list.
        QWidget* before = m_list->previousInFocusChain();
        // Once parented, the chip is in the focus chain itself and may already stand before the
        // list; then there is nothing to link.
        if (before && before != m_chip)
            setTabOrder(before, m_chip);
        setTabOrder(m_chip, m_list);
        connect(m_chip, &QAbstractButton::clicked, this, &ListScreenFrame::filterChipPressed);
    }
    m_chip->setLabel(label);
    m_chip->show();
}

void ListScreenFrame::hideFilterChip()
{
    if (m_chip)
        m_chip->hide();
}

void ListScreenFrame::showList(bool hasRows, QWidget* focusFallback)
{
    // The list keeps its current card and scroll position; only the focus moves when the list goes.
    const bool listHadFocus = m_list->hasFocus();
    m_hasRows = hasRows;
    // The focus was read before this call because hiding a focused widget makes Qt move the focus
    // on, after which the list would no longer report it.
    showPage();
    if (listHadFocus && !hasRows)
        (focusFallback ? focusFallback : m_addButton)->setFocus(Qt::OtherFocusReason);
}

// Rows come first, then loading, then the empty state. Rows that arrive while other loading goes
// on are thus shown at once, and a list still empty when loading ends falls through to the empty
// state.
void ListScreenFrame::showPage()
{
    if (m_hasRows)
        m_stack->setCurrentWidget(m_list);
    else if (m_loading && m_loading->isLoading())
        m_stack->setCurrentWidget(m_loading);
    else
        m_stack->setCurrentWidget(m_empty);
}

bool ListScreenFrame::showsList() const
{
    return m_stack->currentWidget() == m_list;
}

// Only the first call has an effect; a list passed later is not followed.
void ListScreenFrame::followLoading(const ListNotifier& list)
{
    if (m_loading)
        return;
    m_loading = new LoadingState({&list}, m_loadingText, m_loadingName);
    m_loading->show(); // a page of the stack: the stack shows it or not
    m_stack->addWidget(m_loading);
    connect(m_loading, &LoadingState::loadingChanged, this, [this](bool loading) {
        m_loading->show();
        showPage();
        Q_UNUSED(loading);
    });
    // Loading may already be under way, so the page is chosen now and not only at the next
    // loadingChanged.
    showPage();
}

bool ListScreenFrame::showsLoading() const
{
    return m_loading && m_stack->currentWidget() == m_loading;
}

void ListScreenFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ThemeChange) {
        // The icons are made in a fixed colour taken from the theme at that moment, so they must
        // be made anew; the cards need only a repaint of the viewport, where an item view draws
        // them.
        refreshIcons();
        m_list->viewport()->update();
    }
}

void ListScreenFrame::refreshIcons()
{
    // Handled before the menu button, because the function returns early on a screen without one.
    if (m_moreButton) {
        m_moreButton->setIcon(icons::icon(QStringLiteral("more_vert"), roleColor(ColorRole::text)));
        m_moreButton->setIconSize(metrics::icon.size());
    }
    if (!m_menuButton)
        return;
    m_menuButton->setIcon(icons::icon(m_menuIcon, roleColor(ColorRole::text)));
    m_menuButton->setIconSize(metrics::icon.size());
}

void popupEditDeleteMenu(QWidget* owner, const QPoint& globalPos, const QString& objectName,
                         const QString& accessibleName, std::function<void()> edit, std::function<void()> remove)
{
    const QList<ValueEntry> entries{
        {QStringLiteral("Edit"), QStringLiteral("edit"), QStringLiteral("edit")},
        {QStringLiteral("Delete"), QStringLiteral("delete"), QStringLiteral("delete"), true},
    };
    // The callbacks are moved into the handler, so they do not depend on this function's arguments
    // once it has returned.
    ValueMenu::popup(owner, globalPos, entries,
                     [edit = std::move(edit), remove = std::move(remove)](const QVariant& value) {
                         // Whatever is not "edit" deletes, so a further entry in this menu needs a
                         // branch of its own.
                         if (value.toString() == QLatin1String("edit"))
                             edit();
                         else
                             remove();
                     },
                     {objectName, accessibleName});
}

} // namespace brightwick
