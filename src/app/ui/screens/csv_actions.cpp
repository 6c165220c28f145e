/*
 * Exports one list or all of them as CSV and imports clients from a CSV file. Each action first
 * asks for a path, and an empty answer ends it quietly. Work that can throw runs inside guarded,
 * whose false result stops the action before its success message. An import is read into a preview
 * for a dialog; when the dialog hands the preview back, a backup is written, then the clients, and
 * then the lists are reloaded.
 */
#include "ui/screens/csv_actions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <memory>
#include <stdexcept>

#include "platform/file_chooser_gui.h"
#include "providers/providers.h"
#include "services/client_import.h"
#include "ui/dialogs/automatic_backup.h"
#include "ui/dialogs/csv_import_dialog.h"
#include "ui/widgets/list_screen_frame.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal.h"

namespace brightwick {

namespace {

const QString kCsvFilter = QStringLiteral("CSV files (*.csv)");

// The chooser given, or the system's dialogs.
template <typename Call> QString choose(FileChooser* files, Call call)
{
    // `call` must finish with the chooser before it returns, since the fallback chooser below
    // lives only until the end of this function.
    if (files)
        return call(*files);
    DialogFileChooser dialogs;
    return call(dialogs);
}

QString startFolder(ProviderContainer& providers)
{
    return providers.storageProvider().directory();
}

// "12 clients", "1 invoice": what a table's rows are.
QString rowsText(CsvExportService::Table table, std::size_t rows)
{
    // Both arrays are indexed by the number of the Table value, so they must keep the order of
    // that enum, and a new table needs a word in each.
    static const char* const one[] = {"client", "property", "job", "invoice", "payment", "cleaner"};
    static const char* const many[] = {"clients", "properties", "jobs", "invoices", "payments", "cleaners"};
    const auto i = static_cast<std::size_t>(table);
    return QString::number(rows) + QLatin1Char(' ') + QLatin1String(rows == 1 ? one[i] : many[i]);
}

// Throws when the file cannot be opened or is too large, so it has to be called inside guarded.
std::string readBounded(const QString& path, std::size_t maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QString(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString()).toStdString());
    // One byte more than allowed tells a file that is too large without reading all of it.
    const QByteArray bytes = file.read(static_cast<qint64>(maxBytes) + 1);
    // With a limit of 10 bytes, 11 are asked for: a file of 10 gives 10 and passes, while any
    // longer one gives 11 and is refused. The message counts in units of 1024 * 1024, so a limit
    // of 2097152 bytes reads as "2 MB".
    if (static_cast<std::size_t>(bytes.size()) > maxBytes)
        throw csv::FormatError("The file is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB");
    return bytes.toStdString();
}

} // namespace

CsvExportService csvExporter(ProviderContainer& providers)
{
    return CsvExportService(providers.clientServiceProvider(), providers.propertyServiceProvider(),
                            providers.jobServiceProvider(), providers.invoiceServiceProvider(),
                            providers.cleanerServiceProvider());
}

void addCsvExportAction(ListScreenFrame& frame, ProviderContainer& providers, CsvExportService::Table table,
                        FileChooser* files)
{
    // The menu entry keeps the frame, the providers and the chooser by address, so the providers
    // and a given chooser must live as long as the entry can be used.
    QWidget* origin = &frame;
    frame.addMoreAction(QStringLiteral("Export CSV…"), QStringLiteral("download"),
                        [origin, &providers, table, files] { exportListCsv(origin, providers, table, files); });
}

void exportListCsv(QWidget* origin, ProviderContainer& providers, CsvExportService::Table table, FileChooser* files)
{
    const QString suggested =
        QDir(startFolder(providers)).filePath(CsvExportService::suggestedFileName(table, DateTime::now()));
    QString path = choose(files, [&](FileChooser& chooser) {
        return chooser.chooseSaveFile(origin, QStringLiteral("Export CSV"), suggested, kCsvFilter);
    });
    if (path.isEmpty())
        return;
    // Only a name without any suffix is completed: "clients" becomes "clients.csv", while
    // "clients.txt" stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    // Filled inside the guarded work and shown only when that work succeeded.
    QString done;
    const bool written = guarded(origin, QStringLiteral("Export"), [&] {
        const CsvExportService exporter = csvExporter(providers);
        // The first row holds the column headings and is not counted: 13 rows are reported as "12
        // clients".
        const std::size_t rows = exporter.rows(table).size() - 1;
        // Invoices make two files, the invoices at index 0 of the returned paths and their
        // payments at index 1.
        if (table == CsvExportService::Table::invoices) {
            const QStringList paths = exporter.writeInvoices(path);
            done = QStringLiteral("Exported ") + rowsText(table, rows) + QStringLiteral(" to ") + paths.at(0) +
                   QStringLiteral(" and their payments to ") + paths.at(1);
        } else {
            exporter.writeTable(table, path);
            done = QStringLiteral("Exported ") + rowsText(table, rows) + QStringLiteral(" to ") + path;
        }
    });
    if (written)
        MessageBar::show(origin, done);
}

void exportAllCsv(QWidget* origin, ProviderContainer& providers, FileChooser* files)
{
    const QString folder = choose(files, [&](FileChooser& chooser) {
        return chooser.chooseFolder(origin, QStringLiteral("Export CSV Files To"), startFolder(providers));
    });
    if (folder.isEmpty())
        return;
    // The message names the target that writeAll returns, not the folder that was picked.
    QString target;
    if (guarded(origin, QStringLiteral("Export"),
                [&] { target = csvExporter(providers).writeAll(folder, DateTime::now()); }))
        MessageBar::show(origin, QStringLiteral("Exported every list as CSV to ") + target);
}

void startClientImport(QWidget* origin, ProviderContainer& providers, FileChooser* files)
{
    const QString path = choose(files, [&](FileChooser& chooser) {
        // Two semicolons separate the filters in Qt's file dialogs, so files without the .csv
        // suffix can be picked too.
        return chooser.chooseOpenFile(origin, QStringLiteral("Import Clients from CSV"), startFolder(providers),
                                      kCsvFilter + QStringLiteral(";;All files (*)"));
    });
    if (!path.isEmpty())
        importClientsFromFile(origin, providers, path);
}

// Returns the opened dialog, or null when the file could not be read or made into a preview.
// Nothing is stored until the dialog calls back.
CsvImportDialog* importClientsFromFile(QWidget* origin, ProviderContainer& providers, const QString& path)
{
    std::unique_ptr<clientimport::Preview> preview;
    const bool read = guarded(origin, QStringLiteral("Import"), [&] {
        const std::string bytes = readBounded(path, csv::Limits{}.maxBytes);
        // The preview is built against copies of the clients in the list at this moment.
        std::vector<Client> existing;
        for (const auto& client : providers.clientListProvider().state())
            existing.push_back(*client);
        preview = std::make_unique<clientimport::Preview>(bytes, existing, DateTime::now());
    });
    if (!read)
        return nullptr;

    // The screen can be destroyed while the dialog is open; the QPointer then yields null instead
    // of a dangling pointer.
    QPointer<QWidget> screen(origin);
    auto* dialog = new CsvImportDialog(
        std::move(preview),
        [screen, &providers](const clientimport::Preview& chosen) {
            QWidget* at = screen.data();
            // The backup comes before the first write, and without one the import stops with the
            // data unchanged.
            const auto backup = writeAutomaticBackup(at, providers.backupServiceProvider());
            if (!backup)
                return;
            int count = 0;
            if (!guarded(at, QStringLiteral("Import"),
                         [&] { count = clientimport::write(providers.storageProvider(), chosen); }))
                return;
            // The import was written straight to storage, so the lists held in memory must be read
            // again to show it. If that fails, the imported clients stay stored and only the
            // closing message is left out.
            const bool reloaded = guarded(at, QStringLiteral("Import"), [&] {
                providers.clientListProvider().refresh();
                providers.propertyListProvider().refresh();
            });
            if (reloaded)
                MessageBar::show(at, QStringLiteral("Imported ") +
                                         rowsText(CsvExportService::Table::clients, static_cast<std::size_t>(count)) +
                                         QStringLiteral(". A backup was saved to ") + *backup);
        },
        origin);
    openModal(dialog);
    return dialog;
}

} // namespace brightwick
