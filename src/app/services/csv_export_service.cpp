/*
 * Turns the record lists held by the client, property, job, invoice and cleaner services into CSV
 * text and files. Rows are built by loading the services afresh on each call, so nothing is cached
 * here; the rows become bytes through csv::write, and the bytes go to disk through the atomic-file
 * helper. The small cell helpers fix how dates, amounts and absent values look, and hash maps
 * built per call turn ids into readable names. Whole-folder export and single-table export share
 * the same text, so a table looks alike either way.
 */
#include "services/csv_export_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdlib>
#include <stdexcept>

#include "core/io/atomic_file.h"
#include "core/time/date_time.h"
#include "core/time/money.h"
#include "services/collection_services.h"

namespace brightwick {

namespace csvcells {

QString isoDate(const DateTime& time)
{
    // Fixed widths with zero padding, so 5 January 2025 gives "2025-01-05" and sorting four-digit
    // years as text also sorts them by date.
    return QString::asprintf("%04d-%02d-%02d", time.year(), time.month(), time.day());
}

QString isoDateTime(const DateTime& time)
{
    // No zone suffix is added: a reader has to know that the time is local.
    return isoDate(time) + QString::asprintf("T%02d:%02d:%02d", time.hour(), time.minute(), time.second());
}

csv::Cell amount(double value)
{
    // Working in whole cents keeps binary fractions out of the text. The sign is taken off before
    // the division because signed division would lose it for small amounts: -5 cents gives
    // magnitude 5, then "0" and "05", and the minus put in front makes "-0.05".
    const std::int64_t cents = toCents(value);
    const std::uint64_t magnitude =
        cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    // The remainder is padded on the left, so 1205 cents reads "12.05" and not "12.5".
    QString text = QString::number(magnitude / 100) + QLatin1Char('.') +
                   QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
    if (cents < 0)
        text.prepend(QLatin1Char('-'));
    return csv::Cell::number(text);
}

} // namespace csvcells

namespace {

using csv::Cell;
using csv::Row;
using csvcells::amount;
using csvcells::isoDate;
using csvcells::isoDateTime;

QString optionalText(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

QString optionalTime(const std::optional<DateTime>& value)
{
    return value ? isoDateTime(*value) : QString();
}

Cell optionalInt(std::optional<int> value)
{
    // An absent value becomes an empty number cell, which keeps "not known" apart from a real 0.
    return Cell::number(value ? QString::number(*value) : QString());
}

Cell optionalReal(std::optional<double> value)
{
    return Cell::number(value ? formatReal(*value) : QString());
}

Row header(std::initializer_list<const char*> names)
{
    Row row;
    for (const char* name : names)
        row.emplace_back(QString::fromLatin1(name));
    return row;
}

template <typename T> QHash<QString, RecordPtr<T>> byId(const std::vector<RecordPtr<T>>& records)
{
    QHash<QString, RecordPtr<T>> map;
    // A later record with the same id would replace the earlier one in the map, since
    // QHash::insert overwrites.
    for (const auto& record : records)
        map.insert(record->id, record);
    return map;
}

template <typename T, typename F> QString nameOf(const QHash<QString, RecordPtr<T>>& map, const QString& id, F name)
{
    // An id that points at no loaded record gives an empty text instead of an error, so one
    // dangling reference does not stop the export.
    const auto it = map.constFind(id);
    return it == map.constEnd() ? QString() : name(**it);
}

std::filesystem::path fsPath(const QString& path)
{
    // The path passes through the encoding Qt uses for file names on the platform, not through
    // plain toStdString(), which is always UTF-8.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

const std::vector<CsvExportService::Table>& CsvExportService::tables()
{
    // The order here is the order in which writeAll works out and writes the files. A new Table
    // value has to be added here by hand, as well as to the switches in tableName and rows.
    static const std::vector<Table> all{Table::clients,  Table::properties, Table::jobs,
                                        Table::invoices, Table::payments,   Table::cleaners};
    return all;
}

QString CsvExportService::tableName(Table table)
{
    // There is no default case, which lets a compiler warn about an enumerator left out. The empty
    // return below is reached only by a value outside the enumeration.
    switch (table) {
    case Table::clients:
        return QStringLiteral("clients");
    case Table::properties:
        return QStringLiteral("properties");
    case Table::jobs:
        return QStringLiteral("jobs");
    case Table::invoices:
        return QStringLiteral("invoices");
    case Table::payments:
        return QStringLiteral("payments");
    case Table::cleaners:
        return QStringLiteral("cleaners");
    }
    return {};
}

// Only references are kept, so the five services must outlive this object.
CsvExportService::CsvExportService(ClientService& clients, PropertyService& properties, JobService& jobs,
                                   InvoiceService& invoices, CleanerService& cleaners)
    : m_clients(clients), m_properties(properties), m_jobs(jobs), m_invoices(invoices), m_cleaners(cleaners)
{
}

// Cells match the header by position alone: a column added, moved or dropped must change in the
// same place in both lists of its case, as nothing here compares their lengths.
std::vector<Row> CsvExportService::rows(Table table) const
{
    std::vector<Row> out;
    const auto clientName = [](const Client& client) { return client.displayName(); };
    switch (table) {
    case Table::clients: {
        out.push_back(header({"id", "firstName", "lastName", "businessName", "email", "phone", "clientType", "status",
                              "leadSource", "tags", "createdAt", "updatedAt"}));
        for (const auto& c : m_clients.load().records)
            out.push_back({c->id, c->firstName, c->lastName, optionalText(c->businessName), c->email, c->phone,
                           enumName(c->clientType), enumName(c->status), optionalText(c->leadSource),
                           c->tags.join(QStringLiteral("; ")), isoDateTime(c->createdAt), isoDateTime(c->updatedAt)});
        break;
    }
    case Table::properties: {
        // The map is built once per call, so finding a property's client is a hash lookup and not
        // a search through the clients for each row.
        const auto clients = byId(m_clients.load().records);
        out.push_back(
            header({"id", "clientId", "clientName", "name", "address", "city", "state", "zipCode", "propertyType",
                    "squareFeet", "bedrooms", "bathrooms", "accessNotes", "cleaningNotes", "createdAt", "updatedAt"}));
        for (const auto& p : m_properties.load().records)
            out.push_back({p->id, p->clientId, nameOf(clients, p->clientId, clientName), p->name, p->address, p->city,
                           p->state, p->zipCode, enumName(p->propertyType), optionalInt(p->squareFeet),
                           optionalInt(p->bedrooms), optionalReal(p->bathrooms), optionalText(p->accessNotes),
                           optionalText(p->cleaningNotes), isoDateTime(p->createdAt), isoDateTime(p->updatedAt)});
        break;
    }
    case Table::jobs: {
        const auto clients = byId(m_clients.load().records);
        const auto properties = byId(m_properties.load().records);
        const auto cleaners = byId(m_cleaners.load().records);
        out.push_back(
            header({"id", "jobNumber", "clientId", "clientName", "propertyId", "propertyAddress", "serviceType",
                    "status", "scheduledDate", "scheduledTime", "estimatedHours", "actualStartTime", "actualEndTime",
                    "assignedCleaners", "clientNotes", "internalNotes", "completedAt", "createdAt", "updatedAt"}));
        for (const auto& j : m_jobs.load().records) {
            QStringList assigned;
            for (const QString& id : j->assignedCleanerIds) {
                const QString name = nameOf(cleaners, id, [](const Cleaner& c) { return c.fullName(); });
                // A cleaner who is no longer in the list, or whose name is empty, appears by id,
                // so the number of assigned cleaners still shows in the cell.
                assigned.append(name.isEmpty() ? id : name);
            }
            out.push_back({j->id, j->jobNumber, j->clientId, nameOf(clients, j->clientId, clientName), j->propertyId,
                           nameOf(properties, j->propertyId, [](const Property& p) { return p.fullAddress(); }),
                           enumName(j->serviceType), enumName(j->status), isoDate(j->scheduledDate), j->scheduledTime,
                           Cell::number(formatReal(j->estimatedHours)), optionalTime(j->actualStartTime),
                           optionalTime(j->actualEndTime), assigned.join(QStringLiteral("; ")),
                           optionalText(j->clientNotes), optionalText(j->internalNotes), optionalTime(j->completedAt),
                           isoDateTime(j->createdAt), isoDateTime(j->updatedAt)});
        }
        break;
    }
    case Table::invoices: {
        const auto clients = byId(m_clients.load().records);
        const auto jobs = byId(m_jobs.load().records);
        out.push_back(header({"id", "invoiceNumber", "clientId", "clientName", "jobId", "jobNumber", "status",
                              "lineItems", "subtotal", "tax", "total", "amountPaid", "amountDue", "dueDate", "sentAt",
                              "paidAt", "notes", "createdAt", "updatedAt"}));
        for (const auto& i : m_invoices.load().records) {
            // Payments are added up as whole cents so that rounding errors cannot build up. With a
            // total of 100.00 and payments of 30.00 and 20.50, paid is 5050 and the amount due is
            // 10000 - 5050 = 4950, written "49.50". An overpaid invoice gets a negative amount
            // due, and one without payments owes its total.
            std::int64_t paid = 0;
            for (const Payment& payment : i->payments)
                paid += toCents(payment.amount);
            // Without a job both job columns are empty; with an id whose job is not found, the id
            // stays and only the number is empty.
            const QString jobNumber =
                i->jobId ? nameOf(jobs, *i->jobId, [](const Job& job) { return job.jobNumber; }) : QString();
            out.push_back({i->id, i->invoiceNumber, i->clientId, nameOf(clients, i->clientId, clientName),
                           optionalText(i->jobId), jobNumber, enumName(i->status),
                           Cell::number(QString::number(i->lineItems.size())), amount(i->subtotal), amount(i->tax),
                           amount(i->total), amount(fromCents(paid)), amount(fromCents(toCents(i->total) - paid)),
                           isoDate(i->dueDate), optionalTime(i->sentAt), optionalTime(i->paidAt),
                           optionalText(i->notes), isoDateTime(i->createdAt), isoDateTime(i->updatedAt)});
        }
        break;
    }
    case Table::payments: {
        out.push_back(header({"invoiceId", "invoiceNumber", "paymentId", "amount", "paymentMethod", "transactionId",
                              "receivedAt", "createdBy", "notes"}));
        // One row per payment, grouped by invoice in list order. An invoice without payments adds
        // no row, and the invoice id and number repeat on each of its payments to link the two
        // tables.
        for (const auto& i : m_invoices.load().records)
            for (const Payment& p : i->payments)
                out.push_back({i->id, i->invoiceNumber, p.id, amount(p.amount), enumName(p.paymentMethod),
                               optionalText(p.transactionId), isoDateTime(p.receivedAt), p.createdBy,
                               optionalText(p.notes)});
        break;
    }
    case Table::cleaners: {
        out.push_back(header(
            {"id", "firstName", "lastName", "email", "phone", "hourlyRate", "status", "createdAt", "updatedAt"}));
        // A cleaner without an hourly rate gets an empty number cell, not "0.00".
        for (const auto& c : m_cleaners.load().records)
            out.push_back({c->id, c->firstName, c->lastName, optionalText(c->email), optionalText(c->phone),
                           c->hourlyRate ? amount(*c->hourlyRate) : Cell::number({}), enumName(c->status),
                           isoDateTime(c->createdAt), isoDateTime(c->updatedAt)});
        break;
    }
    }
    return out;
}

std::string CsvExportService::csvText(Table table) const
{
    return csv::write(rows(table));
}

void CsvExportService::writeTable(Table table, const QString& path) const
{
    // The text is complete before the file is touched, and it is made outside the try block, so an
    // error while loading the lists is not reported as a failed write.
    const std::string bytes = csvText(table);
    try {
        io::writeFileAtomically(fsPath(path), bytes);
    } catch (const io::FileIoError& e) {
        // The helper's error is turned into a std::runtime_error that carries the path, so callers
        // need not know the io types.
        throw std::runtime_error("Cannot write " + path.toStdString() + ": " + e.what());
    }
}

QString CsvExportService::paymentsPathFor(const QString& invoicesPath)
{
    QString stem = invoicesPath;
    // The ending is matched in any letter case: "March.CSV" gives "March-payments.csv". Another
    // ending is kept, so "March.txt" gives "March.txt-payments.csv".
    if (stem.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        stem.chop(4);
    return stem + QStringLiteral("-payments.csv");
}

QStringList CsvExportService::writeInvoices(const QString& path) const
{
    const QString payments = paymentsPathFor(path);
    // The invoices go first. If the payments then fail, the exception leaves with the new invoices
    // file already in place.
    writeTable(Table::invoices, path);
    writeTable(Table::payments, payments);
    return {path, payments};
}

QString CsvExportService::suggestedFileName(Table table, const DateTime& now)
{
    return tableName(table) + QLatin1Char('-') + isoDate(now) + QStringLiteral(".csv");
}

QString CsvExportService::writeAll(const QString& folder, const DateTime& now) const
{
    QString stamp = isoDateTime(now);
    // Windows does not allow colons in file names, so 09:05:07 becomes 09-05-07.
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    const QString stem = QStringLiteral("Brightwick-CSV-") + stamp;
    QString target = QDir(folder).filePath(stem);
    // The plain name is tried first; if it is taken, by a file or a folder, "-2", "-3" and so on
    // follow until one is free.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(folder).filePath(stem + QLatin1Char('-') + QString::number(n));
    // mkpath also creates missing parent folders, so `folder` itself need not exist yet.
    if (!QDir().mkpath(target))
        throw std::runtime_error("Cannot create the folder " + target.toStdString());
    // Every table is worked out before the first file is written.
    std::vector<std::pair<QString, std::string>> files;
    for (const Table table : tables())
        files.emplace_back(QDir(target).filePath(tableName(table) + QStringLiteral(".csv")), csvText(table));
    // The first failed write ends the loop with an exception; files written before it stay in the
    // new folder.
    for (const auto& [path, bytes] : files) {
        try {
            io::writeFileAtomically(fsPath(path), bytes);
        } catch (const io::FileIoError& e) {
            throw std::runtime_error("Cannot write " + path.toStdString() + ": " + e.what());
        }
    }
    return target;
}

} // namespace brightwick
