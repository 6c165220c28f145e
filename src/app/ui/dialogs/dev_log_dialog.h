#pragma once
// The dashboard's "Dev Log": the fixed lines in a scrollable monospace box, and "Close".

#include <QDialog>

class QPlainTextEdit;

namespace brightwick {

class DevLogDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DevLogDialog)

public:
    explicit DevLogDialog(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshColors();

    QPlainTextEdit* m_text;
};

} // namespace brightwick
