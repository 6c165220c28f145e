/*
 * Builds the About window once, in the constructor, as a single column: version, tagline, data
 * folder row, a grid with one row per shipped part, and the Close button. The static open function
 * creates it on the heap over the caller's top-level window and hands it to the shared modal
 * helper. After that only two clicks matter: Close accepts the dialog, and Open Folder sends the
 * stored path to the URL opener, with a message bar if that is refused. The opener is held by
 * reference, so it must outlive the dialog.
 */
#include "ui/dialogs/about_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "platform/url_opener.h"
#include "ui/widgets/form_dialog.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/theme_text.h"
#include "views/about_views.h"

namespace brightwick {

namespace {

// The label is created without a parent, so the caller must add it to a layout, which gives it
// one. Object names need not be unique: the grid below uses the same three names in each row.
ThemedLabel* label(const QString& text, TextStyle style, ColorRole role, const QString& objectName)
{
    auto* out = new ThemedLabel(text, style, role);
    out->setObjectName(objectName);
    return out;
}

} // namespace

// Both buttons are created in the initializer list because the body passes the folder button to
// its caption before placing it. The path argument has been moved from by then, so the body must
// read the member instead.
AboutDialog::AboutDialog(UrlOpener& opener, QString dataFolder, QWidget* parent)
    : QDialog(parent), m_opener(opener), m_dataFolder(std::move(dataFolder)),
      m_openFolder(new QPushButton(QStringLiteral("Open Folder"))), m_close(new QPushButton(QStringLiteral("Close")))
{
    setObjectName(QStringLiteral("aboutDialog"));
    QVBoxLayout* layout = formDialogLayout(this, QStringLiteral("About Brightwick"), QStringLiteral("aboutTitle"));
    QVBoxLayout* column = addFormColumn(layout, metrics::s);

    ThemedLabel* version =
        label(aboutVersionText(), TextStyle::bodyMedium, ColorRole::text, QStringLiteral("aboutVersion"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(version);
    ThemedLabel* tagline = label(QStringLiteral("A privacy-first cleaning business management platform. No cloud, "
                                                "no tracking, no vendor lock-in."),
                                 TextStyle::bodySmall, ColorRole::textMuted, QStringLiteral("aboutTagline"));
    tagline->setWordWrap(true);
    column->addWidget(tagline);

    metrics::addSpacing(column, metrics::s);
    ThemedLabel* folderCaption = fieldCaption(QStringLiteral("Data folder"), m_openFolder);
    column->addWidget(folderCaption);
    auto* folderRow = new QHBoxLayout;
    metrics::setLayoutSpacing(folderRow, metrics::s);
    ThemedLabel* folder = label(m_dataFolder, TextStyle::bodySmall, ColorRole::text, QStringLiteral("aboutDataFolder"));
    folder->setWordWrap(true);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folder->setAccessibleName(QStringLiteral("Data folder"));
    folderRow->addWidget(folder, 1);
    m_openFolder->setObjectName(QStringLiteral("aboutOpenFolder"));
    m_openFolder->setAccessibleName(QStringLiteral("Open the data folder"));
    m_openFolder->setIcon(icons::icon(QStringLiteral("folder_open"), roleColor(ColorRole::accent)));
    m_openFolder->setProperty(kButtonKindProperty, "outlined");
    // Push buttons in a dialog are auto-default unless told otherwise. With this off, Enter goes
    // to the default button, Close, even while this one has the focus.
    m_openFolder->setAutoDefault(false);
    // A long path wraps over several lines; top alignment keeps the button level with the first.
    folderRow->addWidget(m_openFolder, 0, Qt::AlignTop);
    column->addLayout(folderRow);

    metrics::addSpacing(column, metrics::s);
    column->addWidget(label(QStringLiteral("Made with"), TextStyle::labelMedium, ColorRole::textMuted,
                            QStringLiteral("aboutLicencesCaption")));
    // The grid sits in a widget of its own because a layout cannot carry an accessible name.
    auto* licences = new QWidget;
    licences->setObjectName(QStringLiteral("aboutLicences"));
    licences->setAccessibleName(QStringLiteral("Libraries and fonts with their licences"));
    auto* grid = new QGridLayout(licences);
    grid->setContentsMargins(0, 0, 0, 0);
    metrics::setLayoutSpacing(grid, metrics::xs);
    // Column 1, the wrapping description, takes the spare width, so names and licences keep their
    // natural size.
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const ShippedPart& part : shippedParts()) {
        auto* name = label(part.name, TextStyle::bodySmall, ColorRole::text, QStringLiteral("aboutPartName"));
        name->setBold(true);
        grid->addWidget(name, row, 0);
        ThemedLabel* use = label(part.use, TextStyle::bodySmall, ColorRole::textMuted, QStringLiteral("aboutPartUse"));
        use->setWordWrap(true);
        grid->addWidget(use, row, 1);
        grid->addWidget(label(part.licence, TextStyle::bodySmall, ColorRole::text, QStringLiteral("aboutPartLicence")),
                        row, 2, Qt::AlignRight);
        // Moves on only after all three cells are placed, so a part's name, use and licence share
        // a row: the first part fills row 0, the second row 1.
        ++row;
    }
    column->addWidget(licences);
    ThemedLabel* texts =
        label(QStringLiteral("The package keeps the licence texts in /usr/share/doc/brightwick/copyright."),
              TextStyle::bodySmall, ColorRole::textMuted, QStringLiteral("aboutCopyrightFile"));
    texts->setWordWrap(true);
    column->addWidget(texts);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close->setObjectName(QStringLiteral("aboutClose"));
    m_close->setDefault(true);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_openFolder, &QPushButton::clicked, this, &AboutDialog::openFolder);
    // With the focus here, Space as well as Enter closes the dialog right after it opens.
    m_close->setFocus(Qt::OtherFocusReason);
}

AboutDialog* AboutDialog::open(QWidget* parent, UrlOpener& opener, const QString& dataFolder)
{
    auto* dialog = new AboutDialog(opener, dataFolder, parent ? parent->window() : nullptr);
    openModal(dialog);
    return dialog;
}

void AboutDialog::openFolder()
{
    // The path has to become a file URL first; the conversion also escapes characters such as "#"
    // that would otherwise end the path. A refusal leaves the dialog open.
    if (!m_opener.openUrl(QUrl::fromLocalFile(m_dataFolder)))
        MessageBar::show(this, QStringLiteral("Could not open the folder: no file manager accepted it"));
}

} // namespace brightwick
