/*
 * Builds rows that pair a label with a value, in two forms. InfoRow stays live: setValue() changes
 * its text, and a theme change redraws its icon. labelValueRow() puts together a plain widget
 * once, with its names and layout taken from the LabelValueLook. Both also put the label and value
 * on the row itself, as accessible name and description.
 */
#include "ui/widgets/info_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

InfoRow::InfoRow(const QString& iconName, const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent), m_iconName(iconName), m_icon(new QLabel),
      m_label(new ThemedLabel(label, TextStyle::bodyMedium, ColorRole::textMuted)),
      m_value(new ThemedLabel(value, TextStyle::bodyMedium, ColorRole::text))
{
    setObjectName(QStringLiteral("infoRow"));
    setAccessibleName(label);
    setAccessibleDescription(value);
    auto* layout = new QHBoxLayout(this);
    metrics::setLayoutMetrics(layout, metrics::Insets::symmetric(metrics::none, metrics::xs), metrics::m);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    m_label->setObjectName(QStringLiteral("infoRowLabel"));
    layout->addWidget(m_label, 0, Qt::AlignTop);
    m_value->setObjectName(QStringLiteral("infoRowValue"));
    m_value->setWordWrap(true);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Only the value stretches, so it takes the width left over by icon and label and wraps within
    // it.
    layout->addWidget(m_value, 1);
    refreshIcon();
}

QString InfoRow::label() const
{
    return m_label->text();
}

QString InfoRow::value() const
{
    return m_value->text();
}

void InfoRow::setValue(const QString& value)
{
    m_value->setText(value);
    // The description is a separate copy of the value and has to change with the text.
    setAccessibleDescription(value);
}

void InfoRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The icon's color is baked into its pixmap, so a new theme needs a new pixmap.
    if (event->type() == QEvent::ThemeChange)
        refreshIcon();
}

void InfoRow::refreshIcon()
{
    const int size = metrics::iconMedium.px();
    // The size is in logical pixels: 20 at a screen ratio of 2 gives a 40 pixel image shown at 20.
    // An unknown icon name gives a null pixmap, but the fixed size below still holds its place, so
    // labels of stacked rows stay aligned.
    m_icon->setPixmap(icons::pixmap(m_iconName, roleColor(ColorRole::textMuted), size, devicePixelRatioF()));
    m_icon->setFixedSize(size, size);
}

QWidget* labelValueRow(const QString& label, const QString& value, const LabelValueLook& look)
{
    // Has no parent yet: the caller owns the row until it is placed in a layout or given a parent.
    auto* row = new QWidget;
    row->setObjectName(look.name);
    row->setAccessibleName(label);
    row->setAccessibleDescription(value);
    auto* layout = new QHBoxLayout(row);
    metrics::setLayoutMetrics(layout, metrics::Insets::symmetric(metrics::none, metrics::xxs), metrics::s);
    auto* labelText = new ThemedLabel(label, TextStyle::bodyMedium, ColorRole::textMuted);
    if (look.nameLabel)
        labelText->setObjectName(look.name + QStringLiteral("Label"));
    // The same width in each row lines up the values of stacked rows.
    labelText->setFixedWidth(look.labelColumn.px());
    labelText->setWordWrap(look.wrapLabel);
    labelText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* valueText = new ThemedLabel(value, TextStyle::bodyMedium, ColorRole::text);
    valueText->setObjectName(look.name + QStringLiteral("Value"));
    // QLabel guesses the format by default and would render a value such as "<b>x</b>" as bold;
    // this shows it as typed.
    valueText->setTextFormat(Qt::PlainText);
    valueText->setWordWrap(true);
    valueText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    valueText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(labelText, 0, Qt::AlignTop);
    layout->addWidget(valueText, 1);
    return row;
}

} // namespace brightwick
