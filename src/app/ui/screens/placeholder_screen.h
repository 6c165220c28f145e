#pragma once
// A destination whose screen is still to come: a page that shows its title only.

#include <QWidget>

namespace brightwick {

class PlaceholderScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderScreen)

public:
    explicit PlaceholderScreen(const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }

private:
    QString m_title;
};

} // namespace brightwick
