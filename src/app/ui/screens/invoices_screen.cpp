/*
 * Shows the invoices as a list of cards and lets the user narrow, open, delete and create them.
 * rebuild() passes the providers' lists and the current filter to the model, the model turns an
 * invoice into texts, icon and colours by role, and the delegate paints from those roles without
 * seeing the record. Changes of the invoice list, the client list or the filter all end in
 * rebuild(), so the rows have one way in. The two filters, a status and "overdue", exclude each
 * other: setting one clears the other. Menus and questions carry an invoice id, since a row number
 * may point elsewhere by the time the user answers.
 */
#include "ui/screens/invoices_screen.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include "core/theme/kit_colors.h"
#include "providers/providers.h"
#include "ui/dialogs/add_invoice_dialog.h"
#include "ui/screens/add_records.h"
#include "ui/screens/csv_actions.h"
#include "ui/screens/invoice_detail_screen.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/floating_action_button.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/list_screen_frame.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/status_chip.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/undo_bar.h"
#include "ui/widgets/value_menu.h"
#include "views/record_names.h"

namespace brightwick {

namespace {

// sizeHint() and paint() both step by this gap; a different gap in one of them would make the text
// miss the height reserved for it.
constexpr metrics::Length kLineGap = recordcard::lineGap;

// Names both the card's button and the menu it opens. The spoken hint in InvoiceListModel::data()
// spells the same words out, so change the two together.
QString menuName()
{
    return QStringLiteral("Invoice actions");
}

// Shared by paint() and cardToolTip(), so the area that answers with a tool tip is exactly the
// area where the icon is drawn.
QRect statusIconRect(const QRect& card)
{
    return recordcard::leadingRect(card, metrics::iconLarge.px());
}

// sizeHint() measures with this font and paint() draws with it. Setting another font in one place
// would leave the title line too high or too low for its row.
QFont titleFont()
{
    QFont font = styleFont(TextStyle::bodyLarge);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The outstanding line is placed by the height of the plain bodySmall font, in sizeHint() and in
// paint(). A change of size here, rather than of weight, would need the same change there.
QFont outstandingFont()
{
    QFont font = styleFont(TextStyle::bodySmall);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// InvoiceListModel

InvoiceListModel::InvoiceListModel(QObject* parent) : RowListModel(parent) {}

// Filters the invoices in the order of the provider's list, lets setRows() bring the rows up to
// date, then announces texts that changed without their row changing. Two rows are equal when they
// hold the same invoice pointer, so a renamed client or a new day leaves the rows equal and has to
// be detected apart, by the client list's generation and by the date.
RowUpdate InvoiceListModel::setLists(const InvoiceListNotifier& invoices, const ClientListNotifier& clients,
                                     std::optional<InvoiceStatus> status, const DateTime& now, bool overdueOnly)
{
    std::vector<InvoiceRow> rows;
    rows.reserve(invoices.state().size());
    // An unset status and a false overdueOnly both let an invoice pass, so with neither filter the
    // whole list is taken. isOverdue() is reached only when the list is narrowed to the overdue
    // ones.
    for (const InvoicePtr& invoice : invoices.state())
        if ((!status || invoice->status == *status) && (!overdueOnly || isOverdue(*invoice, now)))
            rows.push_back({invoice});
    // A new "now" may turn any row overdue; a new client list may change any row's client.
    const bool namesChanged =
        m_clients != &clients || clients.generation() != m_clientsSeen || now.date() != m_now.date();
    // These three assignments have to stay between the comparison above, which needs the old
    // values, and setRows() below: a view that hears of changed rows calls data(), which reads the
    // new ones.
    m_now = now;
    // A borrowed pointer, read again at each later data() call, so the client list has to outlive
    // its use by this model.
    m_clients = &clients;
    m_clientsSeen = clients.generation();
    RowUpdate update = setRows(std::move(rows));
    // After a reset the views read everything again, so a second signal would be wasted. With no
    // rows, index(rowCount() - 1) would be index(-1), which is not a valid range end.
    if (namesChanged && !update.reset && rowCount() > 0) {
        // The roles named are those that depend on the client or on the date. The number, the due
        // line, the outstanding line and the status come from the invoice alone, so setRows() has
        // already dealt with them.
        Q_EMIT dataChanged(index(0), index(rowCount() - 1),
                           {Qt::AccessibleTextRole, ClientRole, IconRole, IconColorRole});
        // Replaces the count from setRows(), because the signal above covered the rows from first
        // to last: with 12 rows the caller is told 12, even if a single invoice was replaced.
        update.changed = rowCount();
    }
    return update;
}

// Gives null for a row that rowAt() does not find, so callers have to test the result.
InvoicePtr InvoiceListModel::invoiceAt(int row) const
{
    const InvoiceRow* found = rowAt(row);
    return found ? found->invoice : nullptr;
}

// Works each text out at the moment it is asked for and stores none of them. That is why
// setLists() must announce a change of client names or of the date itself.
QVariant InvoiceListModel::data(const QModelIndex& index, int role) const
{
    // Turns away invalid indexes and indexes with a parent. The unchecked dereference of rowAt()
    // below depends on it.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const InvoiceRow& row = *rowAt(index.row());
    const Invoice& invoice = *row.invoice;
    // Judged at the time given to the last setLists(), the same time the overdue filter used, so a
    // row's texts and its place in the list agree.
    const bool overdue = isOverdue(invoice, m_now);
    // A lambda, so roles that show no client skip the lookup. No client list yet and an id that is
    // not found both end as a null pointer, which gives the "Unknown" text. The raw pointer is
    // meant for this one expression and must not be kept.
    const auto client = [&] {
        return clientNameOrUnknown(m_clients ? m_clients->find(invoice.clientId).get() : nullptr);
    };
    const auto icon = [&] { return invoiceIcon(invoice.status, overdue); };
    switch (role) {
    case Qt::DisplayRole:
        return invoice.invoiceNumber;
    // Joins the parts with ", " and leaves out those that do not apply. A draft numbered 1042
    // without a client record and with nothing outstanding reads "1042, Draft, Unknown, Due: Jan
    // 5, 2025 | Total: $105.50"; the word "overdue" would follow the status.
    case Qt::AccessibleTextRole: {
        QString text = invoice.invoiceNumber + QStringLiteral(", ") + enumLabel(invoice.status);
        if (overdue)
            text += QStringLiteral(", overdue");
        text += QStringLiteral(", ") + client() + QStringLiteral(", ") + invoiceDueLine(invoice);
        if (const auto outstanding = invoiceOutstandingLine(invoice))
            text += QStringLiteral(", ") + *outstanding;
        return text;
    }
    case Qt::AccessibleDescriptionRole:
        return QStringLiteral("Button: Invoice actions. Right arrow moves to it, Enter presses; Enter on the card "
                              "opens the invoice.");
    case InvoiceIdRole:
        return invoice.id;
    case ClientRole:
        return client();
    case DueRole:
        return invoiceDueLine(invoice);
    case OutstandingRole:
        // No outstanding line becomes an empty text, and paint() takes the empty text as the sign
        // to draw two lines instead of three.
        return invoiceOutstandingLine(invoice).value_or(QString());
    case StatusRole:
        // Stored as a plain int; the delegate casts it back to InvoiceStatus. The icon's colour
        // role travels the same way.
        return static_cast<int>(invoice.status);
    case IconRole:
        return icon().name;
    case IconColorRole:
        return static_cast<int>(icon().role);
    default:
        return {};
    }
}

QHash<int, QByteArray> InvoiceListModel::roleNames() const
{
    // Starts from Qt's own names so that the standard roles keep theirs beside the ones added
    // here.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(InvoiceIdRole, "invoiceId");
    names.insert(ClientRole, "client");
    names.insert(DueRole, "due");
    names.insert(OutstandingRole, "outstanding");
    names.insert(StatusRole, "status");
    names.insert(IconRole, "icon");
    names.insert(IconColorRole, "iconColor");
    return names;
}

// ---------------------------------------------------------------------------------------------------
// InvoiceCardDelegate

InvoiceCardDelegate::InvoiceCardDelegate(QObject* parent) : CardDelegate(parent) {}

QSize InvoiceCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Every card has room for three subtitle lines, so rows are of one height.
    const QFontMetrics title(titleFont());
    const QFontMetrics small(styleFont(TextStyle::bodySmall));
    // The word is there only to get a chip's height; its width is not used. The title line is as
    // high as the taller of number and chip.
    const int titleHeight = std::max(title.height(), StatusChip::chipSize(QStringLiteral("Draft")).height());
    // Must stay the same sum as textHeight in paint() with three lines. With a title of 20, small
    // lines of 16 and a gap of 2 it is 20 + 48 + 6 = 74.
    const int text = titleHeight + 3 * small.height() + 3 * kLineGap.px();
    return recordcard::rowSize(option, text, metrics::iconLarge.px());
}

QRect InvoiceCardDelegate::cardRect(const QRect& rowRect) const
{
    return recordcard::cardRect(rowRect);
}

QRect InvoiceCardDelegate::menuButtonRect(const QRect& rowRect)
{
    return recordcard::buttonRect(rowRect);
}

// The part number given here comes back in two places: as the focused part in paint() and as the
// part argument of InvoicesScreen::activate().
QList<CardPart> InvoiceCardDelegate::parts(const QRect& rowRect, const QModelIndex&) const
{
    return {{menuPart, menuButtonRect(rowRect), menuName()}};
}

QString InvoiceCardDelegate::cardToolTip(const QRect& rowRect, const QPoint& point, const QModelIndex& index) const
{
    if (!statusIconRect(cardRect(rowRect)).contains(point))
        return {};
    // The danger colour stands for "overdue" and is tested before the status, because the stored
    // status alone does not say that the due date has passed. An icon given that colour for
    // another reason would get the same tool tip.
    const auto role = static_cast<ColorRole>(index.data(InvoiceListModel::IconColorRole).toInt());
    if (role == ColorRole::danger)
        return QStringLiteral("Overdue");
    return enumLabel(static_cast<InvoiceStatus>(index.data(InvoiceListModel::StatusRole).toInt()));
}

void InvoiceCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Gives the card's rectangle and the part that has the focus, which decides below whether the
    // menu button is drawn as focused.
    const auto [card, focused] = recordcard::beginCard(*painter, option, index, *this);
    const TallowThemeExtension colors = currentTallowColors();

    const QRect inner = recordcard::innerRect(card);
    const QRect iconRect = statusIconRect(card);
    const auto iconRole = static_cast<ColorRole>(index.data(InvoiceListModel::IconColorRole).toInt());
    recordcard::paintIcon(*painter, iconRect, index.data(InvoiceListModel::IconRole).toString(),
                          kitColor(iconOnSurface(colors, iconRole)));

    // The menu button.
    const QRect button = menuButtonRect(option.rect);
    recordcard::paintButton(*painter, button, recordcard::hoverPoint(option), focused == menuPart, u"more_vert",
                            kitColor(colors.textMuted));

    // The number and the chip, then up to three lines.
    const int textLeft = iconRect.right() + 1 + metrics::m.px();
    // The room between the icon and the menu button, held at zero when the row is too narrow. With
    // the button at 300, a gap of 8 and text from 60 it is 232.
    const int width = std::max(0, button.left() - recordcard::buttonGap.px() - textLeft);
    const QFont title = titleFont();
    const QFont small = styleFont(TextStyle::bodySmall);
    const QFontMetrics titleMetrics(title);
    const QFontMetrics smallMetrics(small);
    const QString outstanding = index.data(InvoiceListModel::OutstandingRole).toString();
    const auto status = static_cast<InvoiceStatus>(index.data(InvoiceListModel::StatusRole).toInt());
    const QString chipText = enumLabel(status);
    const QSize chip = StatusChip::chipSize(chipText);
    const int titleHeight = std::max(titleMetrics.height(), chip.height());
    // The client and due lines are drawn on every card; the outstanding line makes the third.
    const int lines = outstanding.isEmpty() ? 2 : 3;
    const int textHeight = titleHeight + lines * (smallMetrics.height() + kLineGap.px());
    // Centres the block that is really drawn. With a title of 20, small lines of 16 and a gap of
    // 2, two lines make 56, so the text starts 28 above the centre, and the space for a missing
    // third line is split above and below.
    int y = inner.center().y() - textHeight / 2;

    // The number gives way to the chip: it is cut with an ellipsis to what remains after the chip
    // and its gap. Of a width of 232, a chip of 50 and a gap of 8 leave 174.
    const QString number = titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                   std::max(0, width - chip.width() - metrics::s.px()));
    painter->setFont(title);
    painter->setPen(roleColor(ColorRole::text));
    const int numberWidth = titleMetrics.horizontalAdvance(number);
    painter->drawText(QRect(textLeft, y, numberWidth + 1, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, number);
    StatusChip::paint(*painter, QPoint(textLeft + numberWidth + metrics::s.px(), y + (titleHeight - chip.height()) / 2),
                      chipText, enumColor(status));
    y += titleHeight + kLineGap.px();

    painter->setFont(small);
    painter->setPen(roleColor(ColorRole::textMuted));
    for (const int role : {int(InvoiceListModel::ClientRole), int(InvoiceListModel::DueRole)}) {
        recordcard::paintLine(*painter, smallMetrics, textLeft, y, width, index.data(role).toString());
        y += smallMetrics.height() + kLineGap.px();
    }
    if (!outstanding.isEmpty()) {
        painter->setFont(outstandingFont());
        painter->setPen(kitColor(textOnSurface(colors, ColorRole::warning)));
        // Shortened with the metrics of its own font, since the bolder letters are wider than
        // smallMetrics would tell.
        painter->drawText(QRect(textLeft, y, width, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(outstandingFont()).elidedText(outstanding, Qt::ElideRight, width));
    }
    // paint() makes no save() of its own, so this closes the one opened by beginCard(). A return
    // added above would have to restore the painter too.
    painter->restore();
}

// ---------------------------------------------------------------------------------------------------
// InvoicesScreen

InvoicesScreen::InvoicesScreen(ProviderContainer& providers, Navigator& navigator, ScreenSeams seams, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_navigator(navigator), m_seams(std::move(seams)),
      m_model(new InvoiceListModel(this)), m_delegate(new InvoiceCardDelegate(this)),
      m_frame(new ListScreenFrame({.name = QStringLiteral("invoices"),
                                   .title = QStringLiteral("Invoices"),
                                   .emptyIcon = QStringLiteral("receipt_long"),
                                   .emptyTitle = QStringLiteral("No invoices yet"),
                                   .addName = QStringLiteral("Create invoice"),
                                   .addObjectName = QStringLiteral("addInvoiceButton"),
                                   .menuName = QStringLiteral("Filter by status")},
                                  this))
{
    setObjectName(QStringLiteral("invoicesScreen"));
    setAccessibleName(QStringLiteral("Invoices"));
    m_frame->list()->setModel(m_model);
    m_frame->followLoading(m_providers.invoiceListProvider()); // "Loading invoices…" while start-up loads the list
    // The overflow menu: the list as a spreadsheet file.
    addCsvExportAction(*m_frame, m_providers, CsvExportService::Table::invoices, m_seams.files);
    m_frame->list()->setItemDelegate(m_delegate);
    // Lets the view measure one row and use its height for the others. This holds because
    // sizeHint() ignores the index; a height that depends on the invoice would break it.
    m_frame->list()->setUniformItemSizes(true);

    connect(m_frame->menuButton(), &QAbstractButton::clicked, this, &InvoicesScreen::showFilterMenu);
    connect(m_frame->addButton(), &QAbstractButton::clicked, this, &InvoicesScreen::showCreateDialog);
    connect(m_frame->list(), &CardListView::partActivated, this, &InvoicesScreen::activate);
    connect(m_frame, &ListScreenFrame::filterChipPressed, this, [this] { setStatusFilter(std::nullopt); });
    connect(m_frame, &ListScreenFrame::rowMenuRequested, this, &InvoicesScreen::showRowMenu);
    // The list type is written out because the two notifiers have different classes and need their
    // common base. The client list is followed as well, for the names on the cards.
    for (ListNotifier* notifier :
         std::initializer_list<ListNotifier*>{&m_providers.invoiceListProvider(), &m_providers.clientListProvider()})
        connect(notifier, &ListNotifier::changed, this, &InvoicesScreen::rebuild);

    // The connections above report later changes, so the first rows have to be fetched here.
    rebuild();
}

// Also what the chip's remove control runs, with no status. The chip is hidden along with the
// flag, or it would go on naming a filter that no longer applies.
void InvoicesScreen::setStatusFilter(std::optional<InvoiceStatus> status)
{
    m_filter = status;
    m_overdueOnly = false;
    m_frame->hideFilterChip();
    rebuild();
}

// Drops the status filter first, as both tests apply together in setLists() and a status left over
// would hide overdue invoices of other statuses.
void InvoicesScreen::showOverdueInvoices()
{
    m_filter.reset();
    m_overdueOnly = true;
    m_frame->showFilterChip(QStringLiteral("Overdue: past due, not paid or cancelled"),
                            QStringLiteral("invoicesOverdueChip"));
    rebuild();
}

// ---------------------------------------------------------------------------------------------------
// Slots

void InvoicesScreen::rebuild()
{
    // The time is read anew at each rebuild, so the overdue marks are those of the last one.
    m_model->setLists(m_providers.invoiceListProvider(), m_providers.clientListProvider(), m_filter, m_seams.now(),
                      m_overdueOnly);
    // Goes by the rows left after filtering, not by the size of the provider's list.
    m_frame->showList(m_model->rowCount() > 0);
}

void InvoicesScreen::activate(const QModelIndex& index, int part, const QPoint& globalPos)
{
    // Part 1 is the menu button; whatever else is activated on the card opens the invoice's page.
    if (part == InvoiceCardDelegate::menuPart) {
        showRowMenu(index, globalPos);
        return;
    }
    InvoiceDetailScreen::open(m_providers, m_navigator, index.data(InvoiceListModel::InvoiceIdRole).toString());
}

void InvoicesScreen::showFilterMenu()
{
    // The value "all" is no status name, so enumFromName() yields nothing for it, and nothing is
    // what setStatusFilter() takes as "no filter".
    ValueMenu::popup(m_frame->menuButton(),
                     QList<ValueEntry>{{QStringLiteral("All"), QStringLiteral("all")}} +
                         enumEntries<InvoiceStatus>(&enumName),
                     [this](const QVariant& value) { setStatusFilter(enumFromName<InvoiceStatus>(value.toString())); },
                     {QStringLiteral("invoicesFilterMenu"), QStringLiteral("Filter by status")});
}

void InvoicesScreen::showRowMenu(const QModelIndex& index, const QPoint& globalPos)
{
    // Read out before the menu opens: a model index must not be kept, because a rebuild in the
    // meantime could make it invalid or point it at another row.
    const QString invoiceId = index.data(InvoiceListModel::InvoiceIdRole).toString();
    const QList<ValueEntry> entries{
        {QStringLiteral("Delete"), QStringLiteral("delete"), QStringLiteral("delete"), true}};
    // The chosen value is ignored because there is a single entry. A second entry would need a
    // test of the value here.
    ValueMenu::popup(this, globalPos, entries, [this, invoiceId](const QVariant&) { confirmDelete(invoiceId); },
                     {QStringLiteral("invoiceRowMenu"), menuName()});
}

void InvoicesScreen::confirmDelete(const QString& invoiceId)
{
    // The invoice may have gone while the menu was open; then there is nothing to ask. The record
    // is needed for the wording, while the deletion itself goes by the id, copied into the
    // callback.
    const InvoicePtr invoice = m_providers.invoiceListProvider().find(invoiceId);
    if (!invoice)
        return;
    ConfirmDialog::ask(
        this, QStringLiteral("Delete Invoice?"), invoiceDeleteMessage(*invoice),
        [this, invoiceId] {
            deleteWithUndo(this, m_providers.undoProvider(),
                           [&] { return m_providers.invoiceListProvider().remove(invoiceId); });
        },
        {.confirmText = QStringLiteral("Delete"), .cancelText = QStringLiteral("Cancel"), .destructive = true});
}

void InvoicesScreen::showCreateDialog()
{
    openAddInvoice(m_providers, this);
}

} // namespace brightwick
