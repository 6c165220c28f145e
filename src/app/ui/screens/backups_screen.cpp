/*
 * Lists the automatic backups and passes on the wish to restore one. reload() starts a worker
 * thread that fills a shared Read, and collect() moves the result into m_backups and the card
 * model on the GUI thread, then chooses the list or the empty page. m_worker is non-null from the
 * start of a reading until its result is collected, which keeps readings from overlapping. Nothing
 * is restored here: restore() checks the row and emits the path.
 */
#include "ui/screens/backups_screen.h"

#include <QLabel>
#include <QStackedWidget>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <mutex>

#include "providers/providers.h"
#include "ui/widgets/card.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/settings_rows.h"
#include "views/backup_views.h"

namespace brightwick {

// Where the worker leaves its result. Both sides hold it by shared_ptr, so the worker needs no
// access to the screen's own members.
struct BackupsScreen::Read {
    std::mutex mutex;
    std::vector<BackupInfo> backups;
};

// m_list is built from m_model in the initialiser list, so m_model must stay declared before it.
// The first reading is started at the end, once the pages it switches between exist.
BackupsScreen::BackupsScreen(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent), m_folder(providers.backupServiceProvider().folder()), m_model(new CardRowModel(this)),
      m_stack(new QStackedWidget), m_spinner(new SettingsSpinner(ColorRole::accent, metrics::iconLarge)),
      m_list(makeRecordList(m_model,
                            new RecordCardDelegate(2, {CardButton{restorePart, QStringLiteral("restore"),
                                                                  QStringLiteral("Restore"), ColorRole::accent}}),
                            QStringLiteral("backupsList"), QStringLiteral("Automatic backups"))),
      m_empty(new EmptyState(QStringLiteral("history"), QStringLiteral("No automatic backups yet"),
                             QStringLiteral("Brightwick makes one at the first start of each day.")))
{
    setObjectName(QStringLiteral("backupsScreen"));
    setAccessibleName(QStringLiteral("Automatic Backups"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* note = new Card(nullptr, metrics::none);
    note->setObjectName(QStringLiteral("backupsFolderCard"));
    // The numbers 14, 8 and 10 are plain text here, not taken from BackupService, so they have to
    // be kept in step with it by hand.
    note->addWidget(makeNoteRow(QStringLiteral("folder"), ColorRole::accent,
                                QStringLiteral("Kept in ") + m_folder +
                                    QStringLiteral(": the last 14 daily backups, the last 8 weekly ones and the last "
                                                   "10 made before a bulk change. Restoring backs up first."),
                                QStringLiteral("backupsFolder")));
    layout->addWidget(makeAboveList(note));

    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("backupsLoading"));
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("backupsEmpty"));
    // The loading page must be added first, because reload() selects it by index 0.
    m_stack->addWidget(loading);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    layout->addWidget(m_stack, 1);
    connect(m_list, &CardListView::partActivated, this, [this](const QModelIndex& index, int part, const QPoint&) {
        if (part == restorePart)
            restore(index.row());
    });
    reload();
}

BackupsScreen::~BackupsScreen()
{
    // Destroying a QThread that is still running ends the program, so it is waited for. The delete
    // is needed because the thread has no parent and collect() will no longer run to dispose of
    // it.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

// The navigator's refresh button calls reload(). The page is returned so that the caller can
// connect to restoreRequested.
BackupsScreen* BackupsScreen::open(ProviderContainer& providers, Navigator& navigator)
{
    auto* screen = new BackupsScreen(providers);
    navigator.pushWithRefresh(screen, QStringLiteral("Automatic Backups"), QStringLiteral("backupsRefresh"),
                              [screen] { screen->reload(); });
    return screen;
}

void BackupsScreen::reload()
{
    // A request made during a reading is dropped, not queued.
    if (m_worker)
        return;
    // The spinner appears only while there are no rows; on a refresh the old list stays visible
    // until the new one is collected.
    if (m_model->rowCount() == 0)
        m_stack->setCurrentIndex(0);
    auto read = std::make_shared<Read>();
    m_read = read;
    m_worker = QThread::create([read, folder = m_folder] {
        std::vector<BackupInfo> backups = BackupService::list(folder);
        const std::lock_guard lock(read->mutex);
        read->backups = std::move(backups);
    });
    m_worker->setObjectName(QStringLiteral("backupsList"));
    // Numbers the reading so that a late finished signal is recognised. If waitForList() collects
    // run 1 and reload() starts run 2, the queued signal of run 1 finds m_reads at 2 and is
    // ignored; otherwise it would collect run 2 while its thread was still running.
    const quint64 run = ++m_reads;
    connect(m_worker, &QThread::finished, this, [this, run] {
        if (run == m_reads)
            collect();
    });
    m_worker->start(QThread::LowPriority);
}

void BackupsScreen::waitForList()
{
    if (m_worker) {
        m_worker->wait();
        collect();
    }
}

void BackupsScreen::collect()
{
    // After waitForList() the queued finished signal still arrives for the same run; with m_worker
    // already null it ends here.
    if (!m_worker)
        return;
    {
        const std::lock_guard lock(m_read->mutex);
        m_backups = std::move(m_read->backups);
    }
    m_worker->deleteLater();
    m_worker = nullptr;
    m_read.reset();
    m_model->setCards(backupRows(m_backups));
    // The cast gives both branches the common type QWidget*, which the conditional operator needs.
    m_stack->setCurrentWidget(m_backups.empty() ? static_cast<QWidget*>(m_empty) : m_list);
}

void BackupsScreen::restore(int row)
{
    // Rows are positions in m_backups, from which collect() fills the model; with 3 backups, 0 to
    // 2 are accepted and anything else is ignored.
    if (row < 0 || row >= static_cast<int>(m_backups.size()))
        return;
    const BackupInfo& backup = m_backups[static_cast<std::size_t>(row)];
    if (backup.damaged) {
        MessageBar::show(this, QStringLiteral("This backup is damaged and cannot be restored: ") + backup.problem);
        return;
    }
    Q_EMIT restoreRequested(backup.path);
}

} // namespace brightwick
