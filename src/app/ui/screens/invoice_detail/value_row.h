#pragma once
// A row of the invoice page: a label at the left and its value beside it (wrapping), or at the right end
// for amounts; "strong" rows (the total, the amount due) are larger and bold. The row's accessible name
// is the label and its description the value.

#include <QWidget>

namespace brightwick {

class ThemedLabel;

class ValueRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ValueRow)

public:
    enum class Kind { text, amount, strongAmount };

    ValueRow(const QString& label, const QString& value, Kind kind = Kind::text, QWidget* parent = nullptr);

    QString value() const;
    void setValue(const QString& value);

private:
    ThemedLabel* m_value;
};

} // namespace brightwick
