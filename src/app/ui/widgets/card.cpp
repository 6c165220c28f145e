/*
 * Paints themed panels and builds the heading of a section card. The colours are looked up at each
 * paint, so the panel keeps no colour of its own, while the heading's icon is a finished pixmap
 * and has to be rendered again when the theme changes. The heading is the first item of the card's
 * content layout, so widgets added later land below it.
 */
#include "ui/widgets/card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/widgets/icons.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

Card::Card(QWidget* parent, metrics::Length padding) : QFrame(parent), m_layout(new QVBoxLayout(this))
{
    // The outline comes from paintEvent(), so the frame itself must draw nothing.
    setFrameShape(QFrame::NoFrame);
    metrics::setLayoutMetrics(m_layout, metrics::Insets::all(padding), metrics::s);
}

void Card::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPanel(painter, rect(), {roleColor(ColorRole::surface), roleColor(ColorRole::border), metrics::cardRadius});
}

SectionCard::SectionCard(const QString& title, const QString& iconName, QWidget* parent)
    : Card(parent), m_iconName(iconName), m_title(new ThemedLabel(title, TextStyle::titleMedium)),
      m_header(new QHBoxLayout)
{
    setObjectName(QStringLiteral("sectionCard"));
    setAccessibleName(title);
    metrics::setLayoutSpacing(m_header, metrics::s);
    if (!iconName.isEmpty()) {
        m_icon = new QLabel;
        m_header->addWidget(m_icon);
        refreshIcon();
    }
    // The stretch of 1 gives the title the spare width, which pushes trailing widgets to the right
    // end.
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
    if (event->type() == QEvent::ThemeChange)
        refreshIcon();
}

void SectionCard::refreshIcon()
{
    // A heading built with an empty icon name has no label, yet theme changes still arrive here.
    if (m_icon == nullptr)
        return;
    const int size = metrics::iconMedium.px();
    m_icon->setPixmap(icons::pixmap(m_iconName, roleColor(ColorRole::accent), size, devicePixelRatioF()));
    m_icon->setFixedSize(size, size);
}

} // namespace brightwick
