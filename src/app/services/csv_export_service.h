#pragma once
// The lists as spreadsheet files (core/csv/csv.h): one table per kind of record, and the payments of the
// invoices as a table of their own. Every table has a header row of the record's field names, a row per
// record in the service's list order, dates as ISO 8601 ("2025-03-14" for a day, "2025-03-14T09:05:07"
// for a local time), amounts in plain decimal with two places ("1500.00", "-5.00": numbers, never guarded),
// enumerations by their stored names, and beside each id that points at another record that record's
// name, so the file reads without the ids. The columns are listed in docs/FILE_FORMATS.md.

#include <QString>
#include <QStringList>

#include <vector>

#include "core/csv/csv.h"

namespace brightwick {

class ClientService;
class PropertyService;
class JobService;
class InvoiceService;
class CleanerService;
class DateTime;

class CsvExportService final {
public:
    enum class Table { clients, properties, jobs, invoices, payments, cleaners };
    static const std::vector<Table>& tables();
    // "clients", "properties", ..., "payments": the name a file of the table carries.
    static QString tableName(Table table);

    CsvExportService(ClientService& clients, PropertyService& properties, JobService& jobs, InvoiceService& invoices,
                     CleanerService& cleaners);
    CsvExportService(const CsvExportService&) = delete;
    CsvExportService& operator=(const CsvExportService&) = delete;

    // The table's rows, the header first.
    std::vector<csv::Row> rows(Table table) const;
    // The table as file bytes.
    std::string csvText(Table table) const;
    // Writes the table to the path through the atomic-file helper. Throws std::runtime_error naming the file.
    void writeTable(Table table, const QString& path) const;
    // The invoices at `path` and their payments beside it ("<name>-payments.csv"); answers both paths.
    QStringList writeInvoices(const QString& path) const;
    // Every table into a new folder "Brightwick-CSV-<local time>" inside `folder` (a taken name gets "-2",
    // ...); answers the new folder's path. A failure part way removes nothing that was there before.
    QString writeAll(const QString& folder, const DateTime& now) const;

    // The path of the payments file that goes with an invoices file.
    static QString paymentsPathFor(const QString& invoicesPath);
    // "clients-2025-01-05.csv": the name offered for a list's export on that day.
    static QString suggestedFileName(Table table, const DateTime& now);

private:
    ClientService& m_clients;
    PropertyService& m_properties;
    JobService& m_jobs;
    InvoiceService& m_invoices;
    CleanerService& m_cleaners;
};

// The texts of the table cells, for the export and its tests.
namespace csvcells {
// "2025-03-14" (the local day).
QString isoDate(const DateTime& time);
// "2025-03-14T09:05:07" (local, to the second).
QString isoDateTime(const DateTime& time);
// "1500.00", "-5.00": the amount in whole cents.
csv::Cell amount(double value);
} // namespace csvcells

} // namespace brightwick
