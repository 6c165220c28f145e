#pragma once
// A figure of the dashboard: its title at the top left (muted, one line, elided), an icon in the card's
// colour at the top right and the value below, large and bold; a value too wide for the card is drawn
// smaller until it fits, never cut. The card is a button: a click, Enter or Space opens the list behind the
// figure.

#include "models/color_role.h"
#include "ui/widgets/painted_button.h"

namespace brightwick {

class StatCard final : public PaintedButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatCard)

public:
    StatCard(const QString& title, const QString& iconName, ColorRole role, const QString& opensText,
             QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString value() const { return text(); }
    // Repaints only when the value changed.
    void setValue(const QString& value);
    // The font the value is drawn in at the card's present width.
    QFont valueFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshAccessibleName();

    QString m_title;
    QString m_iconName;
    ColorRole m_role;
};

} // namespace brightwick
