#pragma once
// One fact of a record on a detail page: an icon in `textMuted`, a label and the value beside it; or,
// without the icon, a label in a fixed column and the value wrapping beside it (labelValueRow).

#include <QWidget>

#include "ui/widgets/metrics.h"

class QLabel;

namespace brightwick {

class ThemedLabel;

class InfoRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InfoRow)

public:
    InfoRow(const QString& iconName, const QString& label, const QString& value, QWidget* parent = nullptr);

    QString label() const;
    QString value() const;
    void setValue(const QString& value);
    // The value label (objectName "infoRowValue"), e.g. to make it selectable.
    ThemedLabel* valueLabel() const { return m_value; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcon();

    QString m_iconName;
    QLabel* m_icon;
    ThemedLabel* m_label;
    ThemedLabel* m_value;
};

// How a label-and-value row is named and laid out. Object names: the row `name`, the value `name` +
// "Value", the label `name` + "Label" when `nameLabel`.
struct LabelValueLook {
    QString name;
    bool nameLabel = true;
    metrics::Length labelColumn = metrics::labelColumn;
    bool wrapLabel = false;
};

// The label in `textMuted` in a column of `labelColumn`, the value in `text` beside it (plain text,
// wrapping, selectable with the mouse), both at the top; the row's accessible name is the label and its
// description the value.
QWidget* labelValueRow(const QString& label, const QString& value, const LabelValueLook& look);

} // namespace brightwick
