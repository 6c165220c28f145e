/*
 * Draws and measures Qt's standard widgets in the current theme's colours, with Fusion as the base
 * style for whatever is not handled here. Polishing prepares widgets for this: dialogs get a
 * styled background, and buttons and fields get hover tracking. The size functions add padding
 * around the contents and the rectangle functions take the same padding off again, so the two
 * sides have to change together. Painting combines the state flags of the style option with
 * dynamic widget properties to pick colours. The painting code fetches the theme colours on each
 * call and caches none, so a repaint is enough to show another theme. An application-wide event
 * filter ends the keyboard focus ring on a mouse press.
 */
#include "ui/widgets/tallow_style.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStyledItemDelegate>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"

namespace brightwick {

namespace {

// Inner padding of buttons and fields, the border included.
constexpr metrics::Length kButtonPadH{16};
constexpr metrics::Length kTextButtonPadH{8};
constexpr metrics::Length kButtonPadV{7};
constexpr metrics::Length kFieldPadH{12};
constexpr metrics::Length kFieldPadV{8};
// Width of the strip at the right end of a combo box that holds the chevron; the next constant is
// its spin box counterpart. sizeFromContents adds the strip and subControlRect cuts it off the
// edit field, so a different value on either side would clip the text or leave a gap.
constexpr metrics::Length kArrowWidth{32};
constexpr metrics::Length kSpinArrowWidth{24};
constexpr metrics::Length kScrollBarExtent{10};
constexpr metrics::Length kScrollBarSliderMin{24};
constexpr metrics::Length kScrollBarRadius{4};
constexpr metrics::Length kTipFrame{4};
constexpr metrics::Length kChevron{10};

// Chosen per widget through the dynamic property kButtonKindProperty. The kind decides the colour
// set, the horizontal padding and whether the fill shrinks to make room for the focus ring.
enum class ButtonKind { filled, outlined, text, danger };

// Reads the kind from the widget's property. A null widget, an unset property and an unknown
// string all end up as filled, so a misspelt kind shows as a filled button and raises no error.
ButtonKind buttonKind(const QWidget* widget)
{
    if (widget == nullptr)
        return ButtonKind::filled;
    const QString kind = widget->property(kButtonKindProperty).toString();
    if (kind == QLatin1String("outlined"))
        return ButtonKind::outlined;
    if (kind == QLatin1String("text"))
        return ButtonKind::text;
    if (kind == QLatin1String("danger"))
        return ButtonKind::danger;
    return ButtonKind::filled;
}

// Reduces the option's flags to one state, the first match winning: a disabled button under the
// pointer is disabled, and one that is both held down and hovered is pressed. A checked button
// (State_On) looks the same as one held down.
ControlState controlState(const QStyleOption* option)
{
    if (!(option->state & QStyle::State_Enabled))
        return ControlState::disabled;
    if (option->state & (QStyle::State_Sunken | QStyle::State_On))
        return ControlState::pressed;
    if (option->state & QStyle::State_MouseOver)
        return ControlState::hovered;
    return ControlState::normal;
}

// Filled leaves the switch with a break and is handled by the last return, which also gives the
// function a result for a value outside the enum.
ButtonColors buttonColors(ButtonKind kind, ControlState state)
{
    const TallowThemeExtension colors = currentTallowColors();
    switch (kind) {
    case ButtonKind::outlined:
        return outlinedButtonColors(colors, state);
    case ButtonKind::text:
        return textButtonColors(colors, state);
    case ButtonKind::danger:
        return dangerButtonColors(colors, state);
    case ButtonKind::filled:
        break;
    }
    return filledButtonColors(colors, state);
}

// Qt sets State_KeyboardFocusChange from the window's WA_KeyboardFocusChange attribute, which
// eventFilter() clears on a mouse press. A button clicked with the mouse therefore has focus but
// shows no ring. paintField() does not use this test: a field shows its focus outline however the
// focus came.
bool keyboardFocus(const QStyleOption* option)
{
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange);
}

// The rounded field of line edits, combo boxes and spin boxes: `surface`, a `border` outline, two
// pixels of the focus colour while focused, `danger` while the widget's `error` property is true.
void paintField(QPainter* painter, const QRect& rect, const QStyleOption* option, const QWidget* widget)
{
    const TallowThemeExtension colors = currentTallowColors();
    const bool focused = (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_Enabled);
    const bool error = widget != nullptr && widget->property("error").toBool();
    QColor outline = kitColor(colors.border);
    metrics::Length width = metrics::outlineWidth;
    if (focused) {
        outline = kitColor(focusRing(colors));
        width = metrics::focusRingWidth;
    }
    // Comes after the focus case and replaces the colour but not the width, so a focused field
    // with an error has a `danger` outline as thick as the focus one.
    if (error)
        outline = kitColor(colors.danger);
    paintPanel(*painter, rect, {kitColor(colors.surface), outline, metrics::controlRadius, width});
}

// Draws an open V, or its mirror image when `up` is true, in the middle of `area`. The height is
// half the width: with a width of 10 and the centre at (16, 16), the down chevron runs from (11,
// 13.5) through (16, 18.5) to (21, 13.5).
void paintChevron(QPainter* painter, const QRect& area, bool up, const QColor& color)
{
    const qreal w = kChevron.px();
    const qreal h = w / 2;
    // Converted to QRectF first because QRect::center() rounds to whole pixels: for a 32 pixel
    // wide area starting at 0 it gives 15 where the true middle is 16.
    const QPointF c = QRectF(area).center();
    QPainterPath path;
    if (up) {
        path.moveTo(c.x() - w / 2, c.y() + h / 2);
        path.lineTo(c.x(), c.y() - h / 2);
        path.lineTo(c.x() + w / 2, c.y() + h / 2);
    } else {
        path.moveTo(c.x() - w / 2, c.y() - h / 2);
        path.lineTo(c.x(), c.y() + h / 2);
        path.lineTo(c.x() + w / 2, c.y() - h / 2);
    }
    // The painter belongs to the caller and is used for further parts of the same control, so pen,
    // brush and antialiasing are put back afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, std::max(1.5, metrics::xxs.px() * 0.9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

// The list a combo box drops down.
bool isComboList(const QWidget* widget)
{
    // The popup's container is a private Qt class, so it can be recognised only by its class name.
    // If the name did not match, the entries would fall back to the base style's size and text
    // position without any error.
    return widget != nullptr && widget->parentWidget() != nullptr &&
           widget->parentWidget()->inherits("QComboBoxPrivateContainer");
}

QColor arrowColor(const QStyleOption* option)
{
    const TallowThemeExtension colors = currentTallowColors();
    return kitColor((option->state & QStyle::State_Enabled) ? colors.textMuted : disabledLabel(colors));
}

// The thumb of a scroll bar of `length` pixels along a groove.
QRect scrollBarSlider(const QStyleOptionSlider* bar, const QStyle* style)
{
    const QRect groove = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int grooveLength = horizontal ? groove.width() : groove.height();
    // Computed in 64 bits, since the difference of two int limits, and the product of page step
    // and groove length below, can exceed an int.
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int length = grooveLength;
    if (range > 0) {
        // The thumb takes the share of the groove that one page has of the whole content. With
        // values 0 to 300, a page step of 100 and a groove of 200, it is 100 * 200 / 400 = 50
        // pixels long. With values up to 10000 the result would be 1 pixel, so the style's minimum
        // takes over.
        length = static_cast<int>(qint64(bar->pageStep) * grooveLength / (range + bar->pageStep));
        length = std::max(length, style->pixelMetric(QStyle::PM_ScrollBarSliderMin, bar));
    }
    // Applied after the minimum, so that on a groove shorter than the minimum the thumb fills the
    // groove and does not stick out. It also keeps the free travel passed on below from going
    // negative.
    length = std::min(length, grooveLength);
    // Maps the value onto the travel left beside the thumb, not onto the whole groove. In the
    // example above, value 150 of 300 gives half of 200 - 50, which is 75. An empty range leaves
    // no travel, so the thumb starts at the groove's beginning.
    const int position = QStyle::sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                         grooveLength - length, bar->upsideDown);
    return horizontal ? QRect(groove.x() + position, groove.y(), length, groove.height())
                      : QRect(groove.x(), groove.y() + position, groove.width(), length);
}

} // namespace

// QProxyStyle takes ownership of the Fusion instance and forwards to it the calls that the
// overrides below pass on.
TallowStyle::TallowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("tallow"));
}

void TallowStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // Without this attribute a plain QDialog does not ask the style for its background, and the
    // PE_Widget branch of drawPrimitive() would not run for it.
    if (qobject_cast<QDialog*>(widget) != nullptr)
        widget->setAttribute(Qt::WA_StyledBackground);
    // Makes Qt repaint these widgets when the pointer enters or leaves, so that the hovered
    // colours appear and go away at once.
    if (qobject_cast<QPushButton*>(widget) != nullptr || qobject_cast<QComboBox*>(widget) != nullptr ||
        qobject_cast<QAbstractSpinBox*>(widget) != nullptr)
        widget->setAttribute(Qt::WA_Hover);
    // Drop-down entries are drawn by the style (with room around their text), not by Qt's own delegate.
    if (auto* combo = qobject_cast<QComboBox*>(widget);
        combo != nullptr && qobject_cast<QStyledItemDelegate*>(combo->itemDelegate()) == nullptr)
        combo->setItemDelegate(new QStyledItemDelegate(combo));
}

// The filter sits on the application so that presses on widgets in every window pass through
// eventFilter(); unpolish() takes it off again.
void TallowStyle::polish(QApplication* application)
{
    QProxyStyle::polish(application);
    application->installEventFilter(this);
}

void TallowStyle::unpolish(QApplication* application)
{
    application->removeEventFilter(this);
    QProxyStyle::unpolish(application);
}

bool TallowStyle::eventFilter(QObject* watched, QEvent* event)
{
    // A click ends keyboard use: the window's focus ring goes until Tab moves the focus again.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        // The attribute is kept per window, so the pressed widget's top-level window is looked up.
        // The cast relies on the isWidgetType() check, because the filter also sees events for
        // objects that are not widgets.
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (window->testAttribute(Qt::WA_KeyboardFocusChange)) {
            // Clearing the attribute does not repaint anything, hence the update of the widget
            // that still holds the focus; otherwise its old ring would stay until the next
            // repaint. The press itself is not consumed and reaches its target as usual.
            window->setAttribute(Qt::WA_KeyboardFocusChange, false);
            if (QWidget* focused = window->focusWidget())
                focused->update();
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

int TallowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return kScrollBarExtent.px();
    case PM_ScrollBarSliderMin:
        return kScrollBarSliderMin.px();
    case PM_ToolTipLabelFrameWidth:
        return kTipFrame.px();
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return metrics::xs.px();
    case PM_SliderLength:
    case PM_SliderThickness:
        return metrics::iconMedium.px();
    case PM_SliderControlThickness:
        return metrics::iconMedium.px();
    // QLineEdit puts this value into its option's lineWidth when it has a frame, and 0 when it has
    // none. The line edit branches of subElementRect() and drawPrimitive() tell the two apart by
    // that, so it must stay above 0.
    case PM_DefaultFrameWidth:
        if (qobject_cast<const QLineEdit*>(widget) != nullptr)
            return 1;
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int TallowStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ComboBox_Popup:
        return 0; // a drop-down list below the field, showing every entry while there is room
    // Lets the highlighted entry follow the pointer while the list is open.
    case SH_ComboBox_ListMouseTracking:
        return 1;
    case SH_ToolTipLabel_Opacity:
        return 255;
    case SH_UnderlineShortcut:
        return 0;
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QSize TallowStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                    const QWidget* widget) const
{
    switch (type) {
    case CT_PushButton: {
        // The padding must match SE_PushButtonContents below, where the same amount is taken off
        // for the label. Before scaling, a 60 by 16 label makes a filled button of 92 by 30 and a
        // text button of 76 by 30.
        const int padH = (buttonKind(widget) == ButtonKind::text ? kTextButtonPadH : kButtonPadH).px();
        return {size.width() + 2 * padH, size.height() + 2 * kButtonPadV.px()};
    }
    case CT_LineEdit:
        // Only the horizontal part is taken off again in SE_LineEditContents. The vertical part
        // stays within the contents rectangle as spare height around the line of text.
        return {size.width() + 2 * kFieldPadH.px(), size.height() + 2 * kFieldPadV.px()};
    case CT_ComboBox: {
        // The font height acts as a lower bound, so a combo box whose contents report less height
        // is still tall enough for a line of text.
        const int height = std::max(size.height(), option->fontMetrics.height()) + 2 + 2 * kFieldPadV.px();
        // The left padding and the arrow strip are exactly what SC_ComboBoxEditField removes,
        // which leaves the edit field as wide as the contents asked for.
        return {size.width() + kFieldPadH.px() + kArrowWidth.px(), height};
    }
    case CT_SpinBox:
        return {size.width() + kFieldPadH.px() + kSpinArrowWidth.px(), size.height() + 2 * kFieldPadV.px()};
    case CT_ItemViewItem:
        if (isComboList(widget)) {
            // The base style measures the entry first and the extra room goes around its result.
            // Item views other than a combo box's list keep the base size.
            const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
            return {base.width() + 2 * kFieldPadH.px(), base.height() + 2 * metrics::s.px()};
        }
        break;
    default:
        break;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect TallowStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    switch (element) {
    case SE_LineEditContents:
        // A line edit without a frame, such as the one embedded in a spin box, gets its full
        // rectangle: the surrounding control has already set the padding aside, and adding it here
        // would indent the text twice.
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth > 0)
            return option->rect.adjusted(kFieldPadH.px(), 1, -kFieldPadH.px(), -1);
        return option->rect;
    case SE_PushButtonContents: {
        const int padH = (buttonKind(widget) == ButtonKind::text ? kTextButtonPadH : kButtonPadH).px();
        return option->rect.adjusted(padH, kButtonPadV.px(), -padH, -kButtonPadV.px());
    }
    case SE_PushButtonFocusRect:
        return option->rect;
    case SE_ItemViewItemText:
        // Moves only the left edge of the text; the right edge stays where the base style puts it.
        if (isComboList(widget))
            return QProxyStyle::subElementRect(element, option, widget).adjusted(kFieldPadH.px() - 4, 0, 0, 0);
        break;
    default:
        break;
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QRect TallowStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                  const QWidget* widget) const
{
    const QRect r = option->rect;
    switch (control) {
    case CC_ComboBox: {
        const int arrow = kArrowWidth.px();
        switch (sub) {
        case SC_ComboBoxFrame:
        case SC_ComboBoxListBoxPopup:
            return r;
        case SC_ComboBoxArrow:
            // QRect::right() is the last pixel inside the rectangle, hence the + 1. For a field of
            // 120 pixels starting at 0 and an arrow of 32, the strip starts at 119 - 32 + 1 = 88
            // and ends at 119.
            return QRect(r.right() - arrow + 1, r.top(), arrow, r.height());
        case SC_ComboBoxEditField:
            return r.adjusted(kFieldPadH.px(), 2, -arrow, -2);
        default:
            break;
        }
        break;
    }
    case CC_SpinBox: {
        const int arrow = kSpinArrowWidth.px();
        const int half = r.height() / 2;
        switch (sub) {
        case SC_SpinBoxFrame:
            return r;
        case SC_SpinBoxUp:
            return QRect(r.right() - arrow + 1, r.top(), arrow, half);
        case SC_SpinBoxDown:
            // The lower button takes whatever the halving leaves, so an odd height has no dead
            // row: 33 pixels split into 16 above and 17 below.
            return QRect(r.right() - arrow + 1, r.top() + half, arrow, r.height() - half);
        case SC_SpinBoxEditField:
            return r.adjusted(kFieldPadH.px(), 2, -arrow, -2);
        default:
            break;
        }
        break;
    }
    case CC_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // The groove, the thumb and the two page areas all derive from this one rectangle, so
            // mouse handling and painting agree on where the thumb is.
            const QRect slider = scrollBarSlider(bar, this);
            const bool horizontal = bar->orientation == Qt::Horizontal;
            switch (sub) {
            case SC_ScrollBarGroove:
                return r;
            case SC_ScrollBarSlider:
                return slider;
            case SC_ScrollBarSubPage:
                // The page areas fill the groove on both sides of the thumb without gap or
                // overlap. With a groove from 0 to 199 and a thumb from 75 to 124, this one covers
                // 0 to 74 and the other 125 to 199, each 75 pixels. At either end of the range one
                // of them is empty.
                return horizontal ? QRect(r.left(), r.top(), slider.left() - r.left(), r.height())
                                  : QRect(r.left(), r.top(), r.width(), slider.top() - r.top());
            case SC_ScrollBarAddPage:
                return horizontal ? QRect(slider.right() + 1, r.top(), r.right() - slider.right(), r.height())
                                  : QRect(r.left(), slider.bottom() + 1, r.width(), r.bottom() - slider.bottom());
            default:
                return {}; // no arrow buttons
            }
        }
        break;
    default:
        break;
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

void TallowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    const TallowThemeExtension colors = currentTallowColors();
    switch (element) {
    case PE_Widget:
        // Reached for dialogs through the WA_StyledBackground attribute set in polish(); other
        // widgets keep the base style's handling.
        if (qobject_cast<const QDialog*>(widget) != nullptr) {
            // Dialogs are windows of their own: square, `surface`, a one-pixel `border`.
            painter->fillRect(option->rect, kitColor(colors.surface));
            painter->setPen(kitColor(colors.border));
            painter->setBrush(Qt::NoBrush);
            // A one-pixel outline drawn by drawRect() covers one pixel more than the rectangle's
            // width and height, so the rectangle is reduced to keep the right and bottom edges
            // from being clipped.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            return;
        }
        break;
    case PE_FrameFocusRect:
        // Returns even when no ring is drawn, so Fusion's own focus frame does not show up after a
        // mouse click.
        if (keyboardFocus(option))
            paintFocusRing(*painter, option->rect, metrics::controlRadius);
        return;
    case PE_PanelLineEdit:
        // Embedded line edits without a frame paint nothing here, which leaves the field drawn by
        // the surrounding spin box or combo box visible behind the text.
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth > 0)
            paintField(painter, option->rect, option, widget);
        return;
    case PE_FrameLineEdit:
        return; // drawn with the panel
    case PE_PanelMenu:
    case PE_FrameMenu:
    case PE_PanelTipLabel:
        painter->fillRect(option->rect, kitColor(colors.surface));
        painter->setPen(kitColor(colors.border));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    // An outline without a fill, unlike the menu and tool tip panels above, so what the framed
    // widget has behind it stays visible.
    case PE_Frame:
        painter->setPen(kitColor(colors.border));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    case PE_IndicatorItemViewItemCheck: {
        // The check box of a table row: an outline in `textMuted` (readable on every theme, the high
        // contrast ones included), filled with `accent` and ticked in `background` when checked.
        const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        const bool checked = (option->state & State_On) != 0;
        const QColor accent = kitColor(colors.accent);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(checked ? accent : kitColor(colors.textMuted), 1.5));
        painter->setBrush(checked ? QBrush(accent) : Qt::NoBrush);
        painter->drawRoundedRect(box, 2.5, 2.5);
        if (checked) {
            QPen tick(kitColor(colors.background), 2.0);
            tick.setCapStyle(Qt::RoundCap);
            tick.setJoinStyle(Qt::RoundJoin);
            painter->setPen(tick);
            // The tick's corners are fractions of the box, so it scales with it. In a 16 pixel
            // indicator the box runs from 1.5 to 14.5 and is 13 wide, which puts the tick's lowest
            // point at about (7, 10.9).
            const QPolygonF mark{QPointF(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52),
                                 QPointF(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72),
                                 QPointF(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30)};
            painter->drawPolyline(mark);
        }
        painter->restore();
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TallowStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    const TallowThemeExtension colors = currentTallowColors();
    switch (element) {
    case CE_PushButton:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const ButtonKind kind = buttonKind(widget);
            const ButtonColors c = buttonColors(kind, controlState(option));
            // A filled button draws its fill in while it shows the focus ring, so the ring (drawn from
            // `accent`) lies on what is behind the button, not on its own colour.
            const bool ring = keyboardFocus(option);
            const bool filledKind = kind == ButtonKind::filled || kind == ButtonKind::danger;
            const int inset = ring && filledKind ? metrics::xs.px() : 0;
            paintPanel(*painter, option->rect.adjusted(inset, inset, -inset, -inset),
                       {kitColor(c.fill), kitColor(c.outline), metrics::controlRadius});
            // The label is left to the base style, working on a copy of the option because the
            // original is const. The copy carries the padded rectangle and the theme's label
            // colour, set for both text roles so that the colour does not depend on which one is
            // used for drawing.
            QStyleOptionButton label = *button;
            label.rect = subElementRect(SE_PushButtonContents, button, widget);
            label.palette.setColor(QPalette::ButtonText, kitColor(c.label));
            label.palette.setColor(QPalette::WindowText, kitColor(c.label));
            proxy()->drawControl(CE_PushButtonLabel, &label, painter, widget);
            if (ring)
                paintFocusRing(*painter, option->rect, metrics::controlRadius);
            return;
        }
        break;
    case CE_MenuItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            // The entry under the pointer on an `accent` wash, its text staying in `text`.
            QStyleOptionMenuItem copy = *item;
            // The wash is laid over `surface` because that is what drawPrimitive() fills the menu
            // panel with.
            copy.palette.setColor(QPalette::Highlight,
                                  kitColor(over(withOpacity(colors.accent, 0.15), colors.surface)));
            copy.palette.setColor(QPalette::HighlightedText, kitColor(colors.text));
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    case CE_ShapedFrame:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            // Dividers: one pixel of `border` across the middle.
            if (frame->frameShape == QFrame::HLine) {
                painter->fillRect(QRect(option->rect.left(), option->rect.center().y(), option->rect.width(), 1),
                                  kitColor(colors.border));
                return;
            }
            if (frame->frameShape == QFrame::VLine) {
                painter->fillRect(QRect(option->rect.center().x(), option->rect.top(), 1, option->rect.height()),
                                  kitColor(colors.border));
                return;
            }
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void TallowStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const
{
    const TallowThemeExtension colors = currentTallowColors();
    switch (control) {
    case CC_ComboBox:
        // Paints the field and the chevron but no text: QComboBox draws its current text as a
        // separate control element, and an editable one has a line edit on top.
        paintField(painter, option->rect, option, widget);
        paintChevron(painter, subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget), false, arrowColor(option));
        return;
    case CC_SpinBox:
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
            paintField(painter, option->rect, option, widget);
            // A spin box set to show no buttons gets the field without chevrons.
            if (spin->buttonSymbols != QAbstractSpinBox::NoButtons) {
                paintChevron(painter, subControlRect(CC_SpinBox, option, SC_SpinBoxUp, widget), true,
                             arrowColor(option));
                paintChevron(painter, subControlRect(CC_SpinBox, option, SC_SpinBoxDown, widget), false,
                             arrowColor(option));
            }
            return;
        }
        break;
    case CC_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
            slider && slider->orientation == Qt::Horizontal) {
            // A rounded track in `border`, the part up to the handle in `accent`, a round `accent` handle.
            const QRect groove = subControlRect(CC_Slider, option, SC_SliderGroove, widget);
            const QRect handle = subControlRect(CC_Slider, option, SC_SliderHandle, widget);
            const bool enabled = option->state & State_Enabled;
            // Kept at two pixels or more, so the track stays visible at a small UI scale.
            const int track = std::max(2, metrics::xs.px());
            const QRect line(groove.left(), groove.center().y() - track / 2, groove.width(), track);
            const QColor fill = kitColor(enabled ? colors.accent : disabledLabel(colors));
            paintPanel(*painter, line, {kitColor(colors.border), Qt::transparent, metrics::pillRadius});
            // Ends at the middle of the handle, not at its edge. The handle is painted afterwards
            // and covers the rounded end, so no gap shows between the two.
            paintPanel(*painter, QRect(line.left(), line.top(), handle.center().x() - line.left(), line.height()),
                       {fill, Qt::transparent, metrics::pillRadius});
            // The shorter side gives a square around the handle's centre, which keeps the knob
            // round even when the handle rectangle is not square.
            const int diameter = std::min(handle.width(), handle.height());
            const QRect knob(handle.center().x() - diameter / 2, handle.center().y() - diameter / 2, diameter,
                             diameter);
            paintPanel(*painter, knob, {fill, kitColor(colors.surface), metrics::pillRadius});
            if (keyboardFocus(option))
                paintFocusRing(*painter, knob.adjusted(-3, -3, 3, 3), metrics::pillRadius);
            return;
        }
        break;
    case CC_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            painter->fillRect(option->rect, kitColor(over(withOpacity(colors.border, 0.2), colors.background)));
            // Hovering over any part of the bar, not just the thumb, makes the thumb more opaque,
            // and so does holding the mouse button down on it.
            const bool active = bar->state & (State_MouseOver | State_Sunken);
            const QRect slider = subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget);
            // With nothing to scroll, scrollBarSlider() returns a thumb as long as the groove. It
            // is left unpainted, so such a bar shows its trough only.
            if (bar->maximum > bar->minimum && slider.isValid())
                paintPanel(
                    *painter, slider,
                    {kitColor(withOpacity(colors.textMuted, active ? 0.6 : 0.4)), Qt::transparent, kScrollBarRadius});
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace brightwick
