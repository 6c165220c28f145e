#pragma once
// Cards: a `surface` panel with a one-pixel `border` outline and rounded corners, holding a vertical
// layout; a section card adds a heading (an optional icon in `accent` and a title) above its content.

#include <QFrame>
#include <QVBoxLayout>

class QLabel;
class QHBoxLayout;

namespace brightwick {

class ThemedLabel;

class Card : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Card)

public:
    // `padding` is in logical pixels around the content.
    explicit Card(QWidget* parent = nullptr, int padding = 16);

    // The layout to put the card's content in.
    QVBoxLayout* contentLayout() const { return m_layout; }
    void addWidget(QWidget* widget) { m_layout->addWidget(widget); }

private:
    QVBoxLayout* m_layout;
};

class SectionCard final : public Card {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SectionCard)

public:
    // `iconName` is a Material Icons name; empty for a heading without icon.
    explicit SectionCard(const QString& title, const QString& iconName = {}, QWidget* parent = nullptr);

    QString title() const;
    ThemedLabel* titleLabel() const { return m_title; }
    // A widget at the right end of the heading (a button, a switch).
    void setHeaderTrailing(QWidget* widget);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcon();

    QString m_iconName;
    QLabel* m_icon = nullptr;
    ThemedLabel* m_title;
    QHBoxLayout* m_header;
};

} // namespace brightwick
