#pragma once
// The tick box of one checklist item on the job page: a real check box (it takes the keyboard focus, Space
// ticks it, screen readers hear a check box with its task as name) drawn as the kit's box icon, ticked in
// `success` and empty in `textMuted`, with the focus ring after keyboard use.

#include <QCheckBox>

namespace brightwick {

class ChecklistTickBox final : public QCheckBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChecklistTickBox)

public:
    explicit ChecklistTickBox(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The whole square answers the pointer (the style's check box has its indicator and label parts).
    bool hitButton(const QPoint& pos) const override;
    void changeEvent(QEvent* event) override;
};

} // namespace brightwick
