#pragma once
// The system's file dialogs: choose a folder, a file to open, or a name to save under. The host program
// registers the desktop implementation (file_chooser_gui.h); tests answer with a fake. Each answers the
// chosen path, or an empty text when the user cancels.

#include <QString>

class QWidget;

namespace brightwick {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // `start` is the folder the dialog opens in.
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& start) = 0;
    // `filter` as Qt writes it: "CSV files (*.csv)".
    virtual QString chooseOpenFile(QWidget* parent, const QString& title, const QString& start,
                                   const QString& filter) = 0;
    // `suggested` is the full path offered; the dialog asks before an existing file is replaced.
    virtual QString chooseSaveFile(QWidget* parent, const QString& title, const QString& suggested,
                                   const QString& filter) = 0;
};

} // namespace brightwick
