#pragma once
// One entry of the service catalog on the booking form: a radio mark, the name, two lines of description,
// and the whole-dollar price above the hours. Checked while it is the chosen service; a click, Space or
// Enter chooses it.

#include "models/models.h"
#include "ui/widgets/painted_button.h"

namespace brightwick {

class ServiceCard final : public PaintedButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceCard)

public:
    explicit ServiceCard(const CatalogService& entry, QWidget* parent = nullptr);

    const CatalogService& entry() const { return m_entry; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CatalogService m_entry;
};

} // namespace brightwick
