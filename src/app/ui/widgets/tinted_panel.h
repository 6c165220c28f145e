#pragma once
// A rounded panel painted in a role's wash with an outline, whose children lay out inside it: the job page's
// status banner and note blocks, the booking form's messages and summary. The colours are read from the
// theme each time it paints, so a theme change needs nothing else.
//
//     auto* banner = new TintedPanel(PanelTint::wash(ColorRole::success, 0.10, 0.30, metrics::bannerRadius));
//     auto* row = new QHBoxLayout(banner);
//     auto* box = new TintedPanel; // `surface` outlined in `border`, the card's radius

#include <QWidget>

#include "models/color_role.h"
#include "ui/widgets/metrics.h"

namespace brightwick {

struct PanelTint {
    ColorRole fill = ColorRole::surface;
    double fillOpacity = 1.0;
    ColorRole outline = ColorRole::border;
    double outlineOpacity = 1.0;
    metrics::Length radius = metrics::cardRadius;

    // One role for the fill and the outline, at two strengths.
    static PanelTint wash(ColorRole role, double fillOpacity, double outlineOpacity,
                          metrics::Length radius = metrics::cardRadius)
    {
        return {role, fillOpacity, role, outlineOpacity, radius};
    }
};

class TintedPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TintedPanel)

public:
    explicit TintedPanel(PanelTint tint = {}, QWidget* parent = nullptr);

    const PanelTint& tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PanelTint m_tint;
};

} // namespace brightwick
