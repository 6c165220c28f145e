#pragma once
// The status banner at the top of a cleaner's page: a 10 % wash of the status colour outlined at 30 %, a
// round avatar at 20 % with the initials, the name large and bold, and under it the status icon and label
// in the status colour.

#include <QWidget>

#include "models/enums.h"

namespace brightwick {

class CleanerStatusBanner final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CleanerStatusBanner)

public:
    explicit CleanerStatusBanner(QWidget* parent = nullptr);

    void setCleaner(const QString& initials, const QString& name, CleanerStatus status);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initials;
    QString m_name;
    CleanerStatus m_status = CleanerStatus::active;
};

} // namespace brightwick
