#pragma once
// Every size, margin and spacing of the UI kit and the screens, by name, in logical pixels. All of them
// follow the UI scale: `px()` is the length times the scale on screen, and layouts given their margins
// and spacing through setLayoutMetrics() take the new scale whenever it changes.
//
//     metrics::setLayoutMetrics(layout, metrics::Insets::all(metrics::l), metrics::m);
//     m_icon->setFixedSize(metrics::icon.size());
//     painter.drawRoundedRect(rect, metrics::cardRadius.px(), metrics::cardRadius.px());

#include <QMargins>
#include <QSize>

#include <optional>

class QBoxLayout;
class QLayout;

namespace brightwick::metrics {

// A length in logical pixels.
struct Length {
    double logical = 0;

    // The length times the UI scale, rounded; at least 1 pixel unless the length is 0.
    int px() const;
    // A square of this side, scaled.
    QSize size() const { return {px(), px()}; }
};

// The spacing scale.
inline constexpr Length none{0};
inline constexpr Length xxs{2};
inline constexpr Length xs{4};
inline constexpr Length s{8};
inline constexpr Length sm{10};
inline constexpr Length m{12};
inline constexpr Length l{16};
inline constexpr Length xl{20};
inline constexpr Length xxl{24};

// Icons.
inline constexpr Length iconSmall{18};  // in segments and small buttons
inline constexpr Length iconMedium{20}; // section headings, info rows, inline button icons
inline constexpr Length iconButton{22}; // icons of painted and tool buttons on cards and rows
inline constexpr Length icon{24};       // title bar and navigation icons
inline constexpr Length iconLarge{32};  // status icons, the rail's logo, photo slots
inline constexpr Length iconHuge{64};   // empty states

// Controls and targets.
inline constexpr Length buttonTarget{40};     // a painted button's square hit area on a card
inline constexpr Length segmentHeight{36};    // segmented control, least height
inline constexpr Length chipHeight{32};       // choice chip, least height
inline constexpr Length messageBarHeight{48}; // least height
inline constexpr Length fabSize{56};          // floating add button
inline constexpr Length focusRingWidth{2};
inline constexpr Length outlineWidth{1};

// Corner radii.
inline constexpr Length tooltipRadius{4};
inline constexpr Length controlRadius{6}; // buttons, fields, message bars
inline constexpr Length cardRadius{8};    // cards, chips, note blocks, photo slots
inline constexpr Length bannerRadius{12}; // status banners
inline constexpr Length fabRadius{16};
inline constexpr Length pillRadius{10000}; // half the height: fully rounded ends (panels clamp the radius)

// Screen measures.
inline constexpr Length labelColumn{120};     // the label column of detail rows
inline constexpr Length photoSlotHeight{120}; // the photo slots of the job detail page
inline constexpr Length avatar{36};           // a cleaner's avatar in a row
inline constexpr Length dialogContent{400};   // the content column of the scheduling dialog
inline constexpr Length messageBarMaxWidth{640};
inline constexpr Length railIndicatorWidth{56};
inline constexpr Length railIndicatorHeight{32};
inline constexpr Length timeEditWidth{180};
inline constexpr Length confirmTextWidth{320};
inline constexpr Length previewDialogWidth{900}; // the spreadsheet import preview, least size
inline constexpr Length previewDialogHeight{600};
inline constexpr Length searchPaletteWidth{640};  // the search palette, at most
inline constexpr Length searchPaletteHeight{520}; // the search palette with results, at most
inline constexpr Length searchPaletteTop{72};     // from the window's top to the palette

// Margins of a layout or a rectangle.
struct Insets {
    Length left;
    Length top;
    Length right;
    Length bottom;

    static constexpr Insets all(Length length) { return {length, length, length, length}; }
    static constexpr Insets symmetric(Length horizontal, Length vertical)
    {
        return {horizontal, vertical, horizontal, vertical};
    }
    QMargins px() const { return {left.px(), top.px(), right.px(), bottom.px()}; }
};

// Named margins shared by screens.
inline constexpr Insets titleBar{l, m, s, s};   // a screen's title row
inline constexpr Insets pageBody{l, l, l, xxl}; // a scrolling page column
inline constexpr Insets cardPadding = Insets::all(l);
inline constexpr Insets dialogPadding{xxl, xl, xxl, l};
inline constexpr Insets pickerPadding{l, l, l, m};
inline constexpr Insets cardOuter{l, xs, l, xs}; // around a card in a list row
inline constexpr Insets cardInner{l, m, l, m};   // inside a card in a list row

// Gives `layout` its margins (and spacing, when given) scaled now, and again whenever the UI scale
// changes. Replaces setContentsMargins / setSpacing with numbers.
void setLayoutMetrics(QLayout* layout, Insets margins, std::optional<Length> spacing = std::nullopt);
// Spacing only, following the scale.
void setLayoutSpacing(QLayout* layout, Length spacing);
// A fixed space in a box layout that follows the scale (addSpacing with a named length).
void addSpacing(QBoxLayout* layout, Length length);

} // namespace brightwick::metrics
