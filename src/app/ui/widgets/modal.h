#pragma once
// The one way to open a dialog: window-modal over the window of its parent, which is dimmed while the
// dialog is open, without blocking the caller; the dialog deletes itself when it closes.
//
//     auto* dialog = new AddJobDialog(clients, properties, onSave, this);
//     openModal(dialog);

class QDialog;
class QWidget;

namespace brightwick {

void openModal(QDialog* dialog);

// The dimming layer over a window while a modal dialog is open above it (objectName "modalScrim"), or
// nullptr.
QWidget* modalScrim(const QWidget* window);

} // namespace brightwick
