#pragma once
// The dialog that takes the text of a note about a client, empty for a new note or filled for an edit.
// Save (or Ctrl+Enter; Enter starts a new line) checks that some text is left after trimming, hands the
// trimmed text over and closes the dialog at once; Escape or Cancel closes it without saving.

#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace brightwick {

class ThemedLabel;

class NoteDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteDialog)

public:
    using OnSave = std::function<void(const QString&)>;

    // `text` empty: "Add Note"; otherwise "Edit Note" filled with it.
    NoteDialog(const QString& text, OnSave onSave, QWidget* parent = nullptr);

    QPlainTextEdit* textEdit() const { return m_text; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    // "Required" after Save with nothing but white space; empty otherwise.
    QString error() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save();

    OnSave m_onSave;
    QPlainTextEdit* m_text;
    ThemedLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace brightwick
