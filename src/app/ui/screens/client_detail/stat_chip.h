#pragma once
// A figure of a client's overview: the number large and bold in its colour over its label, on a 10 % wash
// of the colour outlined at 30 %.

#include <QWidget>

#include "models/color_role.h"

namespace brightwick {

class StatChip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatChip)

public:
    StatChip(const QString& value, const QString& label, ColorRole role, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_value;
    QString m_label;
    ColorRole m_role;
};

} // namespace brightwick
