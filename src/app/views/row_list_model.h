#pragma once
// A list model whose rows carry a key (a record id) and are replaced in place: setRows() takes the model
// from its rows to new ones with row removes, inserts and moves and `dataChanged` for rows whose content
// changed, so a view keeps its current row, its selection and its scroll position across a reload. Every
// list screen's model derives from it:
//
//     struct ClientRow {
//         ClientPtr client;
//         const QString& key() const { return client->id; }
//         bool operator==(const ClientRow&) const = default; // pointer equality: a changed record is a new one
//     };
//     class ClientListModel final : public RowListModel<ClientRow> { ... data() reads rowAt(index.row()) ... };
//     model->setRows(rowsOf(notifier.state()));
//
// How: rows that keep their key and place at the start and the end are only compared; in the part
// between, rows whose key is gone are removed (runs of neighbours in one remove), the rows present on both
// sides keep the longest run already in the new order and the others move (the fewest moves), new keys
// are inserted (runs in one insert), and rows whose content differs get `dataChanged` (one per run of
// neighbours). A change larger than kMaxSteps removes, moves and inserts, or a key repeated in that part,
// resets the model instead: then a reset is cheaper for the views than the single steps. Keys are record
// ids, so they are unique.

#include <QAbstractListModel>
#include <QHash>

#include <algorithm>
#include <concepts>
#include <type_traits>
#include <utility>
#include <vector>

namespace brightwick {

template <typename Row>
concept KeyedRow = std::equality_comparable<Row> && requires(const Row& row)
{
    {row.key()};
};

// What one setRows() did, for tests and benchmarks.
struct RowUpdate {
    int removed = 0;  // rows
    int inserted = 0; // rows
    int moved = 0;    // rows
    int changed = 0;  // rows whose content changed in place
    bool reset = false;
};

template <KeyedRow Row> class RowListModel : public QAbstractListModel {
public:
    using Key = std::remove_cvref_t<decltype(std::declval<const Row&>().key())>;

    // Above this many remove, move and insert steps one reset replaces them.
    static constexpr int kMaxSteps = 64;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    const std::vector<Row>& rows() const { return m_rows; }

    // The row at a position, or nullptr outside the model.
    const Row* rowAt(int row) const
    {
        return row >= 0 && row < rowCount() ? &m_rows[static_cast<std::size_t>(row)] : nullptr;
    }

    // The position of the row with this key, or -1.
    int rowOfKey(const Key& key) const
    {
        if (!m_positionsValid) {
            m_positions.clear();
            m_positions.reserve(static_cast<qsizetype>(m_rows.size()));
            for (std::size_t i = 0; i < m_rows.size(); ++i)
                m_positions.insert(m_rows[i].key(), static_cast<int>(i));
            m_positionsValid = true;
        }
        return m_positions.value(key, -1);
    }

protected:
    using QAbstractListModel::QAbstractListModel;

    RowUpdate setRows(std::vector<Row> next)
    {
        m_positionsValid = false;
        RowUpdate update;
        // Rows that keep their key and their place at both ends are only compared; the structural work is
        // confined to the part in between, so one added, removed or changed row costs a walk, not a hash
        // of every key.
        const int oldSize = static_cast<int>(m_rows.size());
        const int newSize = static_cast<int>(next.size());
        if (oldSize == 0 && newSize > 0) { // the first fill: one insert, nothing to match
            beginInsertRows(QModelIndex(), 0, newSize - 1);
            m_rows = std::move(next);
            endInsertRows();
            update.inserted = newSize;
            return update;
        }
        int head = 0;
        while (head < oldSize && head < newSize && m_rows[head].key() == next[head].key())
            ++head;
        int tail = 0;
        while (tail < oldSize - head && tail < newSize - head &&
               m_rows[oldSize - 1 - tail].key() == next[newSize - 1 - tail].key())
            ++tail;
        const int oldEnd = oldSize - tail;
        const int newEnd = newSize - tail;
        if (head < oldEnd || head < newEnd) {
            QHash<Key, int> target; // key -> position in `next`, for the part in between
            target.reserve(newEnd - head);
            for (int i = head; i < newEnd; ++i) {
                if (target.contains(next[i].key()))
                    return reset(std::move(next), update);
                target.insert(next[i].key(), i);
            }
            QHash<Key, int> current; // keys of that part that stay -> their position in `next`
            for (int i = head; i < oldEnd; ++i)
                if (const auto it = target.constFind(m_rows[i].key()); it != target.cend())
                    current.insert(m_rows[i].key(), *it);

            // The plan, counted before anything is announced.
            const auto gone = [&](const Row& row) { return !current.contains(row.key()); };
            const int removeRuns = runs(m_rows, head, oldEnd, gone);
            const int insertRuns = runs(next, head, newEnd, gone);
            std::vector<int> order; // target positions of the staying rows, in their present order
            order.reserve(static_cast<std::size_t>(current.size()));
            for (int i = head; i < oldEnd; ++i)
                if (const auto it = current.constFind(m_rows[i].key()); it != current.cend())
                    order.push_back(*it);
            const std::vector<bool> stays = longestIncreasing(order);
            const int moves = static_cast<int>(std::count(stays.begin(), stays.end(), false));
            if (removeRuns + moves + insertRuns > kMaxSteps)
                return reset(std::move(next), update);

            removeGone(current, head, oldEnd, update);
            moveOutOfOrder(next, current, order, stays, head, update);
            insertNew(next, current, head, newEnd, update);
        }
        compareAll(next, update);
        return update;
    }

private:
    template <typename Pred> static int runs(const std::vector<Row>& rows, int from, int to, Pred pred)
    {
        int count = 0;
        bool inRun = false;
        for (int i = from; i < to; ++i) {
            const bool hit = pred(rows[static_cast<std::size_t>(i)]);
            if (hit && !inRun)
                ++count;
            inRun = hit;
        }
        return count;
    }

    // Marks the elements of one longest strictly increasing subsequence (patience sorting).
    static std::vector<bool> longestIncreasing(const std::vector<int>& values)
    {
        std::vector<int> tails; // index into values of the smallest tail of each length
        std::vector<int> previous(values.size(), -1);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const auto at = std::lower_bound(tails.begin(), tails.end(), values[i], [&](int index, int value) {
                return values[static_cast<std::size_t>(index)] < value;
            });
            if (at != tails.begin())
                previous[i] = *(at - 1);
            if (at == tails.end())
                tails.push_back(static_cast<int>(i));
            else
                *at = static_cast<int>(i);
        }
        std::vector<bool> marked(values.size(), false);
        for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[static_cast<std::size_t>(i)])
            marked[static_cast<std::size_t>(i)] = true;
        return marked;
    }

    RowUpdate reset(std::vector<Row> next, RowUpdate update)
    {
        beginResetModel();
        m_rows = std::move(next);
        m_positionsValid = false;
        endResetModel();
        update.reset = true;
        return update;
    }

    // Removes the rows of [head, oldEnd) whose key is gone, a run of neighbours at a time, from the end.
    void removeGone(const QHash<Key, int>& current, int head, int oldEnd, RowUpdate& update)
    {
        for (int last = oldEnd - 1; last >= head;) {
            if (current.contains(m_rows[static_cast<std::size_t>(last)].key())) {
                --last;
                continue;
            }
            int first = last;
            while (first > head && !current.contains(m_rows[static_cast<std::size_t>(first - 1)].key()))
                --first;
            beginRemoveRows(QModelIndex(), first, last);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
            endRemoveRows();
            update.removed += last - first + 1;
            last = first - 1;
        }
    }

    int positionOf(const Key& key, int from) const
    {
        for (std::size_t i = static_cast<std::size_t>(from); i < m_rows.size(); ++i)
            if (m_rows[i].key() == key)
                return static_cast<int>(i);
        return -1;
    }

    // Puts every staying row outside the longest ordered run right after the staying row that precedes
    // it in the new order, taking them in the new order, so each lands behind a row already in place.
    void moveOutOfOrder(const std::vector<Row>& next, const QHash<Key, int>& current, const std::vector<int>& order,
                        const std::vector<bool>& stays, int head, RowUpdate& update)
    {
        std::vector<int> toMove; // target positions of rows that move, ascending
        for (std::size_t i = 0; i < order.size(); ++i)
            if (!stays[i])
                toMove.push_back(order[i]);
        std::sort(toMove.begin(), toMove.end());
        for (const int targetPosition : toMove) {
            const Key& key = next[static_cast<std::size_t>(targetPosition)].key();
            // The staying row just before it in the new order; before the changed part, the row at head - 1.
            int previousTarget = targetPosition - 1;
            while (previousTarget >= head && !current.contains(next[static_cast<std::size_t>(previousTarget)].key()))
                --previousTarget;
            const int from = positionOf(key, head);
            // `to` counts in the rows before the move, as beginMoveRows wants it.
            int to = previousTarget < head ? head
                                           : positionOf(next[static_cast<std::size_t>(previousTarget)].key(), head) + 1;
            if (to == from || !beginMoveRows(QModelIndex(), from, from, QModelIndex(), to))
                continue; // already right behind its predecessor
            Row row = std::move(m_rows[static_cast<std::size_t>(from)]);
            m_rows.erase(m_rows.begin() + from);
            if (to > from)
                --to;
            m_rows.insert(m_rows.begin() + to, std::move(row));
            endMoveRows();
            ++update.moved;
        }
    }

    // Inserts the rows of [head, newEnd) of `next` whose key is new, a run of neighbours at a time.
    void insertNew(const std::vector<Row>& next, const QHash<Key, int>& current, int head, int newEnd,
                   RowUpdate& update)
    {
        for (int t = head; t < newEnd;) {
            if (current.contains(next[static_cast<std::size_t>(t)].key())) {
                ++t;
                continue;
            }
            int end = t;
            while (end + 1 < newEnd && !current.contains(next[static_cast<std::size_t>(end + 1)].key()))
                ++end;
            beginInsertRows(QModelIndex(), t, end);
            m_rows.insert(m_rows.begin() + t, next.begin() + t, next.begin() + end + 1);
            endInsertRows();
            update.inserted += end - t + 1;
            t = end + 1;
        }
    }

    // The rows now stand in the new order: takes the new content of those that differ and announces them.
    void compareAll(std::vector<Row>& next, RowUpdate& update)
    {
        std::vector<int> changed;
        for (std::size_t i = 0; i < next.size(); ++i) {
            if (!(m_rows[i] == next[i])) {
                m_rows[i] = std::move(next[i]);
                changed.push_back(static_cast<int>(i));
            }
        }
        update.changed = static_cast<int>(changed.size());
        announceChanged(changed);
    }

    void announceChanged(const std::vector<int>& changed)
    {
        if (changed.empty())
            return;
        if (runs(changed) > kMaxSteps) {
            Q_EMIT dataChanged(index(changed.front()), index(changed.back()));
            return;
        }
        std::size_t first = 0;
        for (std::size_t i = 1; i <= changed.size(); ++i) {
            if (i == changed.size() || changed[i] != changed[i - 1] + 1) {
                Q_EMIT dataChanged(index(changed[first]), index(changed[i - 1]));
                first = i;
            }
        }
    }

    static int runs(const std::vector<int>& sorted)
    {
        int count = sorted.empty() ? 0 : 1;
        for (std::size_t i = 1; i < sorted.size(); ++i)
            if (sorted[i] != sorted[i - 1] + 1)
                ++count;
        return count;
    }

    std::vector<Row> m_rows;
    mutable QHash<Key, int> m_positions;
    mutable bool m_positionsValid = false;
};

} // namespace brightwick
