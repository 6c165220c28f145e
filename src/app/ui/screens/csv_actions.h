#pragma once
// The spreadsheet actions the list screens and the settings share:
// - "Export CSV…" in a list's overflow menu: a file name offered in the documents folder ("clients-2025-
//   01-05.csv"), then the table written there; the invoices list writes its payments beside it.
// - the export of every table into a new folder inside one the user chooses (settings);
// - "Import clients from CSV…": a file chosen, read and bounded, the preview dialog, and on "Import N
//   clients" the automatic backup, the one write of every chosen client and property, and the lists reloaded.
// Every failure shows in the message bar ("Export failed: …", "Import failed: …") and changes nothing.

#include <QString>

#include "services/csv_export_service.h"

class QWidget;

namespace brightwick {

class CsvImportDialog;
class FileChooser;
class ListScreenFrame;
class ProviderContainer;

// The exporter over the container's services.
CsvExportService csvExporter(ProviderContainer& providers);

// Adds "Export CSV…" for the table to the frame's overflow menu. `files` may be null (QFileDialog).
void addCsvExportAction(ListScreenFrame& frame, ProviderContainer& providers, CsvExportService::Table table,
                        FileChooser* files);
// Writes the table to a path chosen through `files`, offering `suggested`; shows what was written.
void exportListCsv(QWidget* origin, ProviderContainer& providers, CsvExportService::Table table, FileChooser* files);
// Writes every table into a new folder inside one chosen through `files`.
void exportAllCsv(QWidget* origin, ProviderContainer& providers, FileChooser* files);

// Chooses a file through `files` and opens its preview (importClientsFromFile).
void startClientImport(QWidget* origin, ProviderContainer& providers, FileChooser* files);
// Reads the file and opens the preview over `origin`; null (after a message) when the file cannot be read
// or is no table of clients. The largest file read is csv::Limits::maxBytes.
CsvImportDialog* importClientsFromFile(QWidget* origin, ProviderContainer& providers, const QString& path);

} // namespace brightwick
