/*
 * Builds one label-and-value row and keeps its visible and accessible text in step. The
 * constructor picks text style, colour and alignment from the kind, then passes the first value
 * through setValue, the same path later updates take, so the label and the accessible description
 * cannot drift apart. value() reads the text back from the label itself, as no separate copy is
 * held.
 */
#include "ui/screens/invoice_detail/value_row.h"

#include <QHBoxLayout>

#include "ui/widgets/metrics.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

ValueRow::ValueRow(const QString& label, const QString& value, Kind kind, QWidget* parent) : QWidget(parent)
{
    const bool strong = kind == Kind::strongAmount;
    setObjectName(QStringLiteral("invoiceRow"));
    setAccessibleName(label);
    auto* layout = new QHBoxLayout(this);
    metrics::setLayoutMetrics(layout, metrics::Insets::symmetric(metrics::none, metrics::xxs), metrics::s);
    auto* labelText = new ThemedLabel(label, strong ? TextStyle::titleMedium : TextStyle::bodyMedium,
                                      strong ? ColorRole::text : ColorRole::textMuted);
    labelText->setObjectName(QStringLiteral("invoiceRowLabel"));
    labelText->setWordWrap(true);
    m_value = new ThemedLabel(QString(), strong ? TextStyle::titleMedium : TextStyle::bodyMedium, ColorRole::text);
    m_value->setObjectName(QStringLiteral("invoiceRowValue"));
    // Plain text, so a value such as "<b>5</b>" appears as typed and is not read as markup.
    m_value->setTextFormat(Qt::PlainText);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_value->setBold(strong);
    if (kind == Kind::text) {
        // The fixed width lines up the values of successive text rows; top alignment keeps the
        // label beside the first line of a wrapped value.
        labelText->setFixedWidth(metrics::labelColumn.px());
        labelText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_value->setWordWrap(true);
        m_value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(labelText, 0, Qt::AlignTop);
        layout->addWidget(m_value, 1);
    } else {
        labelText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(labelText, 1);
        layout->addWidget(m_value);
    }
    setValue(value);
}

QString ValueRow::value() const
{
    return m_value->text();
}

void ValueRow::setValue(const QString& value)
{
    m_value->setText(value);
    setAccessibleDescription(value);
}

} // namespace brightwick
