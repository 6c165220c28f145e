#pragma once
// The application style: Qt's Fusion style with the kit's look painted from the theme on screen. It
// draws filled, outlined, text and danger buttons (the `tallowButton` property), input fields and combo
// boxes with their rounded outline and drop-down arrow, spin boxes, menus, tooltips, dialogs, dividers,
// scroll bars and the keyboard focus ring, taking every colour from the nine roles through
// core/theme/kit_colors.h.
//
// It replaces an application style sheet: a theme change only installs new colours and a palette, and
// widgets repaint; nothing is re-polished, so each frame of the theme animation is one palette change.
//
// Focus rings show only after the keyboard moved the focus: Qt marks a window when Tab moves its focus
// (Qt::WA_KeyboardFocusChange), and this style clears the mark when a mouse button goes down in it.

#include <QProxyStyle>

namespace brightwick {

class TallowStyle final : public QProxyStyle {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TallowStyle)

public:
    TallowStyle();

    void polish(QWidget* widget) override;
    void polish(QApplication* application) override;
    void unpolish(QApplication* application) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace brightwick
