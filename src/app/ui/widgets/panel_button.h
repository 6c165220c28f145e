#pragma once
// A button drawn as a tinted panel: a role at 8 % with an outline of it at 30 %, and an icon and a label
// in the role, centred (the job detail page's "Assign Cleaner"). Hover deepens the tint; the focus ring
// shows after keyboard use.
//
//     auto* assign = new PanelButton(QStringLiteral("person_add"), QStringLiteral("Assign Cleaner"));
//     connect(assign, &PanelButton::clicked, this, &JobDetailScreen::showAssignMenu);

#include <QPushButton>

#include "models/color_role.h"

namespace brightwick {

class PanelButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanelButton)

public:
    PanelButton(const QString& iconName, const QString& text, ColorRole role = ColorRole::accent,
                QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_iconName;
    ColorRole m_role;
};

} // namespace brightwick
