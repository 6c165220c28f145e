#pragma once
// The base of the buttons that paint their own face (the dashboard's figure cards, the booking form's
// service cards, the settings rows, the floating add button): they take the keyboard focus, show a pointing
// hand, follow the pointer, and Enter or Return presses them as Space does. A subclass paints its face and
// then the state over it:
//
//     void StatCard::paintEvent(QPaintEvent*)
//     {
//         QPainter painter(this);
//         paintPanel(painter, rect(), {roleColor(ColorRole::surface), roleColor(ColorRole::border)});
//         paintInteraction(painter, rect(), metrics::cardRadius); // the wash under the pointer, the focus ring
//         ...
//     }

#include <QAbstractButton>

#include "ui/widgets/metrics.h"

class QPainter;

namespace brightwick {

class PaintedButton : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaintedButton)

public:
    explicit PaintedButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

    // A faint wash of `text` while the pointer is over the button (4 %) or while it is held down (8 %), and
    // after keyboard use the focus ring; nothing while the button is disabled.
    void paintInteraction(QPainter& painter, const QRect& rect, metrics::Length radius) const;
};

} // namespace brightwick
