#pragma once
// The shell's two ways to choose a destination: the side navigation rail (wide windows) and the bottom
// navigation bar (narrow windows). Both paint from the theme's roles and report the chosen position; the
// shell maps positions to its destinations.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QList>
#include <QWidget>

class QLabel;

namespace brightwick {

class ThemedLabel;

struct NavDestination {
    QString label;
    QString iconName; // Material Icons name
};

// One entry of the rail or the bar: an icon over its label.
class NavItem final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavItem)

public:
    enum class Kind { rail, bar };
    NavItem(const NavDestination& destination, Kind kind, QWidget* parent = nullptr);

    QString iconName() const { return m_iconName; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_iconName;
    Kind m_kind;
};

// The rail on `surface`: the cleaning-tools icon and "Brightwick" at the top, then every destination
// with icon and label; the selected one carries an `accent` indicator at 15 % opacity. objectNames of
// the items: "railItem<i>".
class NavigationRail final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigationRail)

public:
    static constexpr int kMinimumWidth = 80;

    explicit NavigationRail(const QList<NavDestination>& destinations, QWidget* parent = nullptr);

    int selectedIndex() const { return m_group.checkedId(); }
    void setSelectedIndex(int index);
    NavItem* item(int index) const { return m_items.value(index); }
    int count() const { return static_cast<int>(m_items.size()); }

Q_SIGNALS:
    // The user chose the destination at `index`.
    void destinationSelected(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshHeader();

    QButtonGroup m_group;
    QList<NavItem*> m_items;
    QLabel* m_logo;
    ThemedLabel* m_name;
};

// The bottom bar on `surface`: the selected item in `accent` with a filled icon, the others in
// `textMuted` with outlined icons. objectNames of the items: "bottomBarItem<i>".
class BottomNavBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomNavBar)

public:
    explicit BottomNavBar(const QList<NavDestination>& items, QWidget* parent = nullptr);

    int selectedIndex() const { return m_group.checkedId(); }
    void setSelectedIndex(int index);
    NavItem* item(int index) const { return m_items.value(index); }
    int count() const { return static_cast<int>(m_items.size()); }

Q_SIGNALS:
    void itemSelected(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QButtonGroup m_group;
    QList<NavItem*> m_items;
};

} // namespace brightwick
