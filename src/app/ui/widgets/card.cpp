#include "ui/widgets/card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "core/theme/app_theme.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

Card::Card(QWidget* parent, int padding) : QFrame(parent), m_layout(new QVBoxLayout(this))
{
    setProperty(kCardProperty, true);
    setFrameShape(QFrame::StyledPanel);
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(8);
}

SectionCard::SectionCard(const QString& title, const QString& iconName, QWidget* parent)
    : Card(parent), m_iconName(iconName), m_title(new ThemedLabel(title, TextStyle::titleMedium)),
      m_header(new QHBoxLayout)
{
    setObjectName(QStringLiteral("sectionCard"));
    setAccessibleName(title);
    m_header->setSpacing(8);
    if (!iconName.isEmpty()) {
        m_icon = new QLabel;
        m_header->addWidget(m_icon);
        refreshIcon();
    }
    m_header->addWidget(m_title, 1);
    contentLayout()->addLayout(m_header);
}

QString SectionCard::title() const
{
    return m_title->text();
}

void SectionCard::setHeaderTrailing(QWidget* widget)
{
    m_header->addWidget(widget);
    // Shown at once (not on the next turn of the event loop) unless the caller hid it.
    if (!widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
        widget->show();
}

void SectionCard::changeEvent(QEvent* event)
{
    Card::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationFontChange)
        refreshIcon();
}

void SectionCard::refreshIcon()
{
    if (m_icon == nullptr)
        return;
    const int size = scaledPixels(20);
    m_icon->setPixmap(icons::pixmap(m_iconName, roleColor(ColorRole::accent), size, devicePixelRatioF()));
    m_icon->setFixedSize(size, size);
}

} // namespace brightwick
