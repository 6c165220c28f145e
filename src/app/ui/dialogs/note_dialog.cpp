/*
 * Collects the text of a note and hands it, trimmed, to the callback given at construction. The
 * Save button and Ctrl+Enter, which the event filter catches in the text, both end in save(), so
 * the check for empty text sits in one place. The dialog closes as accepted only after the
 * callback has gone through; an empty text or a failed save leaves it open with the text as typed.
 */
#include "ui/dialogs/note_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

// The widgets start without a parent; the layout set on the dialog takes them in as they are
// added, and the dialog then deletes them. Only an empty `text` makes this "Add Note": a text of
// blanks alone still gives "Edit Note".
NoteDialog::NoteDialog(const QString& text, OnSave onSave, QWidget* parent)
    : QDialog(parent), m_onSave(std::move(onSave)), m_text(new QPlainTextEdit(text)),
      m_error(new ThemedLabel(QString(), TextStyle::bodySmall, ColorRole::danger)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))), m_save(new QPushButton(QStringLiteral("Save")))
{
    const QString title = text.isEmpty() ? QStringLiteral("Add Note") : QStringLiteral("Edit Note");
    setObjectName(QStringLiteral("noteDialog"));
    setWindowTitle(title);
    setAccessibleName(title);

    auto* layout = new QVBoxLayout(this);
    metrics::setLayoutMetrics(layout, metrics::dialogPadding, metrics::m);
    auto* heading = new ThemedLabel(title, TextStyle::titleLarge, ColorRole::text);
    heading->setObjectName(QStringLiteral("noteDialogTitle"));
    layout->addWidget(heading);

    auto* caption = new ThemedLabel(QStringLiteral("Note"), TextStyle::bodySmall, ColorRole::textMuted);
    caption->setBuddy(m_text);
    layout->addWidget(caption);
    m_text->setObjectName(QStringLiteral("noteText"));
    m_text->setAccessibleName(QStringLiteral("Note"));
    // Tab moves on to Cancel instead of typing a tab character, so the keyboard can leave the
    // field.
    m_text->setTabChangesFocus(true);
    m_text->setFixedWidth(metrics::dialogContent.px());
    m_text->setMinimumHeight(QFontMetrics(m_text->font()).lineSpacing() * 6);
    layout->addWidget(m_text);
    m_error->setObjectName(QStringLiteral("noteTextError"));
    m_error->hide();
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("noteDialogCancel"));
    m_cancel->setProperty(kButtonKindProperty, "text");
    m_cancel->setAutoDefault(false);
    m_save->setObjectName(QStringLiteral("noteDialogSave"));
    m_save->setToolTip(QStringLiteral("Save (Ctrl+Enter)"));
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    // setTabOrder() needs both widgets in the same window, so it comes after the layouts have
    // taken them in.
    setTabOrder(m_text, m_cancel);
    setTabOrder(m_cancel, m_save);
    m_text->setFocus();
    m_text->moveCursor(QTextCursor::End);

    m_text->installEventFilter(this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &NoteDialog::save);
}

bool NoteDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Enter in the text saves; Enter alone starts a new line.
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return is the main key and Enter the one on the keypad, which also carries a keypad
        // modifier. Testing the Control bit alone, not the whole set, lets both through.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            save();
            // Answering true keeps the key from the text field, so the note gets no extra line.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString NoteDialog::error() const
{
    // isVisibleTo() asks whether the label would show if the dialog did, so the answer also holds
    // before the dialog is on screen.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

void NoteDialog::save()
{
    const QString text = m_text->toPlainText().trimmed();
    if (text.isEmpty()) {
        m_error->setText(QStringLiteral("Required"));
        m_error->show();
        m_text->setAccessibleDescription(QStringLiteral("Required"));
        return;
    }
    // A save that fails (the note was deleted meanwhile, a full disk) keeps the text; the bar over the
    // dialog says why.
    if (m_onSave && !guarded(this, QStringLiteral("Saving"), [&] { m_onSave(text); }))
        return;
    accept();
}

} // namespace brightwick
