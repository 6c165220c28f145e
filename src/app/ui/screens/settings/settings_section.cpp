/*
 * Gives a section its one column of cards, without outer margins, and builds the cards whose rows
 * are parted by dividers.
 */
#include "ui/screens/settings/settings_section.h"

#include <QVBoxLayout>

#include "ui/widgets/card.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/settings_rows.h"

namespace brightwick {

SettingsSection::SettingsSection(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    metrics::setLayoutMetrics(m_column, metrics::Insets::all(metrics::none), metrics::s);
}

Card* makeRowsCard(const QString& objectName, std::initializer_list<QWidget*> rows)
{
    auto* card = new Card(nullptr, metrics::none);
    card->setObjectName(objectName);
    card->contentLayout()->setSpacing(0);
    bool first = true;
    for (QWidget* row : rows) {
        // The divider goes in front of a row that has one before it, so three rows get two
        // dividers and an empty list none.
        if (!first)
            card->addWidget(new SettingsDivider);
        first = false;
        card->addWidget(row);
    }
    return card;
}

} // namespace brightwick
