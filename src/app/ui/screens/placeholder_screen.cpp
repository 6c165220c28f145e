/*
 * Builds a page that holds only a destination's title, kept at the top by the stretch below it and
 * given to both page and heading as the accessible name for screen readers.
 */
#include "ui/screens/placeholder_screen.h"

#include <QVBoxLayout>

#include "ui/widgets/metrics.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

PlaceholderScreen::PlaceholderScreen(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    metrics::setLayoutMetrics(layout, metrics::Insets::all(metrics::xxl));
    auto* heading = new ThemedLabel(title, TextStyle::titleLarge);
    heading->setObjectName(QStringLiteral("screenTitle"));
    heading->setAccessibleName(title);
    layout->addWidget(heading);
    layout->addStretch(1);
}

} // namespace brightwick
