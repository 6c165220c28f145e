/*
 * Shows the text of devLogText() in a read-only box of fixed size. The text is fetched once, at
 * construction, so an open dialog does not follow later changes. The text colour is set apart from
 * the rest by refreshColors(), at the end of construction and again from changeEvent() when the
 * theme changes.
 */
#include "ui/dialogs/dev_log_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/metrics.h"
#include "ui/widgets/theme_text.h"
#include "views/dashboard_views.h"

namespace brightwick {

namespace {

constexpr metrics::Length kDevLogWidth{500};
constexpr metrics::Length kDevLogHeight{400};

} // namespace

DevLogDialog::DevLogDialog(QWidget* parent) : QDialog(parent), m_text(new QPlainTextEdit(devLogText()))
{
    setObjectName(QStringLiteral("devLogDialog"));
    setWindowTitle(QStringLiteral("Dev Log"));
    setAccessibleName(QStringLiteral("Dev Log"));
    auto* layout = new QVBoxLayout(this);
    metrics::setLayoutMetrics(layout, metrics::dialogPadding, metrics::m);
    auto* heading = new ThemedLabel(QStringLiteral("Dev Log"), TextStyle::titleLarge, ColorRole::text);
    heading->setObjectName(QStringLiteral("devLogTitle"));
    layout->addWidget(heading);

    m_text->setObjectName(QStringLiteral("devLogText"));
    m_text->setAccessibleName(QStringLiteral("Log"));
    m_text->setReadOnly(true);
    // Tab moves on to Close instead of being handled by the text box.
    m_text->setTabChangesFocus(true);
    QFont mono = scaledFont(textStyleSize(TextStyle::bodySmall));
    // Qt tries the families in this order; the style hint guides the choice of a substitute if
    // neither is installed.
    mono.setFamilies({QStringLiteral("JetBrains Mono"), QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    m_text->setFont(mono);
    m_text->setFixedSize(kDevLogWidth.px(), kDevLogHeight.px());
    layout->addWidget(m_text);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("devLogClose"));
    close->setDefault(true);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    refreshColors();
    close->setFocus();
}

void DevLogDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        refreshColors();
}

// Changes only the text role of the box's own palette and leaves its other colours alone. The
// palette stores a plain colour, not the role, so it must be looked up again after a theme change.
void DevLogDialog::refreshColors()
{
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Text, roleColor(ColorRole::textMuted));
    m_text->setPalette(palette);
}

} // namespace brightwick
