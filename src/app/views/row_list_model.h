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
// How: rows whose key is gone are removed (runs of neighbours in one remove), the rows present on both
// sides keep the longest run already in the new order and the others move (the fewest moves), new keys
// are inserted (runs in one insert), and rows whose content differs get `dataChanged` (one per run of
// neighbours). A change larger than kMaxSteps removes, moves and inserts, or new rows with a repeated key,
// reset the model instead: then a reset is cheaper for the views than the single steps.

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
        QHash<Key, int> target; // key -> position in `next`
        target.reserve(static_cast<qsizetype>(next.size()));
        for (std::size_t i = 0; i < next.size(); ++i) {
            if (target.contains(next[i].key()))
                return reset(std::move(next), update);
            target.insert(next[i].key(), static_cast<int>(i));
        }
        QHash<Key, int> current; // keys that stay -> their position in `next`
        for (const Row& row : m_rows)
            if (const auto it = target.constFind(row.key()); it != target.cend())
                current.insert(row.key(), *it);

        // The plan, counted before anything is announced.
        const int removeRuns = runs(m_rows, [&](const Row& row) { return !current.contains(row.key()); });
        const int insertRuns = runs(next, [&](const Row& row) { return !current.contains(row.key()); });
        std::vector<int> order; // target positions of the staying rows, in their present order
        order.reserve(static_cast<std::size_t>(current.size()));
        for (const Row& row : m_rows)
            if (const auto it = current.constFind(row.key()); it != current.cend())
                order.push_back(*it);
        const std::vector<bool> stays = longestIncreasing(order);
        const int moves = static_cast<int>(std::count(stays.begin(), stays.end(), false));
        if (removeRuns + moves + insertRuns > kMaxSteps)
            return reset(std::move(next), update);

        removeGone(current, update);
        moveOutOfOrder(next, current, order, stays, update);
        insertNewAndCompare(next, current, update);
        return update;
    }

private:
    template <typename Pred> static int runs(const std::vector<Row>& rows, Pred pred)
    {
        int count = 0;
        bool inRun = false;
        for (const Row& row : rows) {
            const bool hit = pred(row);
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

    void removeGone(const QHash<Key, int>& current, RowUpdate& update)
    {
        for (int last = static_cast<int>(m_rows.size()) - 1; last >= 0;) {
            if (current.contains(m_rows[static_cast<std::size_t>(last)].key())) {
                --last;
                continue;
            }
            int first = last;
            while (first > 0 && !current.contains(m_rows[static_cast<std::size_t>(first - 1)].key()))
                --first;
            beginRemoveRows(QModelIndex(), first, last);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
            endRemoveRows();
            update.removed += last - first + 1;
            last = first - 1;
        }
    }

    int positionOf(const Key& key) const
    {
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].key() == key)
                return static_cast<int>(i);
        return -1;
    }

    // Puts every staying row outside the longest ordered run right after the staying row that precedes
    // it in the new order, taking them in the new order, so each lands behind an already placed row.
    void moveOutOfOrder(const std::vector<Row>& next, const QHash<Key, int>& current, const std::vector<int>& order,
                        const std::vector<bool>& stays, RowUpdate& update)
    {
        if (std::all_of(stays.begin(), stays.end(), [](bool s) { return s; }))
            return;
        std::vector<int> toMove; // target positions of rows that move, ascending
        for (std::size_t i = 0; i < order.size(); ++i)
            if (!stays[i])
                toMove.push_back(order[i]);
        std::sort(toMove.begin(), toMove.end());
        for (const int targetPosition : toMove) {
            const Key& key = next[static_cast<std::size_t>(targetPosition)].key();
            // The staying row just before it in the new order, if any.
            int previousTarget = targetPosition - 1;
            while (previousTarget >= 0 && !current.contains(next[static_cast<std::size_t>(previousTarget)].key()))
                --previousTarget;
            const int from = positionOf(key);
            // `to` counts in the rows before the move, as beginMoveRows wants it.
            int to = previousTarget < 0 ? 0 : positionOf(next[static_cast<std::size_t>(previousTarget)].key()) + 1;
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

    void insertNewAndCompare(std::vector<Row>& next, const QHash<Key, int>& current, RowUpdate& update)
    {
        std::vector<int> changed;
        for (int t = 0; t < static_cast<int>(next.size());) {
            Row& wanted = next[static_cast<std::size_t>(t)];
            if (!current.contains(wanted.key())) {
                int end = t;
                while (end + 1 < static_cast<int>(next.size()) &&
                       !current.contains(next[static_cast<std::size_t>(end + 1)].key()))
                    ++end;
                beginInsertRows(QModelIndex(), t, end);
                m_rows.insert(m_rows.begin() + t, std::make_move_iterator(next.begin() + t),
                              std::make_move_iterator(next.begin() + end + 1));
                endInsertRows();
                update.inserted += end - t + 1;
                t = end + 1;
                continue;
            }
            Row& row = m_rows[static_cast<std::size_t>(t)];
            if (!(row == wanted)) {
                row = std::move(wanted);
                changed.push_back(t);
            }
            ++t;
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
