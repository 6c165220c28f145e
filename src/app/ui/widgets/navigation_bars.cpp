#include "ui/widgets/navigation_bars.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/widgets/icons.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

constexpr int kRailIndicatorWidth = 56;
constexpr int kIndicatorHeight = 32;
constexpr int kIconSize = 24;

QFont itemFont(bool selected)
{
    return scaledFont(12, selected ? QFont::DemiBold : QFont::Medium);
}

} // namespace

NavItem::NavItem(const NavDestination& destination, Kind kind, QWidget* parent)
    : QAbstractButton(parent), m_iconName(destination.iconName), m_kind(kind)
{
    setText(destination.label);
    setAccessibleName(destination.label);
    setToolTip(destination.label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(kind == Kind::rail ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize NavItem::sizeHint() const
{
    const QFontMetrics metrics(itemFont(true));
    const int indicatorWidth = scaledPixels(kRailIndicatorWidth);
    const int width = std::max(indicatorWidth, metrics.horizontalAdvance(text())) + scaledPixels(12);
    const int height = scaledPixels(kIndicatorHeight) + scaledPixels(4) + metrics.height() + scaledPixels(12);
    return {width, height};
}

QSize NavItem::minimumSizeHint() const
{
    return sizeHint();
}

void NavItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QFontMetrics metrics(itemFont(selected));
    const int indicatorHeight = scaledPixels(kIndicatorHeight);
    const int indicatorWidth = scaledPixels(kRailIndicatorWidth);
    const int contentHeight = indicatorHeight + scaledPixels(4) + metrics.height();
    const int top = (height() - contentHeight) / 2;
    const QRect indicator((width() - indicatorWidth) / 2, top, indicatorWidth, indicatorHeight);

    QColor fg;
    if (m_kind == Kind::rail) {
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(roleColor(ColorRole::accent, 0.15));
            painter.drawRoundedRect(QRectF(indicator), indicatorHeight / 2.0, indicatorHeight / 2.0);
        }
        fg = roleColor(selected ? ColorRole::accent : ColorRole::text);
    } else {
        fg = roleColor(selected ? ColorRole::accent : ColorRole::textMuted);
    }
    if (underMouse() && !selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(roleColor(ColorRole::text, 0.06));
        painter.drawRoundedRect(QRectF(indicator), indicatorHeight / 2.0, indicatorHeight / 2.0);
    }
    const int iconSize = scaledPixels(kIconSize);
    const auto style = (m_kind == Kind::bar && !selected) ? icons::IconStyle::outlined : icons::IconStyle::filled;
    painter.setFont(icons::font(iconSize));
    painter.setPen(fg);
    painter.drawText(indicator, Qt::AlignCenter, icons::glyph(m_iconName, style));
    painter.setFont(itemFont(selected));
    painter.drawText(QRect(0, indicator.bottom() + 1 + scaledPixels(4), width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, text());
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(roleColor(ColorRole::accent), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
    }
}

void NavItem::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::ApplicationFontChange)
        updateGeometry();
}

NavigationRail::NavigationRail(const QList<NavDestination>& destinations, QWidget* parent)
    : QWidget(parent), m_logo(new QLabel), m_name(new ThemedLabel(QStringLiteral("Brightwick"), TextStyle::labelSmall,
                                                                  ColorRole::text))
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
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(4, 12, 4, 12);
    layout->setSpacing(2);
    m_logo->setObjectName(QStringLiteral("railLogo"));
    m_logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_logo, 0, Qt::AlignHCenter);
    m_name->setObjectName(QStringLiteral("railProductName"));
    m_name->setBold(true);
    m_name->setLogicalPixelSize(10);
    m_name->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_name, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    for (int i = 0; i < destinations.size(); ++i) {
        auto* item = new NavItem(destinations[i], NavItem::Kind::rail);
        item->setObjectName(QStringLiteral("railItem") + QString::number(i));
        m_items.append(item);
        m_group.addButton(item, i);
        layout->addWidget(item);
    }
    layout->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    connect(&m_group, &QButtonGroup::idClicked, this, &NavigationRail::destinationSelected);
    refreshHeader();
}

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
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationFontChange)
        refreshHeader();
}

void NavigationRail::refreshHeader()
{
    const int size = scaledPixels(32);
    m_logo->setPixmap(icons::pixmap(u"cleaning_services", roleColor(ColorRole::accent), size, devicePixelRatioF()));
    m_logo->setFixedSize(size, size);
    int width = kMinimumWidth;
    for (NavItem* item : m_items)
        width = std::max(width, item->sizeHint().width() + 8);
    setFixedWidth(width);
}

BottomNavBar::BottomNavBar(const QList<NavDestination>& items, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bottomNavBar"));
    setAccessibleName(QStringLiteral("Navigation"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new NavItem(items[i], NavItem::Kind::bar);
        item->setObjectName(QStringLiteral("bottomBarItem") + QString::number(i));
        m_items.append(item);
        m_group.addButton(item, i);
        layout->addWidget(item);
    }
    connect(&m_group, &QButtonGroup::idClicked, this, &BottomNavBar::itemSelected);
}

void BottomNavBar::setSelectedIndex(int index)
{
    if (NavItem* item = m_items.value(index))
        item->setChecked(true);
}

void BottomNavBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), roleColor(ColorRole::surface));
    painter.fillRect(QRect(0, 0, width(), 1), roleColor(ColorRole::border));
}

} // namespace brightwick
