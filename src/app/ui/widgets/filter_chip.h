#pragma once
// The chip a list shows while it is narrowed to what a dashboard figure counted ("Today's jobs", "Overdue"):
// its text and a remove cross after it. Pressing it (a click, Space or Enter) asks the list to show
// everything again. List screens show it through ListScreenFrame::showFilterChip.

#include <QToolButton>

namespace brightwick {

class ListFilterChip final : public QToolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListFilterChip)

public:
    explicit ListFilterChip(QWidget* parent = nullptr);
    void setLabel(const QString& label);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshIcon();
};

} // namespace brightwick
