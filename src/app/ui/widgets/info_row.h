#pragma once
// One fact of a record on a detail page: an icon in `textMuted`, a label and the value beside it.

#include <QWidget>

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

} // namespace brightwick
