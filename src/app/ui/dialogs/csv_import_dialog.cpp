/*
 * Shows the rows of a client file for checking and hands them on once the user confirms. One
 * clientimport::Preview, owned by the dialog, holds the column mapping, the rows and the choices;
 * the table model works on it by reference and keeps no copy. A ticked box goes through setData, a
 * changed drop-down through mappingChanged and rowsReevaluated, and both end in choicesChanged,
 * which makes updateCounts rewrite the summary and the import button. Changing the preview without
 * going through these paths leaves the table and the counts stale.
 */
#include "ui/dialogs/csv_import_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"
#include "ui/widgets/form_dialog.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {

using clientimport::Field;

namespace {

// "csvMapEmail" for Field::email.
QString mappingName(Field field)
{
    // The field's value indexes this array with no range check, so the names must stand in the
    // order of the enumerators: "Email" is found only while Field::email is 4.
    static const char* const names[] = {"FullName",   "FirstName", "LastName", "BusinessName", "Email",  "Phone",
                                        "LeadSource", "Address",   "City",     "State",        "ZipCode"};
    return QStringLiteral("csvMap") + QLatin1String(names[static_cast<std::size_t>(field)]);
}

// With both names the result reads "Ann Lee (Oak Cafe)", with a blank personal name just "Oak
// Cafe", and with neither it is empty.
QString rowName(const clientimport::Row& row)
{
    const QString full = row.client.fullName().trimmed();
    if (row.client.businessName)
        return full.isEmpty() ? *row.client.businessName : full + QStringLiteral(" (") + *row.client.businessName + ')';
    return full;
}

} // namespace

QString importButtonText(int count)
{
    return QStringLiteral("Import ") + QString::number(count) +
           (count == 1 ? QStringLiteral(" client") : QStringLiteral(" clients"));
}

// ---------------------------------------------------------------------------------------------------------
// ClientImportModel

ClientImportModel::ClientImportModel(clientimport::Preview& preview, QObject* parent)
    : QAbstractTableModel(parent), m_preview(preview)
{
}

int ClientImportModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_preview.rows().size());
}

int ClientImportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnTotal;
}

QVariant ClientImportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case chosenColumn:
        return QStringLiteral("Import");
    case rowColumn:
        return QStringLiteral("Row");
    case nameColumn:
        return QStringLiteral("Name");
    case emailColumn:
        return QStringLiteral("E-mail");
    case phoneColumn:
        return QStringLiteral("Phone");
    case addressColumn:
        return QStringLiteral("Address");
    case noteColumn:
        return QStringLiteral("Check");
    default:
        return {};
    }
}

QVariant ClientImportModel::data(const QModelIndex& index, int role) const
{
    // checkIndex also refuses an index of another model or one past the last row, which would read
    // outside the rows below.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const clientimport::Row& row = m_preview.rows()[static_cast<std::size_t>(index.row())];
    // A row that cannot be imported has no box at all: its problem says why.
    if (role == Qt::CheckStateRole && index.column() == chosenColumn)
        return row.canChoose() ? QVariant(row.chosen ? Qt::Checked : Qt::Unchecked) : QVariant();
    // Colour and text of this column judge in the same order, problem first, then duplicate, then
    // new. A row with both a problem and a duplicate is therefore red and shows the problem.
    if (role == Qt::ForegroundRole && index.column() == noteColumn) {
        // The role, made readable as body text (4.5:1) where the theme's own tone is too pale for it.
        const ColorRole tone = !row.problem.isEmpty()    ? ColorRole::danger
                               : row.duplicate.isEmpty() ? ColorRole::success
                                                         : ColorRole::warning;
        return kitColor(textOnSurface(currentTallowColors(), tone));
    }
    // The box column has no display text, so assistive tools get "Import row 7" or "Skip row 7",
    // numbered by the row's own line and not by its position in the model.
    if (role == Qt::AccessibleTextRole && index.column() == chosenColumn)
        return QString((row.chosen ? QStringLiteral("Import row ") : QStringLiteral("Skip row ")) +
                       QString::number(row.line));
    // The tooltip repeats the cell's text, because the table does not wrap and a narrow column
    // cuts it off.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case rowColumn:
        return row.line;
    case nameColumn:
        return rowName(row);
    case emailColumn:
        return row.client.email;
    case phoneColumn:
        return row.client.phone;
    case addressColumn:
        return row.property ? row.property->fullAddress() : QString();
    case noteColumn:
        if (!row.problem.isEmpty())
            return row.problem;
        if (!row.duplicate.isEmpty())
            return row.duplicate;
        return QStringLiteral("New client");
    default:
        return {};
    }
}

Qt::ItemFlags ClientImportModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    // Rows that cannot be chosen stay enabled, so their problem reads in `danger`, but have no box to tick.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const clientimport::Row& row = m_preview.rows()[static_cast<std::size_t>(index.row())];
    if (index.column() == chosenColumn && row.canChoose())
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool ClientImportModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the tick of the first column can be edited; everything else in the table is read-only.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid) || index.column() != chosenColumn ||
        role != Qt::CheckStateRole)
        return false;
    const auto row = static_cast<std::size_t>(index.row());
    // flags already withholds the box from such a row, but setData can be called directly, so the
    // rule is enforced here too.
    if (!m_preview.rows()[row].canChoose())
        return false;
    m_preview.setChosen(row, value.value<Qt::CheckState>() == Qt::Checked);
    // The parameter hides the member function index, hence this->. The signal spans the whole row,
    // and the dialog recounts on the second one.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnTotal - 1));
    Q_EMIT choicesChanged();
    return true;
}

void ClientImportModel::rowsReevaluated()
{
    // Without rows the last index would be row -1, so only the recount is signalled. dataChanged
    // keeps the selection, which a model reset would drop, but it is right only while a new
    // mapping leaves the number of rows unchanged.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnTotal - 1));
    Q_EMIT choicesChanged();
}

// ---------------------------------------------------------------------------------------------------------
// CsvImportDialog

CsvImportDialog::CsvImportDialog(std::unique_ptr<clientimport::Preview> preview, OnImport onImport, QWidget* parent)
    : QDialog(parent), m_preview(std::move(preview)), m_onImport(std::move(onImport)),
      m_model(new ClientImportModel(*m_preview, this)), m_table(new QTableView),
      m_summary(new ThemedLabel(QString(), TextStyle::bodySmall, ColorRole::textMuted)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))), m_import(new QPushButton)
{
    // The initialiser list has already given the model a reference to *m_preview, so m_preview
    // must stay declared before m_model.
    setObjectName(QStringLiteral("csvImportDialog"));
    setMinimumSize(metrics::previewDialogWidth.px(), metrics::previewDialogHeight.px());
    QVBoxLayout* layout = formDialogLayout(this, QStringLiteral("Import Clients"), QStringLiteral("csvImportTitle"));

    // Which column fills which field.
    auto* mapping = new QGridLayout;
    metrics::setLayoutMetrics(mapping, metrics::Insets::all(metrics::none), metrics::s);
    // Each entry carries the value that mappingChanged passes to setColumn: the column's index, or
    // -1 for no column. A blank header at index 2 is offered as "Column 3".
    QList<ValueEntry> columns{{QStringLiteral("Not imported"), -1}};
    for (int i = 0; i < m_preview->headers().size(); ++i) {
        const QString header = m_preview->headers().at(i);
        columns.append({header.isEmpty() ? QStringLiteral("Column ") + QString::number(i + 1) : header, i});
    }
    constexpr int perLine = 4;
    QWidget* previous = nullptr;
    for (std::size_t i = 0; i < clientimport::kFieldCount; ++i) {
        const Field field = clientimport::fields()[i];
        auto* combo = new QComboBox;
        combo->setObjectName(mappingName(field));
        combo->setAccessibleName(clientimport::fieldLabel(field) + QStringLiteral(" column"));
        fillValueCombo(combo, columns, m_preview->column(field));
        // Stored by position here but looked up by the field's value in mappingChanged and
        // mappingCombo, so fields() must list the fields in enumerator order.
        m_mapping[i] = combo;
        const int line = static_cast<int>(i) / perLine;
        const int place = static_cast<int>(i) % perLine;
        auto* cell = new QVBoxLayout;
        metrics::setLayoutSpacing(cell, metrics::xxs);
        cell->addWidget(fieldCaption(clientimport::fieldLabel(field), combo));
        cell->addWidget(combo);
        mapping->addLayout(cell, line, place);
        // Connected only after the first value is set. Otherwise filling a combo would run
        // mappingChanged, which walks all of m_mapping while later entries are still null.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, field] { mappingChanged(field); });
    }
    layout->addLayout(mapping);
    // setTabOrder needs both widgets in one window, so the chain starts after the grid has joined
    // the dialog's layout. The last combo stays in previous and leads on to the table.
    for (QComboBox* combo : m_mapping) {
        if (previous)
            setTabOrder(previous, combo);
        previous = combo;
    }

    // The rows.
    m_table->setObjectName(QStringLiteral("csvImportTable"));
    m_table->setAccessibleName(QStringLiteral("Rows of the file"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->setWordWrap(false);
    // Widths are fitted once, to the rows of the model set above; a later mapping change does not
    // refit them, but the user can drag them.
    m_table->resizeColumnsToContents();
    layout->addWidget(m_table, 1);
    m_summary->setObjectName(QStringLiteral("csvImportSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    addFormButtons(layout, m_cancel, QStringLiteral("csvImportCancel"), m_import, QStringLiteral("csvImportButton"));
    if (previous)
        setTabOrder(previous, m_table);
    setTabOrder(m_table, m_cancel);
    setTabOrder(m_cancel, m_import);

    connect(m_model, &ClientImportModel::choicesChanged, this, &CsvImportDialog::updateCounts);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_import, &QPushButton::clicked, this, &CsvImportDialog::import);
    // Space ticks or clears the box of the current row, whichever of its cells is current; Enter, as in
    // every form dialog, presses the default button.
    m_table->installEventFilter(this);
    // No signal has been sent yet, so without this call the summary and the import button would
    // start without text.
    updateCounts();
}

bool CsvImportDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        const QModelIndex current = m_table->currentIndex();
        if (current.isValid()) {
            const QModelIndex box = m_model->index(current.row(), ClientImportModel::chosenColumn);
            // A row that cannot be chosen has no box, so Space does nothing there. Going through
            // setData sends the same signals as a mouse click.
            if (m_model->flags(box).testFlag(Qt::ItemIsUserCheckable))
                m_model->setData(box, box.data(Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked,
                                 Qt::CheckStateRole);
        }
        // The key is consumed even when nothing was toggled. Passed on, it would reach the table's
        // own handling, which toggles a current box cell again and undoes the change.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CsvImportDialog::mappingChanged(Field field)
{
    m_preview->setColumn(field, comboValue(m_mapping[static_cast<std::size_t>(field)]).toInt());
    // A column taken by this field leaves the one it served: every drop-down shows the mapping as it is now.
    for (std::size_t i = 0; i < clientimport::kFieldCount; ++i) {
        // Without the blocker each corrected combo would emit currentIndexChanged and enter
        // mappingChanged again.
        const QSignalBlocker block(m_mapping[i]);
        setComboValue(m_mapping[i], m_preview->column(clientimport::fields()[i]));
    }
    // Comes last, once preview and drop-downs agree; its choicesChanged also refreshes the counts.
    m_model->rowsReevaluated();
}

void CsvImportDialog::updateCounts()
{
    int problems = 0;
    int duplicates = 0;
    for (const clientimport::Row& row : m_preview->rows()) {
        problems += row.problem.isEmpty() ? 0 : 1;
        // A row with a problem is not counted as a duplicate too, but a ticked duplicate also
        // counts as chosen, so the figures need not add up. Ten rows with 2 problems, 3 duplicates
        // and 5 new ones, with the new ones and one duplicate ticked, give 6 to import, 2 with
        // problems and 3 duplicates.
        duplicates += row.problem.isEmpty() && !row.duplicate.isEmpty() ? 1 : 0;
    }
    const int chosen = m_preview->chosenCount();
    const auto count = [](int n, const char* one, const char* many) -> QString {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    m_summary->setText(count(static_cast<int>(m_preview->rows().size()), "row", "rows") + QStringLiteral(": ") +
                       count(chosen, "to import", "to import") + QStringLiteral(", ") +
                       count(problems, "with a problem", "with problems") + QStringLiteral(", ") +
                       count(duplicates, "looks like a client already stored or an earlier row",
                             "look like clients already stored or earlier rows") +
                       QStringLiteral(". Tick a duplicate to import it anyway."));
    m_import->setText(importButtonText(chosen));
    // Set explicitly, so it has to follow the text on each recount.
    m_import->setAccessibleName(m_import->text());
    m_import->setEnabled(chosen > 0);
}

void CsvImportDialog::import()
{
    // The button is disabled at zero; checking again means onImport is given at least one chosen
    // row however this is reached.
    if (m_preview->chosenCount() == 0)
        return;
    // Runs before accept, while the dialog and the preview it owns still exist. The callback gets
    // a reference, so it must copy what it needs beyond the dialog's life.
    m_onImport(*m_preview);
    accept();
}

} // namespace brightwick
