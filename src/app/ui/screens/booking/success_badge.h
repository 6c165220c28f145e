#pragma once
// The round badge at the top of the booking confirmation: a check mark in `success` on its 12 % wash.

#include <QWidget>

namespace brightwick {

class SuccessBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SuccessBadge)

public:
    explicit SuccessBadge(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace brightwick
