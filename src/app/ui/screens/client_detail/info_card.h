#pragma once
// One of the four facts at the top of a client's page (e-mail, phone, properties, revenue): an icon in
// `accent`, a small label and the value, semi-bold, cut with an ellipsis (the whole value is the tooltip).

#include <QWidget>

namespace brightwick {

class InfoCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InfoCard)

public:
    InfoCard(const QString& icon, const QString& label, QWidget* parent = nullptr);

    QString value() const { return m_value; }
    void setValue(const QString& value);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QString m_label;
    QString m_value;
};

} // namespace brightwick
