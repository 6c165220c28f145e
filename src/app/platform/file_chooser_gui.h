/*
 * Puts the chooser interface on Qt's modal dialogs, keeping no state between calls, so code that
 * holds only a FileChooser stays free of QFileDialog.
 */
#pragma once

#include "platform/file_chooser.h"

namespace brightwick {

// The chooser through QFileDialog.
class DialogFileChooser final : public FileChooser {
public:
    QString chooseFolder(QWidget* parent, const QString& title, const QString& start) override;
    QString chooseOpenFile(QWidget* parent, const QString& title, const QString& start, const QString& filter) override;
    QString chooseSaveFile(QWidget* parent, const QString& title, const QString& suggested,
                           const QString& filter) override;
};

} // namespace brightwick
