/*
 * Builds the settings card with a short text about the app and a row that opens the about dialog.
 * The opener and the data folder aren't used here; they are kept for the dialog until the row is
 * clicked.
 */
#include "ui/screens/settings/about_section.h"

#include <QVBoxLayout>

#include "ui/dialogs/about_dialog.h"
#include "ui/widgets/card.h"
#include "ui/widgets/settings_rows.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

// The opener is kept by reference and must outlive this section. The row is made without a parent
// and joins the widget tree when it is put into its card.
AboutSection::AboutSection(UrlOpener& opener, QString dataFolder, QWidget* parent)
    : SettingsSection(parent), m_opener(opener), m_dataFolder(std::move(dataFolder)),
      m_aboutRow(new SettingsRow(QStringLiteral("info"), ColorRole::accent, QStringLiteral("About Brightwick"),
                                 QStringLiteral("Version, data folder and licences"), SettingsRow::Trailing::chevron))
{
    setObjectName(QStringLiteral("aboutSection"));
    auto* card = new Card;
    card->setObjectName(QStringLiteral("aboutCard"));
    auto* text = new ThemedLabel(QStringLiteral("Brightwick is a privacy-first cleaning business management platform. "
                                                "All data is stored locally on your device. No cloud, no tracking, "
                                                "no vendor lock-in."),
                                 TextStyle::bodySmall, ColorRole::textMuted);
    text->setObjectName(QStringLiteral("aboutText"));
    text->setWordWrap(true);
    card->addWidget(text);
    column()->addWidget(card);

    m_aboutRow->setObjectName(QStringLiteral("aboutRow"));
    column()->addWidget(makeRowsCard(QStringLiteral("aboutRowsCard"), {m_aboutRow}));
    // The members are read at click time through this, which also serves as context, so the
    // connection ends with the section.
    connect(m_aboutRow, &QAbstractButton::clicked, this, [this] { AboutDialog::open(this, m_opener, m_dataFolder); });
}

} // namespace brightwick
