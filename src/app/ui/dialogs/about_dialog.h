#pragma once
// "About Brightwick": the version, the data folder with "Open Folder" (through the URL opener), and the
// libraries and fonts the program ships with their licences; "Close".

#include <QDialog>

class QPushButton;

namespace brightwick {

class ThemedLabel;
class UrlOpener;

class AboutDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutDialog)

public:
    AboutDialog(UrlOpener& opener, QString dataFolder, QWidget* parent = nullptr);

    // Opens the dialog window-modal over `parent`'s window and returns at once.
    static AboutDialog* open(QWidget* parent, UrlOpener& opener, const QString& dataFolder);

    QPushButton* openFolderButton() const { return m_openFolder; } // objectName "aboutOpenFolder"
    QPushButton* closeButton() const { return m_close; }           // objectName "aboutClose"

private:
    void openFolder();

    UrlOpener& m_opener;
    QString m_dataFolder;
    QPushButton* m_openFolder;
    QPushButton* m_close;
};

} // namespace brightwick
