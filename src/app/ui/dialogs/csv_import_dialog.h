#pragma once
// "Import Clients": the preview of a spreadsheet file before anything is written. Above, one drop-down per
// client field with the column it is read from (the header names chose them; "Not imported" leaves the
// field empty). Below, a table of the file's rows: a check box to import the row, the row's number, what
// is wrong with it (in `danger`: missing name, unreadable e-mail or phone; such a row cannot be chosen) or
// what it looks like (in `warning`: the same e-mail or phone as a stored client or an earlier row; left
// out unless chosen), then its name, e-mail, phone and address as they would be stored. The default
// button, "Import N clients", follows the choices; nothing is written until it is pressed, and then
// `onImport` gets the preview and the dialog closes.

#include <QAbstractTableModel>
#include <QDialog>

#include <array>
#include <functional>
#include <memory>

#include "services/client_import.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace brightwick {

class ThemedLabel;

// The rows of a preview, a column per part; column 0 holds the check box.
class ClientImportModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientImportModel)

public:
    enum Column {
        chosenColumn,
        rowColumn,
        noteColumn,
        nameColumn,
        emailColumn,
        phoneColumn,
        addressColumn,
        columnTotal
    };

    explicit ClientImportModel(clientimport::Preview& preview, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // After the mapping changed: every row may read otherwise now.
    void rowsReevaluated();

Q_SIGNALS:
    void choicesChanged();

private:
    clientimport::Preview& m_preview;
};

class CsvImportDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CsvImportDialog)

public:
    using OnImport = std::function<void(const clientimport::Preview&)>;

    CsvImportDialog(std::unique_ptr<clientimport::Preview> preview, OnImport onImport, QWidget* parent = nullptr);

    clientimport::Preview& preview() const { return *m_preview; }
    ClientImportModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }            // "csvImportTable"
    QComboBox* mappingCombo(clientimport::Field field) const // "csvMap<Field>", e.g. "csvMapEmail"
    {
        return m_mapping[static_cast<std::size_t>(field)];
    }
    QPushButton* importButton() const { return m_import; } // "csvImportButton"
    QPushButton* cancelButton() const { return m_cancel; } // "csvImportCancel"
    ThemedLabel* summary() const { return m_summary; }     // "csvImportSummary"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mappingChanged(clientimport::Field field);
    void updateCounts();
    void import();

    std::unique_ptr<clientimport::Preview> m_preview;
    OnImport m_onImport;
    ClientImportModel* m_model;
    std::array<QComboBox*, clientimport::kFieldCount> m_mapping{};
    QTableView* m_table;
    ThemedLabel* m_summary;
    QPushButton* m_cancel;
    QPushButton* m_import;
};

// "Import 3 clients", "Import 1 client", "Import 0 clients".
QString importButtonText(int count);

} // namespace brightwick
