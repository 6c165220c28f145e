/*
 * Shows the devices of a sync group and those waiting to join, and lets an administrator secure
 * the group and verify, promote, remove, approve or reject devices. reload() puts up the spinner
 * and leaves the work to loadManifest() in a later turn of the event loop; that reads the
 * manifest, has showTrust() fill m_trust, and builds the rows of both lists from the two. Presses
 * end in change(), which runs one action of the sync service and reads the manifest again, so rows
 * are not edited in place but follow what the service reports.
 */
#include "ui/screens/manage_devices_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/crypto/signing.h"
#include "providers/providers.h"
#include "services/sync_service.h"
#include "ui/widgets/card.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/settings_rows.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {

namespace {

// A lower limit: sizeHint lets the row grow when the fonts need more.
constexpr metrics::Length kRowHeight{64};
constexpr metrics::Length kBadgeRadius{4};

// Shared by both models, so one delegate class can paint either list. The pending model gives no
// answer for IsSelfRole and IsAdminRole, and the delegate reads that as false.
enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, IsSelfRole, IsAdminRole, CanActRole };

// Places square buttons side by side, counting from 1 at the right edge. With a usable right edge
// of 391 and a size of 40, button 1 covers 352 to 391 and button 2 covers 312 to 351. The + 1 is
// needed because QRect::right() is the last pixel inside.
QRect buttonRect(const QRect& row, int fromRight)
{
    const int size = metrics::buttonTarget.px();
    const int right = row.right() - metrics::s.px();
    return {right - size * fromRight + 1, row.center().y() - size / 2, size, size};
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Models and delegate

QVariant DeviceListModel::data(const QModelIndex& index, int role) const
{
    // Lets through indexes of this model with an existing row, which the unchecked rowAt
    // dereference below depends on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DeviceListRow& row = *rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.device.name;
    case SubtitleRole:
        return row.device.subtitle;
    // Says "This device" in words, because on screen that is told by a badge and a bold title,
    // neither of which is in the display text.
    case Qt::AccessibleTextRole:
        return QString(row.device.name + (row.device.isSelf ? QStringLiteral(", This device") : QString()) +
                       QStringLiteral(", ") + row.device.subtitle);
    case IsSelfRole:
        return row.device.isSelf;
    case IsAdminRole:
        return row.device.isAdmin;
    // True on other devices' rows when this device is an administrator; loadManifest works it out.
    case CanActRole:
        return row.canManage;
    default:
        return {};
    }
}

// Answers the roles that make sense for a device still waiting. Any other role gives an empty
// value.
QVariant PendingListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PendingListRow& row = *rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.pending.name;
    case SubtitleRole:
        return row.pending.subtitle;
    case Qt::AccessibleTextRole:
        return QString(row.pending.name + QStringLiteral(", ") + row.pending.subtitle);
    // The same for all pending rows, as it depends on this device being an administrator and not
    // on the row.
    case CanActRole:
        return row.canDecide;
    default:
        return {};
    }
}

// Two lines of text, the gap between them and the padding, but at least kRowHeight. Lines of 20
// and 16 px, a gap of 2 and a padding of 12 make 62, so with a minimum of 64 the row is 64 px
// high; lines of 30 and 24 px make 80 and the row grows. fitLists() adds up these heights.
QSize DeviceRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QFontMetrics title(styleFont(TextStyle::bodyLarge));
    const QFontMetrics small(styleFont(TextStyle::bodySmall));
    const int content = title.height() + small.height() + metrics::xxs.px() + 2 * metrics::m.px();
    // A view that has no width yet gets the dialog width instead of 0.
    return {option.rect.width() > 0 ? option.rect.width() : metrics::dialogContent.px(),
            std::max(content, kRowHeight.px())};
}

// Decides which buttons a row has, for painting as well as for the presses that reach the screen.
// A row without CanActRole has none, such as this device's own or any row seen by a
// non-administrator. Buttons are listed from left to right, so Approve takes the second place from
// the edge.
QList<CardPart> DeviceRowDelegate::parts(const QRect& rowRect, const QModelIndex& index) const
{
    if (!index.data(CanActRole).toBool())
        return {};
    if (m_pending)
        return {{approvePart, buttonRect(rowRect, 2), QStringLiteral("Approve")},
                {rejectPart, buttonRect(rowRect, 1), QStringLiteral("Reject")}};
    return {{menuPart, buttonRect(rowRect, 1), QStringLiteral("Device actions")}};
}

// Paints from the edges inwards: separator, focus, icon and buttons first, since the icon and the
// buttons set the limits between which the name, the badge and the subtitle have to fit.
void DeviceRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const bool hovered = option.state & QStyle::State_MouseOver;
    // 0 stands for the row as a whole and any other value is compared with the part ids, so no
    // part may have the id 0.
    const int focused = focusedPart(option, index);
    // The line sits at the top of each row but the first, so it falls between rows and not along
    // the card's edge.
    if (index.row() > 0)
        painter->fillRect(QRect(row.left() + metrics::l.px(), row.top(), row.width() - 2 * metrics::l.px(), 1),
                          roleColor(ColorRole::border));
    if (focused == 0)
        paintFocusRing(*painter, row.adjusted(2, 2, -2, -2), metrics::cardRadius);

    const bool self = index.data(IsSelfRole).toBool();
    const bool admin = index.data(IsAdminRole).toBool();
    // Leading icon.
    QString iconName = QStringLiteral("help_outline");
    ColorRole iconRole = ColorRole::warning;
    // Among approved devices the icon's shape tells this device from others and its colour tells
    // administrators. Pending ones all get the same warning look.
    if (!m_pending) {
        iconName = self ? QStringLiteral("phone_iphone") : QStringLiteral("devices");
        iconRole = admin ? ColorRole::accent : ColorRole::textMuted;
    } else {
        iconName = QStringLiteral("device_unknown");
    }
    const int iconSize = metrics::icon.px();
    const QRect iconRect(row.left() + metrics::l.px(), row.center().y() - iconSize / 2, iconSize, iconSize);
    // Icons are drawn as characters of an icon font, so that font must be set before the glyph. It
    // is set again at the buttons' size below, and the text fonts replace it after that.
    painter->setFont(icons::font(iconSize));
    painter->setPen(roleColor(iconRole));
    painter->drawText(iconRect, Qt::AlignCenter, icons::glyph(iconName));

    // Buttons.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The hover state covers the whole row, so the cursor's position has to tell which button is
    // meant. It is mapped to the viewport, where the part rectangles are. Without hover the point
    // lies just outside the viewport.
    const QPoint pointer = view && hovered ? view->viewport()->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    int textRight = row.right() - metrics::l.px();
    painter->setFont(icons::font(metrics::iconButton.px()));
    for (const CardPart& part : parts(row, index)) {
        if (part.rect.contains(pointer))
            paintPanel(*painter, part.rect, {roleColor(ColorRole::text, 0.08), Qt::transparent, metrics::pillRadius});
        if (focused == part.id)
            paintFocusRing(*painter, part.rect, metrics::pillRadius);
        QString glyph = QStringLiteral("more_vert");
        ColorRole role = ColorRole::textMuted;
        if (m_pending) {
            glyph = part.id == approvePart ? QStringLiteral("check_circle") : QStringLiteral("cancel");
            role = part.id == approvePart ? ColorRole::success : ColorRole::danger;
        }
        painter->setPen(roleColor(role));
        painter->drawText(part.rect, Qt::AlignCenter, icons::glyph(glyph));
        // The text has to end before the leftmost button. Taking the minimum gives that whatever
        // the order of the parts.
        textRight = std::min(textRight, part.rect.left() - metrics::xs.px());
    }

    // Title (with the badge) and subtitle.
    QFont titleFont = styleFont(TextStyle::bodyLarge);
    // Has to be set before the metrics are taken below: bold letters are usually wider, and the
    // name would otherwise be shortened for the wrong font.
    titleFont.setBold(self && !m_pending);
    const QFont smallFont = styleFont(TextStyle::bodySmall);
    const QFontMetrics title(titleFont);
    const QFontMetrics small(smallFont);
    const int left = iconRect.right() + 1 + metrics::l.px();
    const int width = std::max(0, textRight - left);
    // Centres both lines as one block: lines of 20 and 16 px with a gap of 2 are 38 px high, so
    // the title starts 19 px above the middle.
    int y = row.center().y() - (title.height() + metrics::xxs.px() + small.height()) / 2;
    // The name may use the full width, with no room held back for the badge.
    const QString name = title.elidedText(index.data(TitleRole).toString(), Qt::ElideRight, width);
    painter->setFont(titleFont);
    painter->setPen(roleColor(ColorRole::text));
    painter->drawText(QRect(left, y, width, title.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (self && !m_pending) {
        const QString badge = QStringLiteral("This device");
        QFont badgeFont = styleFont(TextStyle::labelSmall);
        const QFontMetrics badgeMetrics(badgeFont);
        // Measured from the shortened name, so the badge follows the text that is really drawn.
        const int bx = left + title.horizontalAdvance(name) + metrics::s.px();
        // The badge is 4 px higher than its text and centred on the title line: with a text of 14
        // px it is 18 px high and starts 1 px below the top of a 20 px title.
        const QRect badgeRect(bx, y + (title.height() - badgeMetrics.height() - 4) / 2,
                              badgeMetrics.horizontalAdvance(badge) + 2 * metrics::s.px(), badgeMetrics.height() + 4);
        // A long name wins over the badge: where the badge would run into the buttons it is left
        // out whole. The bold title still marks the device then.
        if (badgeRect.right() <= textRight) {
            paintPanel(*painter, badgeRect, {roleColor(ColorRole::accent, 0.15), Qt::transparent, kBadgeRadius});
            painter->setFont(badgeFont);
            painter->setPen(roleColor(ColorRole::accent));
            painter->drawText(badgeRect, Qt::AlignCenter, badge);
        }
    }
    // Moves on from the title's top to the subtitle's, by the same gap the centring above counted.
    y += title.height() + metrics::xxs.px();
    painter->setFont(smallFont);
    painter->setPen(roleColor(ColorRole::textMuted));
    painter->drawText(QRect(left, y, width, small.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      small.elidedText(index.data(SubtitleRole).toString(), Qt::ElideRight, width));
    painter->restore();
}

// ---------------------------------------------------------------------------------------------------------
// Screen

ManageDevicesScreen::ManageDevicesScreen(ProviderContainer& providers, std::function<DateTime()> clock, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_clock(std::move(clock)), m_stack(new QStackedWidget),
      m_spinner(new SettingsSpinner(ColorRole::accent, metrics::iconLarge)),
      m_none(new EmptyState(QStringLiteral("devices"), QStringLiteral("No sync directory configured"),
                            QStringLiteral("Set up sync first to manage devices"))),
      m_devices(new DeviceListModel(this)), m_pending(new PendingListModel(this)), m_deviceList(new CardListView),
      m_pendingList(new CardListView),
      m_noDevices(makeNoteRow(QStringLiteral("devices"), ColorRole::textMuted, QStringLiteral("No devices"),
                              QStringLiteral("noDevices"))),
      m_noPending(makeNoteRow(QStringLiteral("check_circle"), ColorRole::success, QStringLiteral("No pending devices"),
                              QStringLiteral("noPendingDevices"))),
      m_adminNote(makeNoteRow(QStringLiteral("info"), ColorRole::textMuted,
                              QStringLiteral("Only admins can approve or reject pending devices."),
                              QStringLiteral("adminOnlyNote"))),
      m_trustCard(new Card(nullptr, metrics::none)), m_trustIcon(new QLabel),
      m_trustText(new ThemedLabel(QString(), TextStyle::bodyMedium, ColorRole::text)),
      m_secureButton(new QPushButton(QStringLiteral("Secure this group")))
{
    setObjectName(QStringLiteral("manageDevicesScreen"));
    setAccessibleName(QStringLiteral("Manage Devices"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The waiting page, with the spinner in its middle.
    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("manageDevicesLoading"));
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_none->setObjectName(QStringLiteral("manageDevicesNone"));

    auto* column = new QWidget;
    auto* body = new QVBoxLayout(column);
    metrics::setLayoutMetrics(body, metrics::pageBody, metrics::s);
    // What the group's signatures say, with the fingerprints to compare between devices.
    m_trustCard->setObjectName(QStringLiteral("groupTrustCard"));
    auto* trustRow = new QWidget;
    auto* trustLayout = new QHBoxLayout(trustRow);
    metrics::setLayoutMetrics(trustLayout, metrics::Insets::all(metrics::l), metrics::m);
    m_trustIcon->setFixedSize(metrics::icon.px(), metrics::icon.px());
    trustLayout->addWidget(m_trustIcon, 0, Qt::AlignTop);
    auto* trustColumn = new QVBoxLayout;
    trustColumn->setSpacing(metrics::s.px());
    m_trustText->setObjectName(QStringLiteral("groupTrustText"));
    m_trustText->setWordWrap(true);
    // Lets the fingerprints be selected and copied with the mouse.
    m_trustText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    trustColumn->addWidget(m_trustText);
    m_secureButton->setObjectName(QStringLiteral("secureGroupButton"));
    m_secureButton->setAccessibleName(m_secureButton->text());
    connect(m_secureButton, &QPushButton::clicked, this, &ManageDevicesScreen::secureGroup);
    trustColumn->addWidget(m_secureButton, 0, Qt::AlignLeft);
    trustLayout->addLayout(trustColumn, 1);
    // The constructor's initialiser list makes m_trustCard as a Card, and the cast holds as long
    // as it does.
    static_cast<Card*>(m_trustCard)->addWidget(trustRow);
    body->addWidget(m_trustCard);
    metrics::addSpacing(body, metrics::l);
    body->addWidget(makeSectionLabel(QStringLiteral("APPROVED DEVICES")));
    auto* devicesCard = new Card(nullptr, metrics::none);
    devicesCard->setObjectName(QStringLiteral("devicesCard"));
    // The card holds both the list and its "nothing here" row, and loadManifest shows one of them
    // at a time, so no gap is wanted between them.
    devicesCard->contentLayout()->setSpacing(0);
    devicesCard->addWidget(m_deviceList);
    devicesCard->addWidget(m_noDevices);
    body->addWidget(devicesCard);
    metrics::addSpacing(body, metrics::l);
    body->addWidget(makeSectionLabel(QStringLiteral("PENDING APPROVAL")));
    auto* pendingCard = new Card(nullptr, metrics::none);
    pendingCard->setObjectName(QStringLiteral("pendingCard"));
    pendingCard->contentLayout()->setSpacing(0);
    pendingCard->addWidget(m_pendingList);
    pendingCard->addWidget(m_noPending);
    body->addWidget(pendingCard);
    metrics::addSpacing(body, metrics::l);
    auto* noteCard = new Card(nullptr, metrics::none);
    noteCard->setObjectName(QStringLiteral("adminNoteCard"));
    noteCard->addWidget(m_adminNote);
    body->addWidget(noteCard);
    body->addStretch(1);
    // From here on the member means the card. The note row had to be put inside first, as the
    // member no longer points to it afterwards.
    m_adminNote = noteCard; // shown and hidden as a whole

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("manageDevicesScroll"));
    // The column follows the width of the viewport, which is why the page can do without a
    // horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which switches the fill on for the widget it is given.
    column->setAutoFillBackground(false);

    for (auto [list, name, accessible] : {std::tuple{m_deviceList, "deviceList", "Approved devices"},
                                          {m_pendingList, "pendingList", "Pending devices"}}) {
        list->setObjectName(QString::fromLatin1(name));
        list->setAccessibleName(QString::fromLatin1(accessible));
        // The lists do not scroll: fitLists makes them as high as their rows, and the page around
        // them scrolls.
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setFrameShape(QFrame::NoFrame);
        list->setAutoFillBackground(false);
        list->viewport()->setAutoFillBackground(false);
    }
    m_deviceList->setModel(m_devices);
    // A view does not take ownership of its delegate, so the screen is made the parent. The flag
    // chooses the look and the buttons: false for approved devices, true for pending ones.
    m_deviceList->setItemDelegate(new DeviceRowDelegate(false, this));
    m_pendingList->setModel(m_pending);
    m_pendingList->setItemDelegate(new DeviceRowDelegate(true, this));
    connect(m_deviceList, &CardListView::partActivated, this, &ManageDevicesScreen::activateDevice);
    // The press position is dropped, since pending rows open no menu that would need a place.
    connect(m_pendingList, &CardListView::partActivated, this,
            [this](const QModelIndex& index, int part, const QPoint&) { activatePending(index, part); });

    // The order of the pages matters: reload() asks for index 0 and loadManifest() for index 2. A
    // page added in front has to change those numbers too.
    m_stack->addWidget(loading);
    m_stack->addWidget(m_none);
    m_stack->addWidget(scroll);
    layout->addWidget(m_stack);
    // Shows the waiting page at once; the manifest is read after the constructor has returned.
    reload();
}

// Makes the screen and pushes it as a page whose refresh control runs reload(). The callback holds
// a plain pointer, so it must not be called once the screen is gone. An empty clock means the
// system time.
NavigatorPage* ManageDevicesScreen::open(ProviderContainer& providers, Navigator& navigator,
                                         std::function<DateTime()> clock)
{
    auto* screen = new ManageDevicesScreen(providers, std::move(clock));
    NavigatorPage* page =
        navigator.pushWithRefresh(screen, QStringLiteral("Manage Devices"), QStringLiteral("manageDevicesRefresh"),
                                  [screen] { screen->reload(); });
    return page;
}

void ManageDevicesScreen::reload()
{
    m_loading = true;
    m_stack->setCurrentIndex(0);
    // A turn of the event loop lies between the spinner and the read. With the screen as the
    // context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, &ManageDevicesScreen::loadManifest);
}

// Reads everything anew and chooses the page to show. It is called late by reload() and directly
// by change(), where the content stays visible and no spinner comes up.
void ManageDevicesScreen::loadManifest()
{
    SyncService& sync = m_providers.syncServiceProvider();
    std::optional<RecordMap> manifest;
    bool admin = false;
    try {
        // Both calls may fail. If isAdmin() throws after the manifest was read, the catch drops
        // the manifest again, so the page is not built from half an answer; `admin` is then still
        // false.
        manifest = sync.readManifest();
        admin = sync.isAdmin();
    } catch (const std::exception&) {
        manifest.reset();
    }
    // Reached after success and after failure, so the screen does not stay marked as loading.
    m_loading = false;
    m_isAdmin = admin;
    // An absent manifest and a failed read end on the same page. The models keep their earlier
    // rows, which that page hides.
    if (!manifest) {
        m_stack->setCurrentWidget(m_none);
        return;
    }
    const QString self = sync.deviceId();
    // Must run before the rows are built: it sets m_trust, which the next lines and the notes in
    // the loop read.
    showTrust(*manifest, admin);
    const std::string selfKey = sync.signingKey() ? sync.signingKey()->publicKeyText() : std::string();
    // Stricter than `admin`: the group must be secured, and its membership must name this device
    // with this very key as an administrator. It decides who is offered "Verify Device".
    const bool signer = m_trust.secured && m_trust.membership.isAdmin(self.toStdString(), selfKey);
    // Each key's fingerprint, or that the signed membership does not hold the device.
    const auto keyNote = [](const std::optional<std::string>& key) {
        return key ? QStringLiteral(" | Key: ") + QString::fromStdString(crypto::fingerprint(*key)) : QString();
    };
    std::vector<DeviceListRow> devices;
    for (DeviceRow& row : deviceRows(*manifest, self, now())) {
        // No actions on the own row, so a device cannot remove or promote itself from here.
        const bool manage = admin && !row.isSelf;
        const std::string id = row.key.toStdString();
        // The key the manifest lists for the device. The one below comes from the group's
        // membership, and the two can differ or be missing independently.
        const auto published = manifest::publicKeyOf(*manifest, "devices", id);
        const auto verified = m_trust.membership.keyOf(id);
        bool canVerify = false;
        // Three cases: a key held by the membership is shown as it is; in a secured group a device
        // without one is marked "Not verified"; in an unsecured group the published key is shown.
        if (verified)
            row.subtitle += keyNote(verified);
        else if (m_trust.secured) {
            row.subtitle += QStringLiteral(" | Not verified");
            // Verifying needs a key to sign in, so a device that has published none is marked but
            // cannot be verified yet.
            canVerify = signer && published && !row.isSelf;
        } else
            row.subtitle += keyNote(published);
        // Moves the row out, so nothing may read it after this line.
        devices.push_back({std::move(row), manage, canVerify});
    }
    std::vector<PendingListRow> pending;
    for (PendingRow& row : pendingRows(*manifest)) {
        // Waiting devices have their keys in a section of their own, and the note shows the
        // fingerprint that can be compared before approving. Without a key the subtitle stays as
        // it was.
        row.subtitle += keyNote(manifest::publicKeyOf(*manifest, "pendingDevices", row.key.toStdString()));
        pending.push_back({std::move(row), admin});
    }
    // From here on pointers earlier obtained from rowAt must not be used, as the rows are
    // replaced.
    m_devices->setRows(std::move(devices));
    m_pending->setRows(std::move(pending));
    // Counted after setRows. In each card the list and its note are shown in turn, so an empty
    // list does not leave an empty card.
    m_deviceList->setVisible(m_devices->rowCount() > 0);
    m_noDevices->setVisible(m_devices->rowCount() == 0);
    m_pendingList->setVisible(m_pending->rowCount() > 0);
    m_noPending->setVisible(m_pending->rowCount() == 0);
    m_adminNote->setVisible(!admin);
    // Needs the new rows, as the heights are added up from them.
    fitLists();
    // Last, so that the page comes up with its rows, notes and heights in place.
    m_stack->setCurrentIndex(2);
}

// Stores the group's state in m_trust and words it for the card. It has to run on every load,
// since the rows and the secure button depend on that state.
void ManageDevicesScreen::showTrust(const RecordMap& manifest, bool admin)
{
    SyncService& sync = m_providers.syncServiceProvider();
    m_trust = sync.groupTrust(manifest);
    // May be null when this device has no usable key; the first branch below then shows the
    // service's explanation.
    const crypto::SigningKey* key = sync.signingKey();
    const QString own = key ? QString::fromStdString(crypto::fingerprint(key->publicKeyText())) : QString();
    const auto print = [](const std::optional<std::string>& k) {
        return k ? QString::fromStdString(crypto::fingerprint(*k)) : QStringLiteral("none");
    };
    // These values fit a signed group. The last branch leaves them alone and sets just the text;
    // each of the others replaces both.
    QString icon = QStringLiteral("verified_user");
    ColorRole role = ColorRole::success;
    QString text;
    // The order ranks the states: a missing key of this device hides the rest, and a changed
    // founding key is reported whether or not the group is secured.
    if (!key) {
        icon = QStringLiteral("error_outline");
        role = ColorRole::danger;
        text = sync.keyProblem();
    } else if (m_trust.foundingKeyChanged()) {
        icon = QStringLiteral("error_outline");
        role = ColorRole::danger;
        text = QStringLiteral("The group in this folder is not the one this device joined: its founding key is %1, "
                              "this device trusts %2. Nothing from it is merged. To join it instead, choose the "
                              "folder again in Settings.")
                   .arg(print(m_trust.foundingKey), print(m_trust.pinnedKey));
    } else if (!m_trust.secured) {
        icon = QStringLiteral("warning");
        role = ColorRole::warning;
        text = QStringLiteral("This group's devices are not verified: anyone who can write to the shared folder can "
                              "add a device or publish records in another device's name.") +
               (admin ? QStringLiteral(" Securing it signs in the devices listed below; each then signs its snapshots.")
                      : QStringLiteral(" An administrator can secure it."));
    } else {
        // Shows the pinned key, or the founding key while none is pinned. This branch is reached
        // with a key of this device, so its own fingerprint is there to compare.
        text = QStringLiteral("Signed group. Group key: %1\nThis device: %2\nThe same four groups on every device "
                              "mean the same group and the same keys: compare them aloud.")
                   .arg(print(m_trust.pinnedKey ? m_trust.pinnedKey : m_trust.foundingKey), own);
    }
    // Drawn for the present pixel ratio and colours; the next load draws it again.
    m_trustIcon->setPixmap(icons::pixmap(icon, roleColor(role), metrics::icon.px(), devicePixelRatioF()));
    m_trustText->setText(text);
    // Offered in just the state that the unverified warning describes, and to administrators only:
    // a key to sign with, the expected founding key, and a group not yet secured.
    m_secureButton->setVisible(key && !m_trust.secured && !m_trust.foundingKeyChanged() && admin);
}

// The text of the last showTrust(), and empty until a manifest has been read.
QString ManageDevicesScreen::trustText() const
{
    return m_trustText->text();
}

void ManageDevicesScreen::secureGroup()
{
    // The message needs a true result. By then change() has read the manifest again, so the card
    // behind the message is already up to date.
    if (change([&] { return m_providers.syncServiceProvider().secureGroup(); }))
        MessageBar::show(this, QStringLiteral("Group secured: its devices are signed in"));
}

// The name serves the message alone; the service is given the key.
void ManageDevicesScreen::verify(const QString& key, const QString& name)
{
    if (change([&] { return m_providers.syncServiceProvider().verifyDevice(key); }))
        MessageBar::show(this, name + QStringLiteral(" verified"));
}

void ManageDevicesScreen::fitLists()
{
    // The lists show every row inside their card; the page scrolls as a whole.
    for (CardListView* list : {m_deviceList, m_pendingList}) {
        // Stays 0 for an empty list, which loadManifest has hidden anyway. Three rows of 64 px
        // give 192 px, plus the frame on both sides, which is 0 with the frame switched off.
        int height = 0;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            height += list->sizeHintForRow(row);
        list->setFixedHeight(height + 2 * list->frameWidth());
    }
}

// Opens the menu for a device. A press on the row itself does nothing, and the permission is
// tested again here, not just when the button is drawn.
void ManageDevicesScreen::activateDevice(const QModelIndex& index, int part, const QPoint& globalPos)
{
    const DeviceListRow* row = m_devices->rowAt(index.row());
    if (!row || part != DeviceRowDelegate::menuPart || !row->canManage)
        return;
    QList<ValueEntry> entries;
    // The menu depends on the row: an unverified device adds "Verify Device", and an administrator
    // is not offered promotion. Removal is there for every row that gets this far.
    if (row->canVerify)
        entries.append({QStringLiteral("Verify Device"), QStringLiteral("verify"), QStringLiteral("verified_user")});
    if (!row->device.isAdmin)
        entries.append({QStringLiteral("Promote to Admin"), QStringLiteral("promote"), QStringLiteral("star")});
    entries.append({QStringLiteral("Remove Device"), QStringLiteral("remove"), QStringLiteral("delete"), true});
    // Copied for the menu's callback: a reload while the menu is open replaces the rows and would
    // leave `row` dangling.
    const QString key = row->device.key;
    const QString name = row->device.name;
    ValueMenu::popup(this, globalPos, entries,
                     [this, key, name](const QVariant& value) {
                         // Whatever is neither "verify" nor "promote" counts as removal, so a new
                         // entry needs its own branch here. Removal still asks before it acts.
                         if (value.toString() == QLatin1String("verify"))
                             verify(key, name);
                         else if (value.toString() == QLatin1String("promote"))
                             promote(key);
                         else
                             askRemove(key, name);
                     },
                     {QStringLiteral("deviceMenu"), QStringLiteral("Device actions")});
}

// Approves or rejects at once, with no question in between. A press on any other part of the row
// does nothing.
void ManageDevicesScreen::activatePending(const QModelIndex& index, int part)
{
    const PendingListRow* row = m_pending->rowAt(index.row());
    if (!row || !row->canDecide)
        return;
    // Copies: the rows are replaced when the manifest is read again.
    const QString key = row->pending.key;
    const QString name = row->pending.name;
    if (part == DeviceRowDelegate::approvePart)
        approve(key, name);
    else if (part == DeviceRowDelegate::rejectPart)
        reject(key);
}

// The common path of all actions. It returns what the action reported, and reads the manifest
// again after false as well as true; an exception gives false and leaves the page as it is. The
// reload is finished when it returns, so rows and pointers from before the call are out of date.
bool ManageDevicesScreen::change(const std::function<bool()>& action)
{
    bool written = false;
    try {
        written = action();
    } catch (const std::exception&) {
        return false; // the action ends: no reload, no message
    }
    loadManifest();
    return written;
}

void ManageDevicesScreen::promote(const QString& key)
{
    // The result is not used: success shows in the row once the manifest has been read again.
    change([&] { return m_providers.syncServiceProvider().promoteToAdmin(key); });
}

void ManageDevicesScreen::askRemove(const QString& key, const QString& name)
{
    // The answer may come after the screen has been closed; the guarded pointer is then null and
    // nothing is removed.
    QPointer<ManageDevicesScreen> self(this);
    ConfirmDialog::ask(this, QStringLiteral("Remove Device?"), removeDeviceQuestion(name),
                       [self, key] {
                           if (self)
                               self->change([&] { return self->m_providers.syncServiceProvider().removeDevice(key); });
                       },
                       {QStringLiteral("Remove"), QStringLiteral("Cancel"), true});
}

// Takes the name by reference, and it is read after the reload, so the caller has to pass a copy
// and not the row's own string.
void ManageDevicesScreen::approve(const QString& key, const QString& name)
{
    if (change([&] { return m_providers.syncServiceProvider().approveDevice(key); }))
        MessageBar::show(this, name + QStringLiteral(" approved"));
}

void ManageDevicesScreen::reject(const QString& key)
{
    // No message here: the outcome is seen in the pending list after the reload.
    change([&] { return m_providers.syncServiceProvider().rejectDevice(key); });
}

// A clock given to the constructor replaces the system time, so the texts deviceRows derives from
// the time can be made repeatable.
DateTime ManageDevicesScreen::now() const
{
    return m_clock ? m_clock() : DateTime::now();
}

} // namespace brightwick
