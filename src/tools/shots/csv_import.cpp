// The preview of a clients spreadsheet before it is imported: a new client, a row with a problem, rows that
// look like stored clients (one chosen anyway) and a row with its first property.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app.h"
#include "providers/providers.h"
#include "shots.h"
#include "ui/dialogs/csv_import_dialog.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/csv_actions.h"

namespace brightwick {
namespace {

void csvImportShots(ShotContext& shot)
{
    shot.app.shell()->setCurrentIndex(AppShell::clients);
    const auto& clients = shot.container.clientListProvider().state();
    const QString stored = clients.empty() ? QStringLiteral("someone@example.com") : clients.front()->email;
    const QString storedPhone = clients.size() > 1 ? clients[1]->phone : QStringLiteral("(207) 555-0100");

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("clients.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(
        QString(QStringLiteral("Full name,E-mail,Mobile,Street,City,State,Zip code\r\n"
                               "Zoë Ångström,zoe@example.com,(207) 555-0142,12 Harbor Rd,Portland,ME,04101\r\n"
                               "Marcus Lee,marcus.lee@example,(207) 555-0150,,,,\r\n"
                               "Priya Natarajan,") +
                stored.toUpper() +
                QStringLiteral(",,,,,\r\n"
                               "Tom Becker,tbecker@example.com,") +
                storedPhone +
                QStringLiteral(",48 Pine St,Bangor,ME,04401\r\n"
                               ",,,7 Oak Ave,Bath,ME,04530\r\n"
                               "Elena García,elena@example.com,+1 207 555 0177,3 Birch Ln,Brunswick,ME,04011\r\n"))
            .toUtf8());
    file.close();

    CsvImportDialog* dialog = importClientsFromFile(&shot.window, shot.container, path);
    if (!dialog)
        return;
    // The phone duplicate is chosen anyway, to show both states.
    dialog->model()->setData(dialog->model()->index(3, ClientImportModel::chosenColumn), Qt::Checked,
                             Qt::CheckStateRole);
    dialog->resize(1120, 620);
    shot.save(*dialog, "csv-import-preview");
    dialog->reject();
}

} // namespace

BRIGHTWICK_SHOTS(csv_import, csvImportShots)

} // namespace brightwick
