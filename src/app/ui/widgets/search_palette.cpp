/*
 * Runs a query over the search index on every edit of the field, lays the matches out as headings,
 * hits and "N more" lines, and lets the keyboard walk them while the focus stays in the field. The
 * model hands each row out as a pointer through RowRole; the delegate, the navigation and the
 * activation read it back with rowOf(). runQuery() is the one place that refills the rows and
 * picks the page shown: hint, list or empty state. How many hits a group may show is held in
 * m_caps, which an edit resets, "N more" raises and an index update leaves alone.
 */
#include "ui/widgets/search_palette.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "providers/search_index.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

constexpr double kMarkWash = 0.22;    // the matched span's background: accent at 22 %
constexpr double kCurrentWash = 0.14; // the current hit's background

// Answers the row behind an index, or null for an invalid one, which every caller has to check.
// The pointer leads to the model's row and is no copy, so take what is needed from it before
// setResults() replaces the rows.
const SearchRow* rowOf(const QModelIndex& index)
{
    return index.isValid() ? index.data(SearchResultModel::RowRole).value<const SearchRow*>() : nullptr;
}

// Draws `text` on one line from the left of `rect`, the marked span in `bold` on an accent wash; what does
// not fit ends in "…".
void drawMarked(QPainter& painter, const QRect& rect, const QString& text, const std::optional<search::Mark>& mark,
                const QFont& font, const QFont& bold, const QColor& color)
{
    // The regular and bold fonts have different widths, so each piece is measured with the metrics
    // of the font it is drawn in; otherwise the next piece would overlap or leave a gap.
    const QFontMetrics plainMetrics(font);
    const QFontMetrics boldMetrics(bold);
    int x = rect.left();
    const auto draw = [&](const QString& piece, const QFont& f, const QFontMetrics& fm, bool wash) {
        const int room = rect.right() - x;
        // An empty piece, or one that starts with no room left, draws nothing and leaves `x` where
        // it is.
        if (piece.isEmpty() || room <= 0)
            return;
        const QString shown = fm.horizontalAdvance(piece) <= room ? piece : fm.elidedText(piece, Qt::ElideRight, room);
        const int width = fm.horizontalAdvance(shown);
        if (wash) {
            // The wash reaches xxs past the text on both sides, but `x` moves on by the text's
            // width alone, so marking a span adds no space between the letters. It is painted
            // before the text, which then lies on top.
            const QRect washRect(x - metrics::xxs.px(), rect.top(), width + 2 * metrics::xxs.px(), rect.height());
            paintPanel(painter, washRect,
                       {roleColor(ColorRole::accent, kMarkWash), Qt::transparent, metrics::tooltipRadius});
        }
        painter.setFont(f);
        painter.setPen(color);
        painter.drawText(QRect(x, rect.top(), width + 1, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += width;
    };
    // A mark that runs past the end is ignored and the text drawn plain. In "Anna Bell" (9
    // characters) a mark at 5 of length 4 ends at exactly 9 and is kept: the pieces are "Anna ",
    // "Bell" and an empty one.
    if (!mark || mark->start + mark->length > text.size()) {
        draw(text, font, plainMetrics, false);
        return;
    }
    draw(text.left(mark->start), font, plainMetrics, false);
    draw(text.mid(mark->start, mark->length), bold, boldMetrics, true);
    draw(text.mid(mark->start + mark->length), font, plainMetrics, false);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Model

QVariant SearchResultModel::data(const QModelIndex& index, int role) const
{
    const SearchRow* row = rowAt(index.row());
    if (row == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return row->type == SearchRow::Type::heading ? searchHeadingText(*row)
               : row->type == SearchRow::Type::more  ? searchMoreText(*row)
                                                     : row->title;
    case Qt::AccessibleTextRole:
        return searchRowAccessibleText(*row);
    case RowRole:
        // The address of the row rather than a copy; the delegate asks for it on each paint and
        // size hint.
        return QVariant::fromValue(row);
    case RecordIdRole:
        return row->recordId;
    case KindRole:
        return static_cast<int>(row->kind);
    case TypeRole:
        return static_cast<int>(row->type);
    default:
        return {};
    }
}

Qt::ItemFlags SearchResultModel::flags(const QModelIndex& index) const
{
    const SearchRow* row = rowAt(index.row());
    if (row == nullptr)
        return Qt::NoItemFlags;
    // A heading stays enabled so that it looks normal, but cannot be selected; moveCurrent()
    // passes it over and activate() ignores it.
    return row->type == SearchRow::Type::heading ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---------------------------------------------------------------------------------------------------
// Delegate

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SearchRow* row = rowOf(index);
    const int width = option.rect.width();
    if (row == nullptr)
        return {width, 0};
    switch (row->type) {
    case SearchRow::Type::heading:
        return {width,
                QFontMetrics(boldStyleFont(TextStyle::labelMedium)).height() + metrics::m.px() + metrics::xs.px()};
    case SearchRow::Type::more:
        return {width, QFontMetrics(styleFont(TextStyle::bodySmall)).height() + 2 * metrics::xs.px()};
    case SearchRow::Type::hit:
        break;
    }
    const int text = QFontMetrics(styleFont(TextStyle::bodyMedium)).height() + metrics::xxs.px() +
                     QFontMetrics(styleFont(TextStyle::bodySmall)).height();
    return {width, std::max(text, metrics::icon.px()) + 2 * metrics::s.px()};
}

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SearchRow* row = rowOf(index);
    if (row == nullptr)
        return;
    // Each case below leaves by break, so the restore() at the end is reached; a return inside the
    // switch would leak this saved state into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect.adjusted(metrics::s.px(), 0, -metrics::s.px(), 0);
    const int pad = metrics::s.px();
    switch (row->type) {
    case SearchRow::Type::heading: {
        painter->setFont(boldStyleFont(TextStyle::labelMedium));
        painter->setPen(roleColor(ColorRole::textMuted));
        // The larger padding above sets the heading apart from the group before it. What remains
        // is the font height that sizeHint() counted.
        const QRect text = rect.adjusted(pad, metrics::m.px(), -pad, -metrics::xs.px());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, searchHeadingText(*row).toUpper());
        break;
    }
    case SearchRow::Type::more: {
        if (option.state & QStyle::State_Selected)
            paintPanel(*painter, rect,
                       {roleColor(ColorRole::accent, kCurrentWash), Qt::transparent, metrics::controlRadius});
        painter->setFont(styleFont(TextStyle::bodySmall));
        painter->setPen(roleColor(ColorRole::accent));
        // The same offset as a hit's title, past the icon and its gap, so the line is flush with
        // the titles above it.
        const int indent = pad + metrics::icon.px() + metrics::m.px();
        painter->drawText(rect.adjusted(indent, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter, searchMoreText(*row));
        break;
    }
    case SearchRow::Type::hit: {
        if (option.state & QStyle::State_Selected)
            paintPanel(*painter, rect,
                       {roleColor(ColorRole::accent, kCurrentWash), Qt::transparent, metrics::controlRadius});
        const int iconSize = metrics::icon.px();
        const QRect iconRect(rect.left() + pad, rect.center().y() - iconSize / 2, iconSize, iconSize);
        painter->setFont(icons::font(iconSize));
        painter->setPen(roleColor(ColorRole::accent));
        painter->drawText(iconRect, Qt::AlignCenter, icons::glyph(row->icon));

        const QFont titleFont = styleFont(TextStyle::bodyMedium);
        const QFont subtitleFont = styleFont(TextStyle::bodySmall);
        const int titleHeight = QFontMetrics(titleFont).height();
        const int subtitleHeight = QFontMetrics(subtitleFont).height();
        // QRect::right() is the last pixel inside the rectangle, hence the + 1: an icon 24 wide at
        // 10 has right() 33, and the gap starts at 34.
        const int left = iconRect.right() + 1 + metrics::m.px();
        const int top = rect.center().y() - (titleHeight + metrics::xxs.px() + subtitleHeight) / 2;
        const QRect titleRect(left, top, rect.right() - pad - left, titleHeight);
        const QRect subtitleRect(left, top + titleHeight + metrics::xxs.px(), titleRect.width(), subtitleHeight);
        QFont titleBold = titleFont;
        titleBold.setBold(true);
        QFont subtitleBold = subtitleFont;
        subtitleBold.setBold(true);
        drawMarked(*painter, titleRect, row->title, row->titleMark, titleFont, titleBold, roleColor(ColorRole::text));
        drawMarked(*painter, subtitleRect, row->subtitle, row->subtitleMark, subtitleFont, subtitleBold,
                   roleColor(ColorRole::textMuted));
        break;
    }
    }
    painter->restore();
}

// ---------------------------------------------------------------------------------------------------
// Palette

SearchPalette::SearchPalette(SearchIndex& index, SearchRowContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_index(index), m_context(std::move(context)),
      m_field(new QLineEdit), m_stack(new QStackedWidget),
      m_hint(new ThemedLabel(QStringLiteral("Search clients, properties, jobs, invoices, cleaners and notes.\n"
                                            "Up and Down move, Enter opens, Esc closes."),
                             TextStyle::bodyMedium, ColorRole::textMuted)),
      m_list(new QListView), m_empty(new EmptyState(QStringLiteral("search_off"), QStringLiteral("No matches"), {})),
      m_model(new SearchResultModel(this))
{
    setObjectName(QStringLiteral("searchPalette"));
    setWindowTitle(QStringLiteral("Search"));
    setAccessibleName(QStringLiteral("Search"));
    auto* layout = new QVBoxLayout(this);
    metrics::setLayoutMetrics(layout, metrics::Insets::all(metrics::s), metrics::s);

    // The field, with the search icon before it.
    auto* fieldRow = new QHBoxLayout;
    metrics::setLayoutMetrics(fieldRow, metrics::Insets::symmetric(metrics::s, metrics::xs), metrics::s);
    auto* icon = new QLabel;
    icon->setPixmap(icons::pixmap(u"search", roleColor(ColorRole::textMuted), metrics::icon.px(), devicePixelRatioF()));
    fieldRow->addWidget(icon);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setAccessibleName(QStringLiteral("Search"));
    m_field->setPlaceholderText(QStringLiteral("Search everything"));
    m_field->setClearButtonEnabled(true);
    m_field->setFont(styleFont(TextStyle::bodyLarge));
    // The field has the focus, so the navigation keys arrive there; the filter takes them before
    // the line edit or the dialog can act on them.
    m_field->installEventFilter(this);
    fieldRow->addWidget(m_field, 1);
    layout->addLayout(fieldRow);

    // The hint, the results or the empty state.
    m_hint->setObjectName(QStringLiteral("searchHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("searchResults"));
    m_list->setAccessibleName(QStringLiteral("Search results"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SearchResultDelegate(m_list));
    m_list->setFocusPolicy(Qt::NoFocus); // the keys stay in the field
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_empty->setObjectName(QStringLiteral("searchEmptyState"));
    m_stack->addWidget(m_hint);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    layout->addWidget(m_stack, 1);

    // The caps begin as zeros, so they have to be filled before the first runQuery() below.
    m_caps.fill(SearchIndex::kPerGroup);
    connect(m_field, &QLineEdit::textChanged, this, &SearchPalette::queryChanged);
    connect(m_list, &QListView::clicked, this, &SearchPalette::activate);
    // Connected to runQuery() and not to queryChanged(), so a change in the index keeps groups
    // that "N more" has expanded. The index is held by reference and must outlive the palette.
    connect(&m_index, &SearchIndex::updated, this, &SearchPalette::runQuery);
    // With the field still empty, this first run puts up the hint.
    runQuery();
}

const SearchRow* SearchPalette::currentHit() const
{
    const SearchRow* row = rowOf(m_list->currentIndex());
    return row != nullptr && row->type == SearchRow::Type::hit ? row : nullptr;
}

// Returning true ends the handling of a key here. Other keys, Escape among them, go on to the
// field and from there to the dialog, which closes on Escape.
bool SearchPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            moveCurrent(1);
            return true;
        case Qt::Key_Up:
            moveCurrent(-1);
            return true;
        case Qt::Key_PageDown:
            moveCurrent(SearchIndex::kPerGroup);
            return true;
        case Qt::Key_PageUp:
            moveCurrent(-SearchIndex::kPerGroup);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With no current row the index is invalid and activate() does nothing, yet the key is
            // still consumed.
            activate(m_list->currentIndex());
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Placed again at each showing, because the window may have been moved or resized since the last
// one.
void SearchPalette::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    place();
    activateWindow(); // typing goes to the field at once
    m_field->setFocus(Qt::PopupFocusReason);
}

void SearchPalette::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), roleColor(ColorRole::surface));
    painter.setPen(roleColor(ColorRole::border));
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so it is
    // shrunk by 1 to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------------------------------------------
// Helpers

void SearchPalette::queryChanged()
{
    // New text starts every group at its short length again, before the search reads the caps.
    m_caps.fill(SearchIndex::kPerGroup);
    runQuery();
}

void SearchPalette::runQuery()
{
    const QString text = m_field->text();
    const SearchRow* currentRow = rowOf(m_list->currentIndex());
    // The key is copied out before setResults(), since `currentRow` points into the rows about to
    // be replaced.
    const QString current = currentRow ? currentRow->key() : QString();
    m_model->setResults(searchRows(m_index.search(text, m_caps), text, m_context));
    // Checked after the model is refilled, so no rows of the previous query linger behind the
    // hint. Text of spaces alone counts as empty.
    if (text.trimmed().isEmpty()) {
        m_stack->setCurrentWidget(m_hint);
        return;
    }
    if (m_model->rowCount() == 0) {
        m_empty->setTexts(
            QStringLiteral("No matches"),
            QStringLiteral("Nothing matches “%1”. Try fewer letters or another spelling.").arg(text.trimmed()));
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->setCurrentWidget(m_list);
    // The same record stays current even when its row number changed, so a sync does not move the
    // user's choice. If it is gone, or nothing was current, the first hit is taken.
    const int kept = current.isEmpty() ? -1 : m_model->rowOfKey(current);
    if (kept >= 0)
        m_list->setCurrentIndex(m_model->index(kept));
    else
        moveCurrent(0);
}

// Moves the current row `step` hits or "N more" lines on (0: the first hit when none is current), across
// groups.
void SearchPalette::moveCurrent(int step)
{
    const int rows = m_model->rowCount();
    const auto isStop = [&](int row) { // hits and "N more" lines; headings are passed over
        return m_model->rows()[static_cast<std::size_t>(row)].type != SearchRow::Type::heading;
    };
    // -1 when nothing is current; the branch below then goes to the first stop whatever the step,
    // and changes nothing when there is none.
    int row = rowOf(m_list->currentIndex()) ? m_list->currentIndex().row() : -1;
    if (row < 0 || step == 0) {
        for (row = 0; row < rows && !isStop(row); ++row) {
        }
        if (row < rows)
            m_list->setCurrentIndex(m_model->index(row));
        return;
    }
    const int direction = step > 0 ? 1 : -1;
    int target = row;
    // Only stops count as moves. With rows heading, hit, hit, heading, hit, a step of 1 from row 2
    // passes row 3 and lands on 4. A longer step that runs out of rows ends on the last stop
    // found, and with none found the current row stays.
    for (int moved = 0, at = row + direction; at >= 0 && at < rows && moved < std::abs(step); at += direction) {
        if (isStop(at)) {
            target = at;
            ++moved;
        }
    }
    m_list->setCurrentIndex(m_model->index(target));
    if (direction < 0 && target > 0 && !isStop(target - 1) && target - 1 == 0)
        m_list->scrollToTop(); // the first group's heading stays in view
    else
        m_list->scrollTo(m_model->index(target));
}

void SearchPalette::activate(const QModelIndex& index)
{
    const SearchRow* row = rowOf(index);
    if (row != nullptr && row->type == SearchRow::Type::more) {
        showMore(row->kind, index.row());
        return;
    }
    if (row == nullptr || row->type != SearchRow::Type::hit)
        return;
    // Copied before accept(), whose signals run other code that could refill the rows `row` points
    // into. Closing first also means the receiver acts with the palette out of the way.
    const SearchKind kind = row->kind;
    const QString id = row->recordId;
    accept();
    Q_EMIT openRequested(kind, id);
}

// The group's next hits in place of its "N more" line; the first of them becomes current.
void SearchPalette::showMore(SearchKind kind, int row)
{
    // Only this group's cap grows, so the rows above its "N more" line keep their places in the
    // new result.
    m_caps[static_cast<std::size_t>(kind)] += kMoreStep;
    runQuery();
    // With a heading at 0, hits at 1 to 6 and "N more" at 7, the first added hit takes row 7. The
    // check covers a result that has since become shorter, where the row may be missing or the
    // next group's heading.
    if (const SearchRow* shown = m_model->rowAt(row); shown != nullptr && shown->type != SearchRow::Type::heading) {
        m_list->setCurrentIndex(m_model->index(row));
        m_list->scrollTo(m_model->index(row));
    }
}

void SearchPalette::place()
{
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (window == nullptr) {
        resize(metrics::searchPaletteWidth.px(), metrics::searchPaletteHeight.px());
        return;
    }
    // The dialog is a window of its own, so it is placed in screen coordinates, those of the
    // parent window's geometry.
    const QRect area = window->geometry();
    const int width = std::min(metrics::searchPaletteWidth.px(), area.width() - 2 * metrics::l.px());
    const int height =
        std::min(metrics::searchPaletteHeight.px(), area.height() - metrics::searchPaletteTop.px() - metrics::l.px());
    // Centred across the window: with the window at 100 and 1000 wide, a palette 600 wide starts
    // at 100 + 200 = 300. The lower bound on the height keeps the field and some rows usable in a
    // very low window.
    setGeometry(area.left() + (area.width() - width) / 2, area.top() + metrics::searchPaletteTop.px(), width,
                std::max(height, metrics::buttonTarget.px() * 3));
}

} // namespace brightwick
