#pragma once
// A small rounded label for a status: the text in its colour role on a 15 % wash of the same role.

#include <QWidget>

#include "models/color_role.h"

namespace brightwick {

class StatusChip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusChip)

public:
    explicit StatusChip(const QString& text = {}, ColorRole role = ColorRole::accent, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    ColorRole role() const { return m_role; }
    void setStatus(const QString& text, ColorRole role);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The chip as a delegate paints it into a list row: `rect`'s top-left is the chip's corner; answers
    // the size it took.
    static QSize paint(class QPainter& painter, const QPoint& topLeft, const QString& text, ColorRole role);
    static QSize chipSize(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    ColorRole m_role;
};

} // namespace brightwick
