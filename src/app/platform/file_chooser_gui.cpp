/*
 * Answers each choice with one of QFileDialog's static functions, which block until the user
 * decides and return an empty string on cancel, as the interface asks.
 */
#include "platform/file_chooser_gui.h"

#include <QFileDialog>

namespace brightwick {

QString DialogFileChooser::chooseFolder(QWidget* parent, const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, title, start);
}

QString DialogFileChooser::chooseOpenFile(QWidget* parent, const QString& title, const QString& start,
                                          const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, start, filter);
}

QString DialogFileChooser::chooseSaveFile(QWidget* parent, const QString& title, const QString& suggested,
                                          const QString& filter)
{
    // The directory argument may be a full path: Qt then opens its folder with the file name
    // filled in.
    return QFileDialog::getSaveFileName(parent, title, suggested, filter);
}

} // namespace brightwick
