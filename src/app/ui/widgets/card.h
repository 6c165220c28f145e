#pragma once
// Cards: a `surface` panel with a one-pixel `border` outline and rounded corners, holding a vertical
// layout; a section card adds a heading (an optional icon in `accent` and a title) above its content.

#include <QFrame>
#include <QVBoxLayout>

#include "ui/widgets/metrics.h"

class QLabel;
class QHBoxLayout;

namespace brightwick {

class ThemedLabel;

class Card : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Card)

public:
    // `padding` around the content follows the UI scale.
    explicit Card(QWidget* parent = nullptr, metrics::Length padding = metrics::l);

    // The layout to put the card's content in.
    QVBoxLayout* contentLayout() const { return m_layout; }
    void addWidget(QWidget* widget) { m_layout->addWidget(widget); }

protected:
    void paintEvent(QPaintEvent* event) override;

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
