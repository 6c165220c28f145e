/*
 * Draws a row with a spinner and a text that is visible while at least one of the given lists is
 * loading. The lists' loadingChanged signals trigger a fresh poll, and a change in the combined
 * answer sets the visibility and is passed on as this widget's own signal. The list pointers are
 * not owned and are dereferenced at each poll, so the lists have to outlive its use.
 */
#include "ui/widgets/loading_state.h"

#include <QHBoxLayout>

#include <algorithm>

#include "providers/list_notifiers.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/settings_rows.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

LoadingState::LoadingState(std::vector<const ListNotifier*> lists, const QString& text, const QString& name,
                           QWidget* parent)
    : QWidget(parent), m_lists(std::move(lists))
{
    setObjectName(name + QStringLiteral("LoadingState"));
    setAccessibleName(text);
    auto* row = new QHBoxLayout(this);
    metrics::setLayoutMetrics(row, metrics::Insets::symmetric(metrics::m, metrics::s), metrics::s);
    row->addStretch(1);
    row->addWidget(new SettingsSpinner(ColorRole::accent, metrics::iconMedium));
    auto* label = new ThemedLabel(text, TextStyle::bodyLarge, ColorRole::textMuted);
    label->setObjectName(name + QStringLiteral("LoadingText"));
    row->addWidget(label);
    row->addStretch(1);
    for (const ListNotifier* list : m_lists)
        connect(list, &ListNotifier::loadingChanged, this, &LoadingState::follow);
    m_loading = isLoading();
    setVisible(m_loading);
}

bool LoadingState::isLoading() const
{
    return std::any_of(m_lists.begin(), m_lists.end(), [](const ListNotifier* list) { return list->isLoading(); });
}

void LoadingState::follow()
{
    const bool loading = isLoading();
    // With two lists loading, the first to finish leaves the answer true and nothing happens; the
    // second turns it false, which hides the row and emits once.
    if (loading == m_loading)
        return;
    m_loading = loading;
    setVisible(loading);
    Q_EMIT loadingChanged(loading);
}

} // namespace brightwick
