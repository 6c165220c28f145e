/*
 * Draws and measures checkable chips and the joined segments of a segmented control. Both kinds of
 * button take font, colours and sizes from the theme when they paint or are measured, so a theme
 * change needs only a new layout pass. The control keeps its buttons, their values and the ids in
 * an exclusive button group in step by index. A click and a programmatic change both pass through
 * the group's toggle signal, which is where currentChanged() comes from.
 */
#include "ui/widgets/choice_controls.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

// Space between a segment's icon and its text; a chip also uses it as padding above and below its
// text.
constexpr metrics::Length kSegmentGap{6};

// Used for both measuring and painting, so the size hints match the text that is drawn.
QFont controlFont()
{
    return styleFont(TextStyle::labelLarge);
}

QColor controlForeground(const QAbstractButton* button, bool selected)
{
    // Disabled wins over selected: a checked but disabled button has muted text, though its fill
    // still shows the selection.
    if (!button->isEnabled())
        return roleColor(ColorRole::textMuted);
    return roleColor(selected ? ColorRole::accent : ColorRole::text);
}

// One segment of a segmented control; the control draws the joined outline through each segment's
// position (first, middle, last).
class SegmentButton final : public QAbstractButton {
public:
    enum class Position { only, first, middle, last };

    SegmentButton(const QString& text, const QString& iconName) : m_iconName(iconName)
    {
        setText(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setPosition(Position position)
    {
        m_position = position;
        // A repaint is enough, because the position changes the outline and not the size hint.
        update();
    }

    QSize sizeHint() const override
    {
        // The local variable does not hide the namespace of the same name: before "::" C++ ignores
        // variables, so metrics::l still resolves.
        const QFontMetrics metrics(controlFont());
        int width = metrics.horizontalAdvance(text()) + 2 * metrics::l.px();
        if (!m_iconName.isEmpty())
            width += metrics::iconSmall.px() + kSegmentGap.px();
        // The padded text height can exceed the standard segment height with a large font, and
        // then it wins so that the text is not cut.
        return {width, std::max(metrics.height() + 2 * metrics::s.px(), metrics::segmentHeight.px())};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset centres the 1 px pen on whole pixels. In a 100 by 32 widget the box
        // runs from 0.5 to 99.5 across, so the outline fills pixel columns 0 and 99 crisply, and
        // the radius is 15.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = box.height() / 2.0;
        QPainterPath path;
        // Rounded at the outer ends only.
        const bool roundLeft = m_position == Position::only || m_position == Position::first;
        const bool roundRight = m_position == Position::only || m_position == Position::last;
        QRectF inner = box;
        // The rectangles added below overlap the pill. With the default odd-even rule the overlap
        // would become a hole; winding makes it a union.
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(box, radius, radius);
        // A rectangle over one half squares that half's corners. The first segment gets one on the
        // right, the last one on the left, and a middle segment gets both and becomes a plain
        // rectangle.
        if (!roundLeft)
            path.addRect(inner.adjusted(0, 0, -inner.width() / 2, 0));
        if (!roundRight)
            path.addRect(inner.adjusted(inner.width() / 2, 0, 0, 0));
        // Merges the shapes into one outline; otherwise the pen would also draw the edges inside
        // the segment.
        path = path.simplified();
        const bool selected = isChecked();
        painter.setBrush(selected ? roleColor(ColorRole::accent, 0.15) : Qt::transparent);
        painter.setPen(QPen(roleColor(ColorRole::border), 1));
        painter.drawPath(path);
        const QColor fg = controlForeground(this, selected);
        painter.setFont(controlFont());
        const QFontMetrics metrics(painter.font());
        const int iconSize = m_iconName.isEmpty() ? 0 : metrics::iconSmall.px();
        const int gap = m_iconName.isEmpty() ? 0 : kSegmentGap.px();
        const int contentWidth = iconSize + gap + metrics.horizontalAdvance(text());
        // Icon, gap and text are centred as one block. In 120 px, an 18 px icon, a 6 px gap and 60
        // px of text take 84, so the icon starts at 18 and the text at 42.
        int x = (width() - contentWidth) / 2;
        if (iconSize > 0) {
            painter.setFont(icons::font(iconSize));
            painter.setPen(fg);
            painter.drawText(QRect(x, (height() - iconSize) / 2, iconSize, iconSize), Qt::AlignCenter,
                             icons::glyph(m_iconName));
            x += iconSize + gap;
            // The glyph was drawn in the icon font, so the text font has to be restored before the
            // label.
            painter.setFont(controlFont());
        }
        painter.setPen(fg);
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (showsFocusRing(this))
            paintFocusRing(painter, box.adjusted(1, 1, -1, -1), metrics::pillRadius);
    }

    void changeEvent(QEvent* event) override
    {
        QAbstractButton::changeEvent(event);
        // Layouts cache size hints, and these depend on the theme's font and scale. ChoiceChip
        // does the same.
        if (event->type() == QEvent::ThemeChange)
            updateGeometry();
    }

private:
    QString m_iconName;
    Position m_position = Position::only;
};

} // namespace

ChoiceChip::ChoiceChip(const QString& text, const QVariant& value, QWidget* parent)
    : QAbstractButton(parent), m_value(value)
{
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("choiceChip"));
    setAccessibleName(text);
    // Fixed both ways, so a layout does not stretch a chip beyond its text and padding.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ChoiceChip::sizeHint() const
{
    const QFontMetrics metrics(controlFont());
    return {metrics.horizontalAdvance(text()) + 2 * metrics::m.px(),
            std::max(metrics.height() + 2 * kSegmentGap.px(), metrics::chipHeight.px())};
}

void ChoiceChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool selected = isChecked();
    // Selection tints the fill and recolours the outline, whereas a segment keeps its border
    // colour.
    paintPanel(painter, rect(),
               {selected ? roleColor(ColorRole::accent, 0.15) : QColor(Qt::transparent),
                roleColor(selected ? ColorRole::accent : ColorRole::border), metrics::cardRadius});
    if (showsFocusRing(this))
        paintFocusRing(painter, rect(), metrics::cardRadius);
    painter.setFont(controlFont());
    painter.setPen(controlForeground(this, selected));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void ChoiceChip::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        updateGeometry();
}

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("segmentedControl"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_group.setExclusive(true);
    // Moving from segment 0 to 2 toggles both, 0 off and 2 on. Only the one switched on is
    // reported, so listeners get a single currentChanged(2).
    connect(&m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Q_EMIT currentChanged(id);
    });
}

int SegmentedControl::addSegment(const QString& text, const QVariant& value, const QString& iconName)
{
    // Taken before the append, so it is the new segment's place in both lists and its id in the
    // group. The three must stay aligned for currentValue() to find the right value.
    const int index = count();
    auto* button = new SegmentButton(text, iconName);
    // The name is built from the control's name at this moment; renaming the control later does
    // not rename segments already added.
    button->setObjectName(objectName() + QStringLiteral("_segment") + QString::number(index));
    m_segments.append(button);
    m_values.append(value);
    m_group.addButton(button, index);
    m_layout->addWidget(button);
    // Every segment is placed again because the newcomer changes its neighbours: the sole segment
    // becomes the first, and a former last one becomes a middle one.
    for (int i = 0; i < count(); ++i) {
        auto* segment = static_cast<SegmentButton*>(m_segments[i]);
        if (count() == 1)
            segment->setPosition(SegmentButton::Position::only);
        else if (i == 0)
            segment->setPosition(SegmentButton::Position::first);
        else if (i == count() - 1)
            segment->setPosition(SegmentButton::Position::last);
        else
            segment->setPosition(SegmentButton::Position::middle);
    }
    // The first segment starts out selected, so the control has a value from then on. Blocking the
    // group keeps this initial choice from being announced as a change.
    if (index == 0) {
        const QSignalBlocker blocker(&m_group);
        button->setChecked(true);
    }
    return index;
}

QVariant SegmentedControl::currentValue() const
{
    // An index outside the list yields an invalid QVariant.
    return m_values.value(currentIndex());
}

void SegmentedControl::setCurrentIndex(int index)
{
    // An index without a segment is ignored. Checking a segment that is already checked toggles
    // nothing, so currentChanged() is emitted only for a real change.
    if (QAbstractButton* button = segment(index))
        button->setChecked(true);
}

bool SegmentedControl::setCurrentValue(const QVariant& value)
{
    // If several segments hold equal values, the first one is chosen. An unknown value leaves the
    // selection as it was.
    const auto index = m_values.indexOf(value);
    if (index < 0)
        return false;
    setCurrentIndex(static_cast<int>(index));
    return true;
}

} // namespace brightwick
