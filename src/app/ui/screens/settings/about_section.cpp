/*
 * Fills the section with one card of fixed text; it reads no state and connects no signals, so the
 * constructor is all there is to it.
 */
#include "ui/screens/settings/about_section.h"

#include <QVBoxLayout>

#include "ui/widgets/card.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

AboutSection::AboutSection(QWidget* parent) : SettingsSection(parent)
{
    setObjectName(QStringLiteral("aboutSection"));
    auto* card = new Card;
    card->setObjectName(QStringLiteral("aboutCard"));
    auto* text = new ThemedLabel(QStringLiteral("Brightwick is a privacy-first cleaning business management platform. "
                                                "All data is stored locally on your device. No cloud, no tracking, "
                                                "no vendor lock-in."),
                                 TextStyle::bodySmall, ColorRole::textMuted);
    text->setObjectName(QStringLiteral("aboutText"));
    // An unwrapped label asks for the width of its whole text, which would force the section to be
    // as wide as these sentences on one line.
    text->setWordWrap(true);
    card->addWidget(text);
    column()->addWidget(card);
}

} // namespace brightwick
