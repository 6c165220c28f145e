/*
 * Puts together the card at the top of the settings screen and keeps its icon in step with the
 * theme. The labels and the layout are made once in the constructor; the icon is a pixmap painted
 * in one fixed colour, so the method that drew it first draws it again whenever the theme changes.
 */
#include "ui/screens/settings/header_section.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/widgets/card.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

HeaderSection::HeaderSection(QWidget* parent)
    : SettingsSection(parent), m_icon(new QLabel),
      m_version(new ThemedLabel(QStringLiteral("v" BRIGHTWICK_VERSION " | Larkmere"), TextStyle::bodySmall))
{
    setObjectName(QStringLiteral("headerSection"));
    auto* card = new Card;
    card->setObjectName(QStringLiteral("settingsHeaderCard"));
    auto* row = new QHBoxLayout;
    metrics::setLayoutSpacing(row, metrics::l);
    m_icon->setObjectName(QStringLiteral("settingsHeaderIcon"));
    row->addWidget(m_icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new ThemedLabel(QStringLiteral("Brightwick"), TextStyle::titleLarge, ColorRole::text);
    name->setBold(true);
    name->setObjectName(QStringLiteral("settingsAppName"));
    texts->addWidget(name);
    m_version->setObjectName(QStringLiteral("settingsVersion"));
    texts->addWidget(m_version);
    row->addLayout(texts, 1);
    card->contentLayout()->addLayout(row);
    column()->addWidget(card);
    refreshIcon();
}

void HeaderSection::changeEvent(QEvent* event)
{
    SettingsSection::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        refreshIcon();
}

void HeaderSection::refreshIcon()
{
    // Size, colour and pixel ratio are read on each call, and the label is fixed to the size the
    // pixmap was asked for.
    const int size = metrics::iconLarge.px();
    m_icon->setPixmap(icons::pixmap(u"cleaning_services", roleColor(ColorRole::accent), size, devicePixelRatioF()));
    m_icon->setFixedSize(size, size);
}

} // namespace brightwick
