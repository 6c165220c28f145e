/*
 * Builds four cards of controls and ties them to the theme notifier in both directions. A control
 * the user changes calls a setter on m_theme; the notifier's changed signal runs refresh(), which
 * writes the state back into all the controls. To keep that from going round in a circle,
 * refresh() blocks the signals of the variant control and the slider, while the chips and the font
 * switch are connected through clicked, which setChecked() does not emit.
 */
#include "ui/screens/settings/appearance_section.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "core/theme/theme_provider.h"
#include "ui/widgets/card.h"
#include "ui/widgets/choice_controls.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/settings_rows.h"
#include "ui/widgets/theme_text.h"
#include "views/settings_views.h"

namespace brightwick {

// The build functions set the pointers that refresh() uses without a null check, so all four must
// run before the first refresh. Their order is also the order of the cards.
AppearanceSection::AppearanceSection(ThemeNotifier& theme, QWidget* parent) : SettingsSection(parent), m_theme(theme)
{
    setObjectName(QStringLiteral("appearanceSection"));
    column()->addWidget(buildThemeCard());
    column()->addWidget(buildVariantCard());
    column()->addWidget(buildScaleCard());
    column()->addWidget(buildFontCard());
    connect(&m_theme, &ThemeNotifier::changed, this, &AppearanceSection::refresh);
    refresh();
}

QWidget* AppearanceSection::buildThemeCard()
{
    auto* card = new Card;
    card->setObjectName(QStringLiteral("themeCard"));
    card->addWidget(new ThemedLabel(QStringLiteral("Theme"), TextStyle::titleMedium));
    metrics::addSpacing(card->contentLayout(), metrics::s);
    auto* chips = new QWidget;
    auto* flow = new SettingsFlowLayout(chips);
    for (const ThemeFamily& family : themeFamilies()) {
        // The chip's colour is the accent of the family's dark palette, whichever variant is in
        // use.
        auto* chip = new ThemeChip(family.id, family.name, QColor::fromRgba(family.dark.accent));
        chip->setObjectName(QStringLiteral("themeChip_") + family.id);
        flow->addWidget(chip);
        m_chips.append(chip);
        // The id is captured by value: the click comes long after the loop variable has gone.
        connect(chip, &QAbstractButton::clicked, this, [this, id = family.id] { m_theme.setFamily(id); });
    }
    card->addWidget(chips);
    return card;
}

QWidget* AppearanceSection::buildVariantCard()
{
    auto* card = new Card;
    card->addWidget(new ThemedLabel(QStringLiteral("Variant"), TextStyle::titleMedium));
    metrics::addSpacing(card->contentLayout(), metrics::s);
    m_variant = new SegmentedControl;
    m_variant->setObjectName(QStringLiteral("variantControl"));
    m_variant->setAccessibleName(QStringLiteral("Variant"));
    // Each segment carries its ThemeVariant as an int, so refresh() can select by the state's
    // value and the handler below can cast the choice back.
    m_variant->addSegment(QStringLiteral("Dark"), static_cast<int>(ThemeVariant::dark));
    m_variant->addSegment(QStringLiteral("Light"), static_cast<int>(ThemeVariant::light));
    m_variant->addSegment(QStringLiteral("High Contrast"), static_cast<int>(ThemeVariant::highContrast));
    card->addWidget(m_variant);
    connect(m_variant, &SegmentedControl::currentChanged, this,
            [this] { m_theme.setVariant(static_cast<ThemeVariant>(m_variant->currentValue().toInt())); });
    return card;
}

QWidget* AppearanceSection::buildScaleCard()
{
    auto* card = new Card;
    auto* heading = new QHBoxLayout;
    heading->addWidget(new ThemedLabel(QStringLiteral("UI Scale"), TextStyle::titleMedium), 1);
    // Empty until refresh() writes the scale into it.
    m_scaleLabel = new ThemedLabel(QString(), TextStyle::bodyMedium, ColorRole::accent);
    m_scaleLabel->setObjectName(QStringLiteral("uiScaleLabel"));
    heading->addWidget(m_scaleLabel);
    card->contentLayout()->addLayout(heading);
    m_scaleSlider = new QSlider(Qt::Horizontal);
    m_scaleSlider->setObjectName(QStringLiteral("uiScaleSlider"));
    m_scaleSlider->setAccessibleName(QStringLiteral("UI Scale"));
    // The slider counts steps, not scale factors. Both ends are included, which gives
    // kUiScaleSteps + 1 positions; uiScaleAt() turns a step into a scale and uiScaleStep() turns
    // it back.
    m_scaleSlider->setRange(0, kUiScaleSteps);
    m_scaleSlider->setSingleStep(1);
    m_scaleSlider->setPageStep(2);
    card->addWidget(m_scaleSlider);
    connect(m_scaleSlider, &QSlider::valueChanged, this, [this](int step) { m_theme.setUiScale(uiScaleAt(step)); });
    return card;
}

QWidget* AppearanceSection::buildFontCard()
{
    m_dyslexia =
        new SettingsRow(QStringLiteral("text_fields"), ColorRole::accent, QStringLiteral("Dyslexia-Friendly Font"),
                        QStringLiteral("Atkinson Hyperlegible"), SettingsRow::Trailing::toggle);
    m_dyslexia->setObjectName(QStringLiteral("dyslexiaRow"));
    // clicked carries the switch's new position, so it can be passed straight on.
    connect(m_dyslexia->toggle(), &QAbstractButton::clicked, this, [this](bool on) { m_theme.setDyslexiaFont(on); });
    return makeRowsCard(QString(), {m_dyslexia});
}

void AppearanceSection::refresh()
{
    const ThemeState& state = m_theme.state();
    // Every chip is set, not just the chosen one, so the chip of the previous family is unchecked
    // in the same pass.
    for (ThemeChip* chip : m_chips)
        chip->setChecked(chip->familyId() == state.familyId);
    {
        // The blocker lasts to the end of its braces. Without it, showing the variant could call
        // setVariant() from inside the refresh.
        const QSignalBlocker block(m_variant);
        m_variant->setCurrentValue(static_cast<int>(state.variant));
    }
    {
        // setValue() emits valueChanged when the step differs, and the handler would then store
        // the scale of that step over the one just read.
        const QSignalBlocker block(m_scaleSlider);
        m_scaleSlider->setValue(uiScaleStep(state.uiScale));
    }
    m_scaleLabel->setText(uiScaleLabel(state.uiScale));
    m_dyslexia->toggle()->setChecked(state.dyslexiaFont);
}

// Compares ids exactly and returns null for a family without a chip, so callers must check the
// result.
ThemeChip* AppearanceSection::themeChip(const QString& familyId) const
{
    for (ThemeChip* chip : m_chips)
        if (chip->familyId() == familyId)
            return chip;
    return nullptr;
}

} // namespace brightwick
