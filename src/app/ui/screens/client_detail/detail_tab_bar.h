#pragma once
// The tabs of a client's page: the selected label and its underline in `accent`, the others in
// `textMuted`, the focus ring round the selected tab after keyboard use.

#include <QTabBar>

namespace brightwick {

class DetailTabBar final : public QTabBar {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailTabBar)

public:
    explicit DetailTabBar(QWidget* parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace brightwick
