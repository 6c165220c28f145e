/*
 * Paints checkable entries and arranges them in a scrolling side column or in a bottom row. A
 * container registers an entry in its button group under the entry's position in the list, so a
 * click travels from the entry through the group's idClicked to the container's own signal with
 * that position. The group is exclusive, as a QButtonGroup is by default, so checking one entry
 * unchecks the one before. Entries ask for fonts and colours at each paint, while the logo pixmap
 * and the rail's width are kept and have to be rebuilt on a theme change.
 */
#include "ui/widgets/navigation_bars.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/kit_colors.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

// Selection changes the weight, and with it the advance of the label, so measuring and drawing
// must ask for the same state.
QFont itemFont(bool selected)
{
    QFont font = styleFont(TextStyle::labelMedium);
    font.setWeight(selected ? QFont::DemiBold : QFont::Medium);
    return font;
}

} // namespace

NavItem::NavItem(const NavDestination& destination, Kind kind, QWidget* parent)
    : QAbstractButton(parent), m_iconName(destination.iconName), m_kind(kind)
{
    setText(destination.label);
    setAccessibleName(destination.label);
    setToolTip(destination.label);
    // Checkable is what lets the button group hold the selection: paintEvent() reads it back
    // through isChecked().
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A rail entry keeps to its preferred width, while bar entries expand to share the width of
    // the window. The height is fixed in both.
    setSizePolicy(kind == Kind::rail ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Measures with the selected, heavier font whatever the current state, so that choosing an entry
// does not change its size and shift its neighbours. The width is the larger of the pill and the
// label, plus `m`: a pill of 56 and a label of 70 give 70 + `m`.
QSize NavItem::sizeHint() const
{
    // The local variable shares its name with the namespace. Before `::` only namespaces and types
    // are looked up, so `metrics::xs` still means the namespace.
    const QFontMetrics metrics(itemFont(true));
    const int indicatorWidth = metrics::railIndicatorWidth.px();
    const int width = std::max(indicatorWidth, metrics.horizontalAdvance(text())) + metrics::m.px();
    const int height = metrics::railIndicatorHeight.px() + metrics::xs.px() + metrics.height() + metrics::m.px();
    return {width, height};
}

QSize NavItem::minimumSizeHint() const
{
    return sizeHint();
}

// Centres the block of pill, gap and label vertically, then paints from back to front: pill, icon,
// label, focus ring. The gap and pill sizes are those sizeHint() adds up, so a change to one
// belongs in both.
void NavItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QFontMetrics metrics(itemFont(selected));
    const int indicatorHeight = metrics::railIndicatorHeight.px();
    const int indicatorWidth = metrics::railIndicatorWidth.px();
    const int contentHeight = indicatorHeight + metrics::xs.px() + metrics.height();
    const int top = (height() - contentHeight) / 2;
    const QRect indicator((width() - indicatorWidth) / 2, top, indicatorWidth, indicatorHeight);

    // The chosen destination in `accent` (mixed towards `text` where `accent` would be unreadable).
    const TallowThemeExtension colors = currentTallowColors();
    // The wash is translucent, so it is first laid over `surface` to get the opaque colour the
    // icon really stands on. The chosen colour has to be readable on that and on plain `surface`,
    // where the label stands. The 0.15 must match the pill painted below.
    const Argb wash = over(withOpacity(colors.accent, 0.15), colors.surface);
    const QColor chosen = kitColor(readableRole(colors, colors.accent, {wash, colors.surface}));
    QColor fg;
    if (m_kind == Kind::rail) {
        if (selected)
            paintPanel(painter, indicator, {roleColor(ColorRole::accent, 0.15), Qt::transparent, metrics::pillRadius});
        fg = selected ? chosen : roleColor(ColorRole::text);
    } else {
        fg = selected ? chosen : roleColor(ColorRole::textMuted);
    }
    // The hover wash skips the selected entry, so it is not laid over the rail's `accent` pill. In
    // the bar a selected entry shows no pill at all.
    if (underMouse() && !selected)
        paintPanel(painter, indicator, {roleColor(ColorRole::text, 0.06), Qt::transparent, metrics::pillRadius});
    const int iconSize = metrics::icon.px();
    // Outlined icons mark the unselected entries of the bar; the rail uses filled ones throughout
    // and tells the selection by pill and colour.
    const auto style = (m_kind == Kind::bar && !selected) ? icons::IconStyle::outlined : icons::IconStyle::filled;
    painter.setFont(icons::font(iconSize));
    painter.setPen(fg);
    painter.drawText(indicator, Qt::AlignCenter, icons::glyph(m_iconName, style));
    painter.setFont(itemFont(selected));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a pill with top 10 and
    // height 32 has bottom() 41, and the gap starts at row 42.
    painter.drawText(QRect(0, indicator.bottom() + 1 + metrics::xs.px(), width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, text());
    if (showsFocusRing(this))
        paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), metrics::cardRadius);
}

// The size hint depends on the theme's font and metrics, so the layout has to be told to ask for
// it again.
void NavItem::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        updateGeometry();
}

// Builds a scroll area around a column of logo, name and entries, so that a window too short for
// the entries scrolls them. The widgets are created without a parent and get one when they are put
// into a layout or the scroll area, which then owns them.
NavigationRail::NavigationRail(const QList<NavDestination>& destinations, QWidget* parent)
    : QWidget(parent), m_logo(new QLabel),
      m_name(new ThemedLabel(QStringLiteral("Brightwick"), TextStyle::labelSmall, ColorRole::text))
{
    setObjectName(QStringLiteral("navigationRail"));
    setAccessibleName(QStringLiteral("Navigation"));
    setMinimumWidth(kMinimumWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("navigationRailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The rail paints the `surface` behind the scroll area, which stays transparent.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(inner);
    metrics::setLayoutMetrics(layout, metrics::Insets::symmetric(metrics::xs, metrics::m), metrics::xxs);
    m_logo->setObjectName(QStringLiteral("railLogo"));
    m_logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_logo, 0, Qt::AlignHCenter);
    m_name->setObjectName(QStringLiteral("railProductName"));
    m_name->setBold(true);
    m_name->setLogicalPixelSize(10);
    m_name->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_name, 0, Qt::AlignHCenter);
    metrics::addSpacing(layout, metrics::m);
    for (int i = 0; i < destinations.size(); ++i) {
        auto* item = new NavItem(destinations[i], NavItem::Kind::rail);
        item->setObjectName(QStringLiteral("railItem") + QString::number(i));
        m_items.append(item);
        // The explicit id equals the position in `m_items`; selectedIndex() and the signal both
        // rely on that.
        m_group.addButton(item, i);
        layout->addWidget(item);
    }
    // The stretch takes the spare height, which keeps the entries together at the top.
    layout->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    // idClicked follows clicks, not setChecked(), so setSelectedIndex() can be called in answer to
    // this signal without starting a loop.
    connect(&m_group, &QButtonGroup::idClicked, this, &NavigationRail::destinationSelected);
    // Comes last because the width is worked out from the entries in `m_items`.
    refreshHeader();
}

// QList::value() gives nullptr for a position outside the list, so such an index, -1 included,
// leaves the selection as it is. Until the first choice selectedIndex() is -1, the group's id for
// no checked button.
void NavigationRail::setSelectedIndex(int index)
{
    if (NavItem* item = m_items.value(index))
        item->setChecked(true);
}

void NavigationRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), roleColor(ColorRole::surface));
}

void NavigationRail::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        refreshHeader();
}

// Draws the logo again, since a pixmap keeps the colour and pixel density it was made with, and
// fits the rail to its widest entry. With `s` at 8, a widest hint of 90 gives a width of 98, while
// one of 60 gives 68 and the minimum of 80 wins. The hints are computed on the spot, so it does
// not matter whether the entries have handled the theme change yet.
void NavigationRail::refreshHeader()
{
    const int size = metrics::iconLarge.px();
    m_logo->setPixmap(icons::pixmap(u"cleaning_services", roleColor(ColorRole::accent), size, devicePixelRatioF()));
    m_logo->setFixedSize(size, size);
    int width = kMinimumWidth;
    for (NavItem* item : m_items)
        width = std::max(width, item->sizeHint().width() + metrics::s.px());
    setFixedWidth(width);
}

// Lays the entries out in one row with the same scheme as the rail: the position is the group id.
// There is no header or cached pixmap here, so a theme change needs no handling beyond that of the
// entries.
BottomNavBar::BottomNavBar(const QList<NavDestination>& items, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bottomNavBar"));
    setAccessibleName(QStringLiteral("Navigation"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    metrics::setLayoutMetrics(layout, metrics::Insets::all(metrics::xs), metrics::none);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new NavItem(items[i], NavItem::Kind::bar);
        item->setObjectName(QStringLiteral("bottomBarItem") + QString::number(i));
        m_items.append(item);
        m_group.addButton(item, i);
        layout->addWidget(item);
    }
    connect(&m_group, &QButtonGroup::idClicked, this, &BottomNavBar::itemSelected);
}

// As in the rail, an index outside the list changes nothing, and itemSelected is not emitted.
void BottomNavBar::setSelectedIndex(int index)
{
    if (NavItem* item = m_items.value(index))
        item->setChecked(true);
}

void BottomNavBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), roleColor(ColorRole::surface));
    // Painted after the background, which would otherwise cover this line along the top edge.
    painter.fillRect(QRect(0, 0, width(), 1), roleColor(ColorRole::border));
}

} // namespace brightwick
