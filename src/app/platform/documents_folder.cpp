/*
 * Asks Qt for the user's writable documents location on each call.
 */
#include "platform/documents_folder.h"

#include <QStandardPaths>

namespace brightwick {

QString StandardDocumentsFolder::path() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace brightwick
