#pragma once
// The dashboard's four figure cards in a grid: four columns when it is wider than 600 logical pixels,
// else two.

#include <QWidget>

#include <array>

class QGridLayout;

namespace brightwick {

class StatCard;

class StatGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatGrid)

public:
    explicit StatGrid(const std::array<StatCard*, 4>& cards, QWidget* parent = nullptr);

    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);

    std::array<StatCard*, 4> m_cards;
    QGridLayout* m_layout;
    int m_columns = 0;
};

} // namespace brightwick
