#pragma once
// The "Sync Log" page: the entries of the sync folder's change log, newest first, one card each with
// the action's icon, "UPDATE job", who made the change, the record's id, up to three changed fields and
// the time. Read when the page opens and again only through the refresh button; a missing or malformed
// log shows "No sync activity yet".

#include <QStyledItemDelegate>
#include <QWidget>

#include "ui/widgets/card_list.h"
#include "views/row_list_model.h"
#include "views/settings_views.h"

class QLabel;
class QStackedWidget;

namespace brightwick {

struct ImportReport;
class EmptyState;
class Navigator;
class NavigatorPage;
class ProviderContainer;
class SettingsSpinner;

struct SyncLogRow {
    QString position; // the entry's place in the log: entries have no id of their own
    LogEntryView view;

    const QString& key() const { return position; }
    bool operator==(const SyncLogRow&) const = default;
};

class SyncLogModel final : public RowListModel<SyncLogRow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncLogModel)

public:
    enum Role { ViewRole = Qt::UserRole + 1 };
    explicit SyncLogModel(QObject* parent = nullptr) : RowListModel(parent) {}
    void setEntries(const std::vector<RecordMap>& entries);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class SyncLogDelegate final : public CardDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncLogDelegate)

public:
    explicit SyncLogDelegate(QObject* parent = nullptr) : CardDelegate(parent) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect cardRect(const QRect& rowRect) const override;
    QList<CardPart> parts(const QRect&, const QModelIndex&) const override { return {}; }
};

class SyncLogScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncLogScreen)

public:
    explicit SyncLogScreen(ProviderContainer& providers, QWidget* parent = nullptr);

    // Pushes the page with its refresh button (objectName "syncLogRefresh").
    static NavigatorPage* open(ProviderContainer& providers, Navigator& navigator);

    // Shows the progress indicator, then reads the log on the next turn of the event loop.
    void reload();
    bool isLoading() const { return m_loading; }
    SyncLogModel* model() const { return m_model; }
    CardListView* listView() const { return m_list; }
    EmptyState* emptyState() const { return m_empty; }
    // The notice above the log that names the files the last import passed over ("syncLogPassedOver"),
    // empty when it passed over none.
    QString passedOverText() const;
    static QStringList passedOverLines(const ImportReport& report);

private:
    void loadEntries();

    ProviderContainer& m_providers;
    bool m_loading = true;
    SyncLogModel* m_model;
    QStackedWidget* m_stack;
    SettingsSpinner* m_spinner;
    CardListView* m_list;
    QWidget* m_passedOver = nullptr;
    QLabel* m_passedOverText = nullptr;
    EmptyState* m_empty;
};

} // namespace brightwick
