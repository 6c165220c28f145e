/*
 * Draws a status text as a pill tinted in its colour role, as a widget of its own or straight into
 * a list row through the static paint(). The widget's paintEvent() goes through the same paint(),
 * and chipSize() serves both measuring and drawing, so the two uses look alike.
 */
#include "ui/widgets/status_chip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "core/theme/kit_colors.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

constexpr metrics::Length kChipPadV{3};

// Used for measuring and for drawing alike; with different fonts the text would not fit its pill.
QFont chipFont()
{
    QFont font = styleFont(TextStyle::bodySmall);
    font.setWeight(QFont::DemiBold);
    return font;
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
    // A new text changes the size hint, so the layout is told as well as the painter.
    updateGeometry();
    update();
}

QSize StatusChip::chipSize(const QString& text)
{
    const QFontMetrics metrics(chipFont());
    // A text 40 wide and 16 high gets 3 pixels above and below at normal scale, so the chip is 22
    // high.
    return {metrics.horizontalAdvance(text) + 2 * metrics::s.px(), metrics.height() + 2 * kChipPadV.px()};
}

QSize StatusChip::sizeHint() const
{
    return chipSize(m_text);
}

QSize StatusChip::paint(QPainter& painter, const QPoint& topLeft, const QString& text, ColorRole role)
{
    // The role at 15 % and the label in the role's colour, or mixed towards `text` where that would be
    // unreadable (core/theme/kit_colors.h).
    const QSize size = chipSize(text);
    const QRectF rect(topLeft, size);
    const TintColors colors = statusChipColors(currentTallowColors(), role);
    paintPanel(painter, rect, {roleColor(role, 0.15), Qt::transparent, metrics::pillRadius});
    // The painter may be a delegate's, so its font and pen are put back.
    painter.save();
    painter.setFont(chipFont());
    painter.setPen(kitColor(colors.label));
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
    return size;
}

void StatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSize size = chipSize(m_text);
    // Centred vertically when the widget is taller than the chip.
    paint(painter, QPoint(0, (height() - size.height()) / 2), m_text, m_role);
}

void StatusChip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ThemeChange) {
        updateGeometry();
        update();
    }
}

} // namespace brightwick
