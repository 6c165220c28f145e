/*
 * Stacks an icon, a title, a message and perhaps a button in one column, held in the middle by
 * equal stretches above and below. The texts can change later, but whether there is a button is
 * settled in the constructor, which also passes its click on as actionTriggered(). The icon is a
 * pixmap with its colour drawn in, so it has to be made again after a theme change.
 */
#include "ui/widgets/empty_state.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

EmptyState::EmptyState(const QString& iconName, const QString& title, const QString& message, const QString& actionText,
                       QWidget* parent)
    : QWidget(parent), m_iconName(iconName), m_icon(new QLabel),
      m_title(new ThemedLabel(title, TextStyle::titleMedium)),
      m_message(new ThemedLabel(message, TextStyle::bodyMedium, ColorRole::textMuted))
{
    setObjectName(QStringLiteral("emptyState"));
    setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    metrics::setLayoutMetrics(layout, metrics::Insets::all(metrics::xxl), metrics::s);
    layout->addStretch(1);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setObjectName(QStringLiteral("emptyStateIcon"));
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    m_message->setObjectName(QStringLiteral("emptyStateMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // A hidden widget takes no room in the layout, whereas an empty visible label would leave a
    // gap between the title and the button.
    m_message->setVisible(!message.isEmpty());
    layout->addWidget(m_message);
    if (!actionText.isEmpty()) {
        m_action = new QPushButton(actionText);
        m_action->setObjectName(QStringLiteral("emptyStateAction"));
        m_action->setAccessibleName(actionText);
        metrics::addSpacing(layout, metrics::s);
        layout->addWidget(m_action, 0, Qt::AlignHCenter);
        connect(m_action, &QPushButton::clicked, this, &EmptyState::actionTriggered);
    }
    layout->addStretch(1);
    refreshIcon();
}

QString EmptyState::title() const
{
    return m_title->text();
}

QString EmptyState::message() const
{
    return m_message->text();
}

// The message line goes and comes back with its text. The accessible name is a copy of the title,
// so it has to be set again here. The icon and the button stay as they were constructed.
void EmptyState::setTexts(const QString& title, const QString& message)
{
    m_title->setText(title);
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    setAccessibleName(title);
}

void EmptyState::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        refreshIcon();
}

// Size, colour and device pixel ratio are all read at the time of the call, so a refresh needs no
// arguments and keeps no stale values.
void EmptyState::refreshIcon()
{
    const int size = metrics::iconHuge.px();
    m_icon->setPixmap(
        icons::pixmap(m_iconName, roleColor(ColorRole::textMuted, kIconOpacity), size, devicePixelRatioF()));
    m_icon->setFixedSize(size, size);
}

} // namespace brightwick
