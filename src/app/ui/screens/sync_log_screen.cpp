/*
 * Shows the change log as painted cards, with a notice above them for files the last import left
 * out. reload() puts up the spinner and queues loadEntries(), which asks the sync service, fills
 * the model and the notice, and picks the page of the stack to show. The model holds ready-made
 * views, and the delegate measures and paints them straight from the row instead of going through
 * data(). sizeHint() and paint() step through the same lines and gaps, so a change to one needs
 * the same change in the other.
 */
#include "ui/screens/sync_log_screen.h"

#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "providers/providers.h"
#include "services/sync_service.h"
#include "ui/widgets/card.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/settings_rows.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

constexpr metrics::Length kLineGap = metrics::xxs;

QRect innerRect(const QRect& card)
{
    return card.marginsRemoved(metrics::cardInner.px());
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Model and delegate

void SyncLogModel::setEntries(const std::vector<RecordMap>& entries)
{
    std::vector<SyncLogRow> rows;
    rows.reserve(entries.size());
    // The key is the index in this reading of the log: "0", "1" and so on. It says nothing about
    // the entry itself, so once the log has changed, the same key can stand for another entry.
    for (std::size_t i = 0; i < entries.size(); ++i)
        rows.push_back({QString::number(i), logEntryView(entries[i])});
    setRows(std::move(rows));
}

QVariant SyncLogModel::data(const QModelIndex& index, int role) const
{
    // Past this check the row number is within the model, which is why the result of rowAt() is
    // used without a test.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LogEntryView& view = rowAt(index.row())->view;
    switch (role) {
    case Qt::DisplayRole:
        return view.title;
    case Qt::AccessibleTextRole:
        // The delegate paints the card's text itself, so this joined line is where a screen reader
        // gets the device, id, changes and time.
        return QStringList{view.title, view.device, view.id, view.changes.join(QStringLiteral(", ")), view.time}.join(
            QStringLiteral(", "));
    default:
        return {};
    }
}

QRect SyncLogDelegate::cardRect(const QRect& rowRect) const
{
    return rowRect.marginsRemoved(metrics::cardOuter.px());
}

QSize SyncLogDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast gives null for any other model, such as a proxy put in between. The height is then
    // that of an entry without changes, and paint() draws nothing.
    const auto* model = qobject_cast<const SyncLogModel*>(index.model());
    const SyncLogRow* row = model ? model->rowAt(index.row()) : nullptr;
    const QFontMetrics title(styleFont(TextStyle::bodyLarge));
    const QFontMetrics small(styleFont(TextStyle::bodySmall));
    const int changes = row ? static_cast<int>(row->view.changes.size()) : 0;
    // Gaps lie between lines, with none below the last, so counting one per small line is exact.
    // With two changes there are four small lines (device, id and the changes) and four gaps, plus
    // the extra space before the changes.
    int text = title.height() + 2 * (small.height() + kLineGap.px());
    if (changes > 0)
        text += metrics::xs.px() + changes * (small.height() + kLineGap.px());
    // The icon stands beside the text, so it sets the height only when it is the taller of the
    // two.
    const int content = std::max(text, metrics::iconLarge.px());
    const QMargins outer = metrics::cardOuter.px();
    const QMargins inner = metrics::cardInner.px();
    // Before the view has given the option a width, the dialog width stands in.
    return {option.rect.width() > 0 ? option.rect.width() : metrics::dialogContent.px(),
            content + inner.top() + inner.bottom() + outer.top() + outer.bottom()};
}

void SyncLogDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const SyncLogModel*>(index.model());
    const SyncLogRow* row = model ? model->rowAt(index.row()) : nullptr;
    if (!row)
        return;
    const LogEntryView& view = row->view;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(option.rect);
    paintPanel(*painter, card, {roleColor(ColorRole::surface), roleColor(ColorRole::border), metrics::cardRadius});
    // parts() is empty for this delegate, so the card itself is the one thing here that can carry
    // the focus ring.
    if (focusedPart(option, index) == 0)
        paintFocusRing(*painter, card, metrics::cardRadius);
    const QRect inner = innerRect(card);

    const int iconSize = metrics::iconLarge.px();
    const QRect iconRect(inner.left(), inner.top(), iconSize, iconSize);
    painter->setFont(icons::font(metrics::icon.px()));
    painter->setPen(roleColor(view.iconRole));
    painter->drawText(iconRect, Qt::AlignCenter, icons::glyph(view.iconName, icons::IconStyle::outlined));

    const QFont smallFont = styleFont(TextStyle::bodySmall);
    const QFontMetrics small(smallFont);
    const int timeWidth = small.horizontalAdvance(view.time);
    painter->setFont(smallFont);
    painter->setPen(roleColor(ColorRole::textMuted));
    // QRect::right() is the last column inside the rectangle. Starting timeWidth before it and
    // taking one pixel more makes the time end exactly on the inner edge.
    painter->drawText(QRect(inner.right() - timeWidth, inner.top(), timeWidth + 1, small.height()),
                      Qt::AlignRight | Qt::AlignVCenter, view.time);

    const int left = iconRect.right() + 1 + metrics::m.px();
    // The title shares its line with the time and gives way to it. With the inner edge at 400, a
    // time 60 wide, a gap of 12 and left at 50, the title gets 278 pixels and is elided beyond
    // that. On a very narrow card the width stops at 0 instead of going negative.
    const int width = std::max(0, inner.right() - timeWidth - metrics::m.px() - left);
    QFont titleFont = styleFont(TextStyle::bodyLarge);
    titleFont.setWeight(QFont::DemiBold);
    const QFontMetrics title(titleFont);
    int y = inner.top();
    painter->setFont(titleFont);
    painter->setPen(roleColor(ColorRole::text));
    painter->drawText(QRect(left, y, width, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      title.elidedText(view.title, Qt::ElideRight, width));
    y += title.height() + kLineGap.px();
    const int lineWidth = std::max(0, inner.right() - left);
    painter->setFont(smallFont);
    painter->setPen(roleColor(ColorRole::textMuted));
    // Both lines take up their height even when the text is empty, since sizeHint() counts them
    // without looking at the text.
    for (const QString& line : {view.device, view.id}) {
        painter->drawText(QRect(left, y, lineWidth, small.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          small.elidedText(line, Qt::ElideRight, lineWidth));
        y += small.height() + kLineGap.px();
    }
    if (!view.changes.isEmpty())
        y += metrics::xs.px();
    QFont italic = smallFont;
    italic.setItalic(true);
    for (qsizetype i = 0; i < view.changes.size(); ++i) {
        // The flags may be fewer than the changes: with three changes and two flags, the third is
        // painted upright.
        const bool arrow =
            i < static_cast<qsizetype>(view.changeIsArrow.size()) && view.changeIsArrow[static_cast<std::size_t>(i)];
        // The elision below measures with the painter's current font, so the font has to be set
        // first.
        painter->setFont(arrow ? italic : smallFont);
        painter->drawText(QRect(left, y, lineWidth, small.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(painter->font()).elidedText(view.changes[i], Qt::ElideRight, lineWidth));
        y += small.height() + kLineGap.px();
    }
    painter->restore();
}

// ---------------------------------------------------------------------------------------------------------
// Screen

SyncLogScreen::SyncLogScreen(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_model(new SyncLogModel(this)), m_stack(new QStackedWidget),
      m_spinner(new SettingsSpinner(ColorRole::accent, metrics::iconLarge)), m_list(new CardListView),
      m_empty(new EmptyState(QStringLiteral("history"), QStringLiteral("No sync activity yet"), QString()))
{
    setObjectName(QStringLiteral("syncLogScreen"));
    setAccessibleName(QStringLiteral("Sync Log"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("syncLogLoading"));
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_list->setObjectName(QStringLiteral("syncLogList"));
    m_list->setAccessibleName(QStringLiteral("Sync log entries"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SyncLogDelegate(this));
    m_list->setUniformItemSizes(false); // an entry's height follows its lines of changes
    m_empty->setObjectName(QStringLiteral("syncLogEmpty"));
    // The files the last import passed over, and why: a refused signature is named here.
    auto* passedOver = new Card(nullptr, metrics::none);
    passedOver->setObjectName(QStringLiteral("syncLogPassedOverCard"));
    // The row gets a base name, and the label inside it is looked up below under that name with
    // "Text" added. The two names have to change together, because loadEntries() writes to the
    // label that was found.
    passedOver->addWidget(makeNoteRow(QStringLiteral("report_problem"), ColorRole::warning, QString(),
                                      QStringLiteral("syncLogPassedOver")));
    QWidget* top = makeAboveList(passedOver);
    m_passedOver = top;
    top->hide();
    m_passedOverText = passedOver->findChild<QLabel*>(QStringLiteral("syncLogPassedOverText"));
    layout->addWidget(top);
    // The spinner page goes in first because reload() selects it by index 0.
    m_stack->addWidget(loading);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    layout->addWidget(m_stack);
    reload();
}

QStringList SyncLogScreen::passedOverLines(const ImportReport& report)
{
    // An empty result, without even the heading, is what makes loadEntries() hide the notice. One
    // passed-over file gives two lines: the heading, then its name and the reason.
    if (report.passedOver.empty())
        return {};
    QStringList lines{QStringLiteral("Passed over at the last import:")};
    for (const auto& [name, why] : report.passedOver)
        lines << name + QStringLiteral(": ") + why;
    return lines;
}

QString SyncLogScreen::passedOverText() const
{
    // isHidden() reflects the notice's own setting, so the text is also returned while the page as
    // a whole is not on screen.
    return m_passedOver->isHidden() ? QString() : m_passedOverText->text();
}

NavigatorPage* SyncLogScreen::open(ProviderContainer& providers, Navigator& navigator)
{
    auto* screen = new SyncLogScreen(providers);
    NavigatorPage* page = navigator.pushWithRefresh(screen, QStringLiteral("Sync Log"),
                                                    QStringLiteral("syncLogRefresh"), [screen] { screen->reload(); });
    return page;
}

void SyncLogScreen::reload()
{
    m_loading = true;
    m_stack->setCurrentIndex(0);
    // Reading is left to the next turn so that the spinner can be painted before the log is read.
    // With the screen as the timer's context, the call is dropped if the screen is destroyed
    // first.
    QTimer::singleShot(0, this, &SyncLogScreen::loadEntries);
}

void SyncLogScreen::loadEntries()
{
    SyncService& sync = m_providers.syncServiceProvider();
    m_model->setEntries(sync.readChangelog());
    // The report is fetched at every reload, so an import made while the page is open shows up
    // only after a refresh.
    const QStringList lines = passedOverLines(sync.lastImport());
    m_passedOverText->setText(lines.join(QLatin1Char('\n')));
    m_passedOver->setVisible(!lines.isEmpty());
    m_loading = false;
    // Chosen after setEntries(), since the row count decides between the list and the empty state.
    m_stack->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget*>(m_list) : m_empty);
}

} // namespace brightwick
