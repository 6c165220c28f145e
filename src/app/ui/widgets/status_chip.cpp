#include "ui/widgets/status_chip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

QFont chipFont()
{
    return scaledFont(12, QFont::DemiBold);
}

} // namespace

StatusChip::StatusChip(const QString& text, ColorRole role, QWidget* parent)
    : QWidget(parent), m_text(text), m_role(role)
{
    setObjectName(QStringLiteral("statusChip"));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusChip::setStatus(const QString& text, ColorRole role)
{
    m_text = text;
    m_role = role;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize StatusChip::chipSize(const QString& text)
{
    const QFontMetrics metrics(chipFont());
    return {metrics.horizontalAdvance(text) + 2 * scaledPixels(8), metrics.height() + 2 * scaledPixels(3)};
}

QSize StatusChip::sizeHint() const
{
    return chipSize(m_text);
}

QSize StatusChip::paint(QPainter& painter, const QPoint& topLeft, const QString& text, ColorRole role)
{
    const QSize size = chipSize(text);
    const QRectF rect(topLeft, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(roleColor(role, 0.15));
    const qreal radius = rect.height() / 2.0;
    painter.drawRoundedRect(rect, radius, radius);
    painter.setFont(chipFont());
    painter.setPen(roleColor(role));
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
    return size;
}

void StatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSize size = chipSize(m_text);
    paint(painter, QPoint(0, (height() - size.height()) / 2), m_text, m_role);
}

void StatusChip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::PaletteChange) {
        updateGeometry();
        update();
    }
}

} // namespace brightwick
