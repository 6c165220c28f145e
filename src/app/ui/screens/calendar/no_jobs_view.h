#pragma once
// The calendar's empty day: a calendar-with-check icon at 40 % and "No jobs scheduled", centred, in
// `textMuted`.

#include <QWidget>

namespace brightwick {

class NoJobsView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoJobsView)

public:
    explicit NoJobsView(QWidget* parent = nullptr);
    static QString text();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace brightwick
