#pragma once
// The "Invoices" destination: every invoice as a card (newest first), narrowed to one status by the
// filter menu, with a menu button ("Delete", after a confirmation) on each card and a floating button that
// opens the create dialog. Tapping a card pushes the invoice's page.

#include <QWidget>

#include <optional>

#include "providers/list_notifiers.h"
#include "ui/screens/screen_seams.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/list_screen_frame.h"
#include "views/invoice_views.h"
#include "views/row_list_model.h"

class QToolButton;

namespace brightwick {

class FloatingActionButton;
class ListFilterChip;
class Navigator;
class ProviderContainer;

// One listed invoice. Records are shared and replaced whole when they change, so an equal pointer means an
// unchanged invoice.
struct InvoiceRow {
    InvoicePtr invoice;

    const QString& key() const { return invoice->id; }
    bool operator==(const InvoiceRow&) const = default;
};

// The listed invoices, updated in place. A card's client is looked up by id when a view asks for its
// texts; when the client list changes, every row's texts are announced as changed.
class InvoiceListModel final : public RowListModel<InvoiceRow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceListModel)

public:
    enum Role {
        InvoiceIdRole = Qt::UserRole + 1,
        ClientRole,      // the client's full name or "Unknown"
        DueRole,         // "Due: Jan 5, 2025 | Total: $105.50"
        OutstandingRole, // "Outstanding: $24.50", or an empty text
        StatusRole,      // InvoiceStatus as int
        IconRole,        // the leading icon's name
        IconColorRole,   // its ColorRole as int
    };

    explicit InvoiceListModel(QObject* parent = nullptr);

    // Brings the rows to the invoices of the list (only those with `status` when set; only the overdue
    // ones when `overdueOnly`); `now` decides which are overdue (worked out when a row's texts are asked
    // for, so only visible rows pay for it, unless the list is narrowed to the overdue ones).
    RowUpdate setLists(const InvoiceListNotifier& invoices, const ClientListNotifier& clients,
                       std::optional<InvoiceStatus> status, const DateTime& now, bool overdueOnly = false);

    InvoicePtr invoiceAt(int row) const;

    // Display: the invoice number; AccessibleTextRole: everything the card says.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const ClientListNotifier* m_clients = nullptr;
    quint64 m_clientsSeen = 0;
    DateTime m_now;
};

// Paints an invoice card: the status icon, the number with its status chip, the client, due and
// outstanding lines, and the menu button (part 1).
class InvoiceCardDelegate final : public CardDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceCardDelegate)

public:
    enum Part { menuPart = 1 };

    explicit InvoiceCardDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect cardRect(const QRect& rowRect) const override;
    QList<CardPart> parts(const QRect& rowRect, const QModelIndex& index) const override;
    // Over the status icon: "Paid", "Overdue" or the status label.
    QString cardToolTip(const QRect& rowRect, const QPoint& point, const QModelIndex& index) const override;

    static QRect menuButtonRect(const QRect& rowRect);
};

class InvoicesScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoicesScreen)

public:
    InvoicesScreen(ProviderContainer& providers, Navigator& navigator, ScreenSeams seams = {},
                   QWidget* parent = nullptr);

    std::optional<InvoiceStatus> statusFilter() const { return m_filter; }
    InvoiceListModel* model() const { return m_model; }
    CardListView* listView() const { return m_frame->list(); }
    FloatingActionButton* addButton() const { return m_frame->addButton(); }
    QToolButton* filterButton() const { return m_frame->menuButton(); }

    // Same as choosing the entry of the filter menu (nothing = "All"); ends the overdue filter.
    void setStatusFilter(std::optional<InvoiceStatus> status);
    // Lists only the invoices the dashboard's "Overdue" counts (due before now, neither paid nor
    // cancelled, whatever the stored status), with a chip that says so until the filter menu or the chip's
    // remove control lists every invoice again.
    void showOverdueInvoices();
    bool showsOverdueInvoices() const { return m_overdueOnly; }
    ListFilterChip* overdueChip() const { return m_frame->filterChip(); }

private:
    void rebuild();
    void activate(const QModelIndex& index, int part, const QPoint& globalPos);
    void showFilterMenu();
    void showRowMenu(const QModelIndex& index, const QPoint& globalPos);
    void confirmDelete(const QString& invoiceId);
    void showCreateDialog();

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    ScreenSeams m_seams;
    std::optional<InvoiceStatus> m_filter;
    InvoiceListModel* m_model;
    InvoiceCardDelegate* m_delegate;
    ListScreenFrame* m_frame;
    bool m_overdueOnly = false;
};

} // namespace brightwick
