/*
 * Lays the four cards out again when a resize crosses the width at which statGridColumns gives
 * another column count.
 */
#include "ui/screens/dashboard/stat_grid.h"

#include <QGridLayout>
#include <QResizeEvent>

#include "ui/screens/dashboard/stat_card.h"
#include "ui/widgets/metrics.h"
#include "views/dashboard_views.h"

namespace brightwick {

StatGrid::StatGrid(const std::array<StatCard*, 4>& cards, QWidget* parent)
    : QWidget(parent), m_cards(cards), m_layout(new QGridLayout(this))
{
    setObjectName(QStringLiteral("dashboardStatGrid"));
    metrics::setLayoutMetrics(m_layout, metrics::Insets::all(metrics::none), metrics::m);
    arrange(2);
}

void StatGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(statGridColumns(event->size().width()));
}

void StatGrid::arrange(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (StatCard* card : m_cards)
        m_layout->removeWidget(card);
    // Card 2 goes to row 1, column 0 in two columns, and to row 0, column 2 in four.
    for (int i = 0; i < static_cast<int>(m_cards.size()); ++i)
        m_layout->addWidget(m_cards[static_cast<std::size_t>(i)], i / columns, i % columns);
    // Covers all four columns, so the two left empty by a narrowing give up their stretch.
    for (int column = 0; column < 4; ++column)
        m_layout->setColumnStretch(column, column < columns ? 1 : 0);
}

} // namespace brightwick
