/*
 * Builds the update dialog from an UpdateOffer and draws it in fixed colours instead of the
 * theme's. The window is frameless and translucent, so the dialog, its notes box and its buttons
 * each paint their own panel through paintPanel(). The constructor lays everything out and wires
 * the buttons; open() adds the modal display and puts the focus on Download. Later only rejects
 * the dialog, while Download accepts it first and then runs the callback kept from the offer.
 */
#include "ui/dialogs/update_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

constexpr metrics::Length kDialogRadius{12};

// Uses fromRgba() so that the alpha byte of a 0xAARRGGBB constant counts; QColor's own QRgb
// constructor ignores it. The constants of UpdateDialog carry 0xFF there and come out opaque.
QColor fixed(QRgb argb)
{
    return QColor::fromRgba(argb);
}

// Sets the colour on the label's own palette, in the WindowText role QLabel draws plain text with,
// so the theme's text colour does not show. The parent may be null: a layout installed on a widget
// adopts the label later.
QLabel* fixedLabel(const QString& text, const QColor& color, QFont font, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A button painted in the dialog's fixed colours: raised (a filled accent panel, black text) or text only.
class FixedButton final : public QPushButton {
public:
    FixedButton(const QString& text, const QString& iconName, bool raised)
        : QPushButton(text), m_iconName(iconName), m_raised(raised)
    {
        setCursor(Qt::PointingHandCursor);
        setFont(styleFont(TextStyle::labelLarge));
    }

    QSize sizeHint() const override
    {
        // This local does not hide the `metrics` namespace, because a name before `::` is looked
        // up among namespaces and types only.
        const QFontMetrics metrics(font());
        int width = metrics.horizontalAdvance(text()) + 2 * metrics::l.px();
        // The icon and gap added here must match what paintEvent() reserves, or the centred
        // content no longer fits the padding.
        if (!m_iconName.isEmpty())
            width += metrics::iconSmall.px() + metrics::s.px();
        return {width, std::max(metrics.height() + 2 * metrics::s.px(), metrics::buttonTarget.px())};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = fixed(UpdateDialog::kAccent);
        // A raised button always has its panel and darkens it while pressed; a text-only one shows
        // a faint white panel only under the mouse.
        if (m_raised)
            paintPanel(painter, rect(),
                       {isDown() ? accent.darker(115) : accent, Qt::transparent, metrics::controlRadius});
        else if (underMouse())
            paintPanel(painter, rect(), {QColor(255, 255, 255, 20), Qt::transparent, metrics::controlRadius});
        // The rectangle is inset by 1 because the 2-pixel pen is centred on it: the ring then
        // covers pixels 0 to 2 from the edge and is not clipped.
        if (hasFocus() && showsFocusRing(this)) {
            painter.setPen(QPen(m_raised ? QColor(Qt::white) : accent, 2));
            painter.setBrush(Qt::NoBrush);
            const qreal r = metrics::controlRadius.px();
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r, r);
        }
        const QColor ink = m_raised ? QColor(Qt::black) : fixed(UpdateDialog::kSecondary);
        const QFontMetrics metrics(font());
        const int iconSize = m_iconName.isEmpty() ? 0 : metrics::iconSmall.px();
        const int gap = m_iconName.isEmpty() ? 0 : metrics::s.px();
        const int content = iconSize + gap + metrics.horizontalAdvance(text());
        // Icon, gap and text are centred as one block: in a button 120 wide, content of 80 starts
        // at x = 20, and the text follows after the icon and gap.
        int x = (width() - content) / 2;
        if (iconSize > 0) {
            painter.drawPixmap(x, (height() - iconSize) / 2,
                               icons::pixmap(m_iconName, ink, iconSize, devicePixelRatioF()));
            x += iconSize + gap;
        }
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QString m_iconName;
    bool m_raised;
};

// The release notes on their darker rounded panel.
class NotesBox final : public QWidget {
public:
    explicit NotesBox(const QString& notes)
    {
        setObjectName(QStringLiteral("updateNotes"));
        auto* layout = new QVBoxLayout(this);
        metrics::setLayoutMetrics(layout, metrics::Insets::all(metrics::m));
        QLabel* label = fixedLabel(notes, fixed(UpdateDialog::kSecondary), styleFont(TextStyle::bodySmall));
        label->setObjectName(QStringLiteral("updateNotesText"));
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }

protected:
    // A plain QWidget subclass has no background of its own, so the panel is drawn here; the
    // label, being a child, is painted on top of it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintPanel(painter, rect(), {fixed(UpdateDialog::kNotesBackground), Qt::transparent, metrics::cardRadius});
    }
};

} // namespace

// Takes its own copy of the download callback, since `offer` is only a reference and the dialog
// stays up after open() returns. The buttons start without a parent and get one when their row
// joins the dialog's layout.
UpdateDialog::UpdateDialog(const UpdateOffer& offer, QWidget* parent)
    : QDialog(parent), m_runDownload(offer.download),
      m_later(new FixedButton(QStringLiteral("Later"), QString(), false)),
      m_download(new FixedButton(QStringLiteral("Download"), QStringLiteral("download"), true))
{
    setObjectName(QStringLiteral("updateDialog"));
    setWindowTitle(QStringLiteral("Update Available"));
    setAccessibleName(QStringLiteral("Update Available"));
    // Translucency leaves the corners outside the rounded panel see-through; paintEvent() must
    // therefore supply the whole background.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlag(Qt::FramelessWindowHint);

    auto* layout = new QVBoxLayout(this);
    metrics::setLayoutMetrics(layout, metrics::dialogPadding, metrics::l);

    auto* heading = new QHBoxLayout;
    metrics::setLayoutSpacing(heading, metrics::s);
    auto* icon = new QLabel;
    const int iconSize = metrics::icon.px();
    icon->setPixmap(icons::pixmap(u"system_update", fixed(kAccent), iconSize, devicePixelRatioF()));
    icon->setFixedSize(iconSize, iconSize);
    heading->addWidget(icon);
    QLabel* title = fixedLabel(QStringLiteral("Update Available"), Qt::white, styleFont(TextStyle::titleLarge));
    title->setObjectName(QStringLiteral("updateTitle"));
    heading->addWidget(title, 1);
    layout->addLayout(heading);

    QFont large = styleFont(TextStyle::titleLarge);
    large.setBold(true);
    QLabel* latest = fixedLabel(QStringLiteral("Brightwick v") + offer.info.latestVersion, fixed(kAccent), large);
    latest->setObjectName(QStringLiteral("updateLatest"));
    layout->addWidget(latest);
    QLabel* current = fixedLabel(QStringLiteral("Current: v") + offer.currentVersion, fixed(kSecondary),
                                 styleFont(TextStyle::bodyMedium));
    current->setObjectName(QStringLiteral("updateCurrent"));
    layout->addWidget(current);
    // Without release notes no box is built and m_notes stays null, which is what notesBox()
    // reports.
    if (!offer.info.releaseNotes.isEmpty()) {
        m_notes = new NotesBox(offer.info.releaseNotes);
        m_notes->setMinimumWidth(metrics::confirmTextWidth.px());
        layout->addWidget(m_notes);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_later->setObjectName(QStringLiteral("updateLater"));
    m_later->setAccessibleName(QStringLiteral("Later"));
    // Push buttons in a dialog are auto-default, so Later would take over as the default button on
    // getting focus. Turning that off keeps Download the default.
    m_later->setAutoDefault(false);
    m_download->setObjectName(QStringLiteral("updateDownload"));
    m_download->setAccessibleName(QStringLiteral("Download"));
    m_download->setDefault(true);
    buttons->addWidget(m_later);
    buttons->addWidget(m_download);
    layout->addLayout(buttons);
    setMinimumWidth(metrics::dialogContent.px());

    connect(m_later, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_download, &QPushButton::clicked, this, [this] {
        // Closed first, then the address is handed on.
        const auto download = m_runDownload;
        // The callback was copied to a local before this call, so running it does not read the
        // dialog's members after closing.
        accept();
        // Calling an empty std::function would throw, so an offer without a callback just closes
        // the dialog.
        if (download)
            download();
    });
}

UpdateDialog* UpdateDialog::open(QWidget* parent, const UpdateOffer& offer)
{
    // Uses the top-level window as parent, so a caller can pass any widget inside it; with a null
    // parent the dialog has none.
    auto* dialog = new UpdateDialog(offer, parent ? parent->window() : nullptr);
    openModal(dialog);
    dialog->m_download->setFocus(Qt::OtherFocusReason);
    return dialog;
}

void UpdateDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPanel(painter, rect(), {fixed(kBackground), Qt::transparent, kDialogRadius});
}

} // namespace brightwick
