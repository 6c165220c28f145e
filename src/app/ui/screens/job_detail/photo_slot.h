#pragma once
// One photo slot of the job page: an empty box with a camera icon, its caption ("Before", "After") and
// "Tap to add". Jobs store no photos.

#include <QWidget>

namespace brightwick {

class PhotoSlot final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PhotoSlot)

public:
    explicit PhotoSlot(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
};

} // namespace brightwick
