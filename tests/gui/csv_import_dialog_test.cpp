/*
 * Drives CSV import and export by simulated clicks and keys, then checks the widgets, the
 * providers and the files on disk. The fixture stores one client, writes a five-row CSV file and
 * puts a fake file chooser in place of the native dialogs. Import tests open a preview dialog on
 * that file, change it and compare the count on its button with what reaches the store. Export
 * tests point the chooser elsewhere first. The screens hold a pointer to the chooser, so its
 * answer has to be set before the click that asks for it.
 */
#include "ui/dialogs/csv_import_dialog.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "core/theme/kit_colors.h"
#include "platform/file_chooser.h"
#include "services/backup_service.h"
#include "services/client_import.h"
#include "support/fake_url_opener.h"
#include "support/io_faults.h"
#include "support/screen_fixture_gui.h"
#include "ui/screens/clients_screen.h"
#include "ui/screens/csv_actions.h"
#include "ui/screens/invoices_screen.h"
#include "ui/screens/settings/data_section.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/settings_rows.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {
namespace {

using clientimport::Field;

// Answers the paths a test sets, and remembers what it was asked.
class FakeFileChooser final : public FileChooser {
public:
    // One path serves all three kinds of question, folder, open and save; it is read at each call,
    // so a test can change it between clicks.
    QString answer;
    // Written by chooseSaveFile alone; choosing a folder or a file to open leaves it as it was.
    QString lastSuggested;
    int asked = 0;
    // The comma expression counts the call first and then yields the answer.
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return ++asked, answer; }
    QString chooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override
    {
        return ++asked, answer;
    }
    QString chooseSaveFile(QWidget*, const QString&, const QString& suggested, const QString&) override
    {
        // Kept apart from the answer, so a test can check the proposed name while the export goes
        // to another one.
        lastSuggested = suggested;
        return ++asked, answer;
    }
};

// GoogleTest builds a new fixture for each test, so each starts with its own folder, CSV file and
// chooser, and may overwrite them freely.
class CsvImportDialogTest : public test::ScreenFixture {
protected:
    void SetUp() override
    {
        // The base goes first: the client, the screen and the navigation below all rest on its
        // providers and navigator.
        ScreenFixture::SetUp();
        addClientAndHome(); // Ada Lovelace, ada@example.com, 555-0100, at 1 Elm St
        // The screen gets the chooser's address, not a copy, which is why files.answer can still
        // change after this line.
        screen = new ClientsScreen(providers, navigator, {.files = &files});
        showRoot(screen, 1100, 800);
        path = QDir(out.path()).filePath("clients.csv");
        // Model rows count from 0 below the header. Rows 0 and 4 are complete; row 1 has an e-mail
        // domain without a dot; row 2 repeats Ada's e-mail in other letter case, so it matches
        // only if case is ignored; row 3 has a comma inside a quoted name and letters after its
        // phone number.
        test::writeFileBytes(path.toStdString(),
                             "Full name,E-mail,Mobile,Street,City,State,Zip code\r\n"
                             "Zoë Ångström,zoe@example.com,(207) 555-0142,12 Harbor Rd,Portland,ME,04101\r\n"
                             "Marcus Lee,marcus.lee@example,(207) 555-0150,,,,\r\n"
                             "Ada L.,ADA@example.com,,,,,\r\n"
                             "\"Becker, Tom\",tom@example.com,555-0100 ext,,,,\r\n"
                             "Elena García,elena@example.com,+1 207 555 0177,3 Birch Ln,Bath,ME,04530\r\n");
        files.answer = path;
    }

    // Opens the preview through the clients list's overflow menu, as the user does.
    CsvImportDialog* openFromMenu()
    {
        QTest::mouseClick(screen->findChild<QToolButton*>("clientsMoreButton"), Qt::LeftButton);
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. For the
        // same reason callers test the returned dialog for null themselves.
        EXPECT_EQ(menuTexts(screen, "clientsMoreMenu"), QStringList({"Export CSV…", "Import CSV…"}));
        // Entries are chosen by position: "0" exports and "1" imports.
        choose(screen, "clientsMoreMenu", "1");
        return findDialog<CsvImportDialog>("csvImportDialog");
    }
    QString cell(CsvImportDialog* dialog, int row, int column)
    {
        // data() without a role asks for the display role, the text the table shows.
        return dialog->model()->index(row, column).data().toString();
    }
    void clickBox(CsvImportDialog* dialog, int row)
    {
        QTableView* table = dialog->table();
        // visualRect answers in viewport coordinates, so the click below goes to the viewport and
        // not to the table itself.
        const QRect rect = table->visualRect(dialog->model()->index(row, ClientImportModel::chosenColumn));
        // The check box sits at the left of its cell.
        const QPoint box(rect.left() + rect.height() / 2, rect.center().y());
        // Half the row height in from the left lands on the box: in a cell 30 pixels high, 15
        // pixels from its left edge.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box);
    }
    static void saveShot(QWidget* widget, const char* name)
    {
        // Pictures are written when the variable names a folder; an ordinary run saves none.
        if (qEnvironmentVariableIsSet("BRIGHTWICK_SCREENSHOTS"))
            widget->grab().save(qEnvironmentVariable("BRIGHTWICK_SCREENSHOTS") + "/" + name + ".png");
    }

    // Holds the input file and the exports; QTemporaryDir removes the folder with its contents
    // when the fixture is destroyed.
    QTemporaryDir out;
    FakeFileChooser files;
    ClientsScreen* screen = nullptr;
    // The input file, kept apart from files.answer so that a test can point the chooser back at it
    // after an export.
    QString path;
};

// One preview is followed from opening to import, so each count builds on the steps before it: 2
// rows chosen at first (Zoë and Elena), 3 with the duplicate, 4 once Tom's phone is no longer
// read. Moving a step changes the numbers after it.
TEST_F(CsvImportDialogTest, ThePreviewShowsProblemsAndDuplicatesAndWritesNothingUntilImport)
{
    CsvImportDialog* dialog = openFromMenu();
    ASSERT_NE(dialog, nullptr);
    // Stays attached while the boxes and mappings change below, checking the model at its signals;
    // in Warning mode a broken rule is logged instead of aborting the run.
    QAbstractItemModelTester tester(dialog->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(dialog->model()->rowCount(), 5);
    EXPECT_EQ(cell(dialog, 0, ClientImportModel::nameColumn), "Zoë Ångström");
    // Four columns make one cell: commas between street, city and state, but a space before the
    // zip code.
    EXPECT_EQ(cell(dialog, 0, ClientImportModel::addressColumn), "12 Harbor Rd, Portland, ME 04101");
    EXPECT_EQ(cell(dialog, 0, ClientImportModel::noteColumn), "New client");
    EXPECT_EQ(cell(dialog, 1, ClientImportModel::noteColumn), "Unreadable e-mail");
    EXPECT_EQ(cell(dialog, 2, ClientImportModel::noteColumn), "Same e-mail as Ada Lovelace");
    EXPECT_EQ(cell(dialog, 3, ClientImportModel::noteColumn), "Unreadable phone");
    EXPECT_EQ(cell(dialog, 3, ClientImportModel::nameColumn), "Becker, Tom");
    // The expected colour is worked out from the current theme, so the check tells danger from
    // warning without fixing an RGB value.
    EXPECT_EQ(dialog->model()->index(1, ClientImportModel::noteColumn).data(Qt::ForegroundRole).value<QColor>(),
              kitColor(textOnSurface(currentTallowColors(), ColorRole::danger)));
    EXPECT_EQ(dialog->model()->index(2, ClientImportModel::noteColumn).data(Qt::ForegroundRole).value<QColor>(),
              kitColor(textOnSurface(currentTallowColors(), ColorRole::warning)));
    // Five rows, less the two with problems, less the duplicate, which starts unticked.
    EXPECT_EQ(dialog->importButton()->text(), "Import 2 clients");
    saveShot(dialog, "csv-import-preview");

    // The duplicate is chosen by its box, and the count follows; a problem row has no box to tick.
    clickBox(dialog, 2);
    EXPECT_EQ(dialog->importButton()->text(), "Import 3 clients");
    EXPECT_EQ(dialog->model()->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    clickBox(dialog, 1);
    EXPECT_EQ(dialog->importButton()->text(), "Import 3 clients");
    clickBox(dialog, 0);
    EXPECT_EQ(dialog->importButton()->text(), "Import 2 clients");
    // Zoë's row is ticked again, so the steps below start from 3 chosen rows.
    clickBox(dialog, 0);

    // The phone read from no column: the row with the unreadable phone can go in.
    QComboBox* phone = dialog->mappingCombo(Field::phone);
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->currentText(), "Mobile");
    phone->setCurrentIndex(phone->findText("Not imported"));
    // The phone was the row's one problem, so the new mapping clears it and also chooses the row:
    // 3 + 1 = 4. Row 1 stays out because of its e-mail.
    EXPECT_EQ(cell(dialog, 3, ClientImportModel::noteColumn), "New client");
    EXPECT_EQ(dialog->importButton()->text(), "Import 4 clients");
    // The street column taken for the city leaves the street unmapped.
    QComboBox* city = dialog->mappingCombo(Field::city);
    city->setCurrentIndex(city->findText("Street"));
    EXPECT_EQ(dialog->mappingCombo(Field::address)->currentText(), "Not imported");
    // State and zip code are still mapped here, yet without a street the address cell stays empty.
    EXPECT_EQ(cell(dialog, 0, ClientImportModel::addressColumn), "");
    // Both mappings are put back before the import, since the properties counted below come from
    // these addresses.
    city->setCurrentIndex(city->findText("City"));
    dialog->mappingCombo(Field::address)->setCurrentIndex(dialog->mappingCombo(Field::address)->findText("Street"));

    EXPECT_EQ(providers.clientListProvider().state().size(), 1U);
    const QString backupFolder = providers.backupServiceProvider().folder();
    // No backup exists yet, so the single one found later must come from the import.
    EXPECT_TRUE(BackupService::list(backupFolder).empty());

    QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // Ada plus the four chosen rows; Marcus, with the unreadable e-mail, is left out.
    EXPECT_EQ(providers.clientListProvider().state().size(), 5U);
    // Ada L. and Tom have no street in the file and so bring no property.
    EXPECT_EQ(providers.propertyListProvider().state().size(), 3U); // Ada's home, Zoë's and Elena's
    EXPECT_EQ(screen->model()->rowCount(), 5);
    const auto backups = BackupService::list(backupFolder);
    ASSERT_EQ(backups.size(), 1U);
    EXPECT_EQ(backups.front().kind, BackupKind::beforeChange);
    EXPECT_FALSE(backups.front().damaged);
    ASSERT_NE(MessageBar::current(screen), nullptr);
    // Compared by its start, because the text ends in a backup path that differs from run to run.
    EXPECT_TRUE(MessageBar::current(screen)->text().startsWith("Imported 4 clients. A backup was saved to "))
        << MessageBar::current(screen)->text().toStdString();
}

// Space acts on the whole row, whether the current cell is the name or the box. Ticking row 2 and
// unticking row 0 leaves Ada L. and Elena, so the store ends with 1 + 2 = 3 clients.
TEST_F(CsvImportDialogTest, TheKeyboardTicksARowAndImports)
{
    CsvImportDialog* dialog = openFromMenu();
    ASSERT_NE(dialog, nullptr);
    QTableView* table = dialog->table();
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentIndex(dialog->model()->index(2, ClientImportModel::nameColumn));
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_EQ(dialog->importButton()->text(), "Import 3 clients");
    table->setCurrentIndex(dialog->model()->index(0, ClientImportModel::chosenColumn));
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_EQ(dialog->importButton()->text(), "Import 2 clients");
    // A row that cannot go in stays out whatever the keys do.
    table->setCurrentIndex(dialog->model()->index(1, ClientImportModel::nameColumn));
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_EQ(dialog->importButton()->text(), "Import 2 clients");
    // Enter presses "Import 2 clients", as in every form dialog.
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(providers.clientListProvider().state().size(), 3U);
}

// Covers two ways out that must leave the store as it was: cancelling, and a write error in an
// import that touches both clients and properties.
TEST_F(CsvImportDialogTest, CancelAndAFailedWriteChangeNothing)
{
    CsvImportDialog* dialog = openFromMenu();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(providers.clientListProvider().state().size(), 1U);

    // The default choice is enough for the fault below: Zoë and Elena both have addresses, so
    // properties are written as well as clients.
    dialog = openFromMenu();
    ASSERT_NE(dialog, nullptr);
    {
        test::IoFaults faults;
        // The clients' new file is ready; the properties' one fails as it is flushed (a full disk).
        faults.failWhere(io::Call::SyncData, "properties.boxc", ENOSPC);
        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    }
    ASSERT_NE(MessageBar::current(screen), nullptr);
    EXPECT_TRUE(MessageBar::current(screen)->text().startsWith("Import failed: "))
        << MessageBar::current(screen)->text().toStdString();
    // Refreshed first, so the count does not rest on what the list holder kept from before the
    // failure.
    providers.clientListProvider().refresh();
    EXPECT_EQ(providers.clientListProvider().state().size(), 1U);
}

// Calls the import function directly, past menu and chooser. A null result means that no dialog
// was made; the reason is then in the screen's message bar.
TEST_F(CsvImportDialogTest, AFileThatIsNoTableSaysWhyAndOpensNoPreview)
{
    test::writeFileBytes(path.toStdString(), "Name\r\n\"never closed\r\n");
    EXPECT_EQ(importClientsFromFile(screen, providers, path), nullptr);
    ASSERT_NE(MessageBar::current(screen), nullptr);
    EXPECT_EQ(MessageBar::current(screen)->text(),
              "Import failed: line 2: a quoted field is not closed before the end of the file");
    // One byte over the limit, taken from csv::Limits so the test follows a change there; the "5
    // MB" in the message is fixed text and would need changing by hand.
    test::writeFileBytes(path.toStdString(), std::string(csv::Limits{}.maxBytes + 1, 'a'));
    EXPECT_EQ(importClientsFromFile(screen, providers, path), nullptr);
    EXPECT_EQ(MessageBar::current(screen)->text(), "Import failed: The file is larger than 5 MB");
}

TEST_F(CsvImportDialogTest, ListMenusExportTheirListAndInvoicesTheirPayments)
{
    files.answer = QDir(out.path()).filePath("my-clients.csv");
    QTest::mouseClick(screen->findChild<QToolButton*>("clientsMoreButton"), Qt::LeftButton);
    choose(screen, "clientsMoreMenu", "0");
    EXPECT_TRUE(files.lastSuggested.endsWith(".csv"));
    EXPECT_TRUE(QFileInfo(files.lastSuggested).fileName().startsWith("clients-"));
    const std::string bytes = test::readFileBytes(files.answer.toStdString());
    // First and last name go out as separate columns.
    EXPECT_NE(bytes.find("Ada,Lovelace"), std::string::npos);
    ASSERT_NE(MessageBar::current(screen), nullptr);
    EXPECT_EQ(MessageBar::current(screen)->text(), "Exported 1 client to " + files.answer);

    // This screen replaces the clients screen as root, so `screen` is not used past this point.
    auto* invoices = new InvoicesScreen(providers, navigator, {.files = &files});
    navigator.setRoot(invoices);
    files.answer = QDir(out.path()).filePath("books"); // ".csv" is added
    QTest::mouseClick(invoices->findChild<QToolButton*>("invoicesMoreButton"), Qt::LeftButton);
    choose(invoices, "invoicesMoreMenu", "0");
    EXPECT_TRUE(QFileInfo::exists(QDir(out.path()).filePath("books.csv")));
    // One answer from the chooser gives two files; the second name is the first with "-payments"
    // before the extension.
    EXPECT_TRUE(QFileInfo::exists(QDir(out.path()).filePath("books-payments.csv")));
}

TEST_F(CsvImportDialogTest, SettingsExportEveryListIntoAFolderAndImportClients)
{
    test::FakeUrlOpener opener;
    auto* data = new DataSection(providers, navigator, opener, {}, &files);
    showRoot(data, 900, 700);
    files.answer = out.path();
    QTest::mouseClick(data->csvExportRow(), Qt::LeftButton);
    // The folder also holds clients.csv, and the new folder's name varies after its prefix, so it
    // is found by pattern among directories.
    const QStringList folders = QDir(out.path()).entryList({"Brightwick-CSV-*"}, QDir::Dirs);
    // Stops the test here if no folder was made, because front() on an empty list is undefined.
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(QDir(QDir(out.path()).filePath(folders.front())).entryList(QDir::Files).size(), 6);
    ASSERT_NE(MessageBar::current(data), nullptr);
    EXPECT_TRUE(MessageBar::current(data)->text().startsWith("Exported every list as CSV to "));

    // Back from a folder to the CSV file, since the same chooser now answers for a file to open.
    files.answer = path;
    QTest::mouseClick(data->csvImportRow(), Qt::LeftButton);
    EXPECT_NE(findDialog<CsvImportDialog>("csvImportDialog"), nullptr);
}

} // namespace
} // namespace brightwick
