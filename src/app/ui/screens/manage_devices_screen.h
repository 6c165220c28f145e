#pragma once
// The "Manage Devices" page: the members of the sync group as the manifest lists them (name, "Admin" or
// "Member", when last seen, a "This device" badge, the short fingerprint of the device's key or "Not
// verified") and the devices waiting for approval. Above them, what the group's signatures say: the
// fingerprints of the group's founding key and of this device's key, to compare aloud between devices;
// for a group without signatures, a notice and, for an administrator, "Secure this group". On an
// administrator's device each other member has a menu ("Promote to Admin", "Remove Device") and each
// request an approve and a reject button; a member's device shows the lists alone and a note that only
// administrators approve. Read when the page opens, after each change and through the refresh button.

#include <QWidget>

#include <functional>
#include <optional>

#include "core/time/date_time.h"
#include "services/sync_service.h"
#include "ui/widgets/card_list.h"
#include "views/row_list_model.h"
#include "views/settings_views.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace brightwick {

class Card;
class EmptyState;
class Navigator;
class NavigatorPage;
class ProviderContainer;
class SettingsSpinner;
class ThemedLabel;

struct DeviceListRow {
    DeviceRow device;
    bool canManage = false; // this device is an administrator and the row is another device
    bool canVerify = false; // a signed group lists it unverified, its key is known, and this device may sign it in

    const QString& key() const { return device.key; }
    bool operator==(const DeviceListRow&) const = default;
};

struct PendingListRow {
    PendingRow pending;
    bool canDecide = false; // this device is an administrator

    const QString& key() const { return pending.key; }
    bool operator==(const PendingListRow&) const = default;
};

class DeviceListModel final : public RowListModel<DeviceListRow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceListModel)

public:
    explicit DeviceListModel(QObject* parent = nullptr) : RowListModel(parent) {}
    using RowListModel::setRows;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class PendingListModel final : public RowListModel<PendingListRow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PendingListModel)

public:
    explicit PendingListModel(QObject* parent = nullptr) : RowListModel(parent) {}
    using RowListModel::setRows;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// Paints the rows of both lists inside their card: icon, title, subtitle, and the row's buttons.
class DeviceRowDelegate final : public CardDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceRowDelegate)

public:
    enum Part { menuPart = 1, approvePart = 1, rejectPart = 2 };
    explicit DeviceRowDelegate(bool pending, QObject* parent = nullptr) : CardDelegate(parent), m_pending(pending) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect cardRect(const QRect& rowRect) const override { return rowRect; }
    QList<CardPart> parts(const QRect& rowRect, const QModelIndex& index) const override;

private:
    bool m_pending;
};

class ManageDevicesScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManageDevicesScreen)

public:
    ManageDevicesScreen(ProviderContainer& providers, std::function<DateTime()> clock = {}, QWidget* parent = nullptr);

    // Pushes the page with its refresh button (objectName "manageDevicesRefresh").
    static NavigatorPage* open(ProviderContainer& providers, Navigator& navigator,
                               std::function<DateTime()> clock = {});

    // The refresh button: the progress indicator, then the manifest read on the next turn.
    void reload();
    // Reads the manifest again in place (after an action).
    void loadManifest();

    bool isLoading() const { return m_loading; }
    bool isAdmin() const { return m_isAdmin; }
    DeviceListModel* devices() const { return m_devices; }
    PendingListModel* pending() const { return m_pending; }
    CardListView* deviceList() const { return m_deviceList; }
    CardListView* pendingList() const { return m_pendingList; }
    QWidget* adminNote() const { return m_adminNote; }
    // The card above the lists: objectName "groupTrustCard"; its text "groupTrustText", the button
    // "secureGroupButton" (shown to an administrator of a group without signatures).
    QWidget* trustCard() const { return m_trustCard; }
    QString trustText() const;

    // The actions of the rows, as the buttons and the menu run them.
    void promote(const QString& key);
    void askRemove(const QString& key, const QString& name);
    void approve(const QString& key, const QString& name);
    void reject(const QString& key);
    void verify(const QString& key, const QString& name);
    void secureGroup();

private:
    void activateDevice(const QModelIndex& index, int part, const QPoint& globalPos);
    void activatePending(const QModelIndex& index, int part);
    // Runs a manifest change; a failure ends the action without a reload or a message.
    bool change(const std::function<bool()>& action);
    void fitLists();
    void showTrust(const RecordMap& manifest, bool admin);
    DateTime now() const;

    ProviderContainer& m_providers;
    std::function<DateTime()> m_clock;
    bool m_loading = true;
    bool m_isAdmin = false;
    QStackedWidget* m_stack;
    SettingsSpinner* m_spinner;
    EmptyState* m_none;
    DeviceListModel* m_devices;
    PendingListModel* m_pending;
    CardListView* m_deviceList;
    CardListView* m_pendingList;
    QWidget* m_noDevices;
    QWidget* m_noPending;
    QWidget* m_adminNote;
    QWidget* m_trustCard;
    QLabel* m_trustIcon;
    ThemedLabel* m_trustText;
    QPushButton* m_secureButton;
    GroupTrust m_trust;
};

} // namespace brightwick
