#pragma once
// Pages pushed above the shell: detail and confirmation pages. The navigator is a stack of pages over a
// root (the shell); the top one is shown. A pushed page gets a top bar with a back control and its
// title; the back control (and Escape or Alt+Left) pops it, which destroys the page. Ctrl+K anywhere in
// the window, and the search button of every title bar (makeSearchButton), ask for the search palette
// with searchRequested(); the application opens it.

#include <QList>
#include <QStackedWidget>
#include <QToolButton>

#include <functional>

#include "models/color_role.h"

class QHBoxLayout;

namespace brightwick {

class ThemedLabel;

// An icon button of a top bar ("Change status", "Save as PDF", "Refresh"): the Material icon in a role,
// drawn again in the theme's colours at every theme change; the name is its tooltip and accessible name.
class TopBarButton final : public QToolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TopBarButton)

public:
    TopBarButton(const QString& objectName, const QString& iconName, const QString& name,
                 ColorRole role = ColorRole::text, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcon();

    QString m_iconName;
    ColorRole m_role;
};

// The search button of a screen's title bar (objectName "searchButton", accessibleName "Search"): it asks
// the navigator the button is shown in for the search palette.
TopBarButton* makeSearchButton(QWidget* parent = nullptr);

// The frame around one pushed page: its top bar (back control, title, trailing actions) and the page.
class NavigatorPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigatorPage)

public:
    NavigatorPage(QWidget* content, const QString& title, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    QString title() const;
    void setTitle(const QString& title);
    // objectName "navigatorBackButton", accessibleName "Back".
    QToolButton* backButton() const { return m_back; }
    // Adds a widget (an icon button, a menu button) at the right end of the top bar.
    void addAction(QWidget* widget);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcon();

    QWidget* m_content;
    QToolButton* m_back;
    ThemedLabel* m_title;
    QHBoxLayout* m_bar;
};

class Navigator final : public QStackedWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigator)

public:
    explicit Navigator(QWidget* parent = nullptr);

    // The bottom layer, never popped; the navigator takes ownership.
    void setRoot(QWidget* root);
    QWidget* root() const { return m_root; }

    // Shows `page` above everything with a back control and `title`; the navigator takes ownership.
    NavigatorPage* push(QWidget* page, const QString& title);
    // The same with a "Refresh" button in the top bar (objectName `refreshName`) that calls `refresh`
    // while the page lives.
    NavigatorPage* pushWithRefresh(QWidget* page, const QString& title, const QString& refreshName,
                                   std::function<void()> refresh);
    // Removes the top page (it is destroyed later on the event loop) and shows the one below. False when
    // only the root is left.
    bool pop();
    // Pops every page down to the root.
    void popToRoot();

    // Pushed pages, not counting the root.
    int depth() const { return static_cast<int>(m_pages.size()); }
    NavigatorPage* top() const { return m_pages.isEmpty() ? nullptr : m_pages.last(); }

    // The navigator a widget is shown in, or nullptr.
    static Navigator* of(const QWidget* widget);

    // Asks for the search palette (searchRequested()).
    void requestSearch();

Q_SIGNALS:
    void pushed(brightwick::NavigatorPage* page);
    void popped();
    void searchRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_root = nullptr;
    QList<NavigatorPage*> m_pages;
};

} // namespace brightwick
