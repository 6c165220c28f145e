#pragma once
// The floating button at the bottom right of a list screen ("add"): an icon on `accent`, kept clear of
// the window's message bar, and giving the list room at its end so that the last card's buttons can be
// scrolled out from under it. A click, Space or Enter presses it. Every list screen makes one (through its
// ListScreenFrame):
//
//     m_addButton = new FloatingActionButton(QStringLiteral("add"), QStringLiteral("Add client"), this);
//     m_addButton->setObjectName(QStringLiteral("addClientButton"));
//     m_addButton->reserveSpaceIn(m_list);
//     connect(m_addButton, &QAbstractButton::clicked, this, &ClientsScreen::showAddDialog);

#include <QPointer>

#include "ui/widgets/painted_button.h"

namespace brightwick {

class CardListView;

class FloatingActionButton final : public PaintedButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FloatingActionButton)

public:
    // `parent` is the screen: the button keeps to its bottom right corner.
    FloatingActionButton(const QString& iconName, const QString& accessibleName, QWidget* parent);

    // Gives `list` room below its last card for the button (kept up to date with the UI scale).
    void reserveSpaceIn(CardListView* list);
    // The height the button takes from the bottom of the screen: its size and margin, in pixels.
    int footprint() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    void watchBar(QObject* child);

    QString m_iconName;
    QPointer<CardListView> m_list;
    QPointer<QWidget> m_window;
};

} // namespace brightwick
