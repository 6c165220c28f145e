// The in-place list model: every change of rows reaches the views as removes, inserts, moves and
// dataChanged, the rows end as given, and rows that stay keep their persistent indexes.
#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "views/row_list_model.h"

namespace brightwick {
namespace {

// Turns short strings into rows, one per character, feeds them to a small list model and reads
// back the final rows and the signals sent on the way. A row is matched by its key but compared
// with its version too, so the same key with another version stands for an edited row. The spies
// count from when they are built, so the first fill has to come before them.
struct Row {
    QString id;
    int version = 0;
    const QString& key() const { return id; }
    bool operator==(const Row&) const = default;
};

class Model final : public RowListModel<Row> {
public:
    using RowListModel::RowListModel;
    using RowListModel::setRows;
    QVariant data(const QModelIndex& index, int role) const override
    {
        const Row* row = rowAt(index.row());
        if (!row || role != Qt::DisplayRole)
            return {};
        return QString(row->id + QString::number(row->version));
    }
};

std::vector<Row> rows(const QString& keys)
{
    std::vector<Row> out;
    for (const QChar key : keys)
        out.push_back({QString(key)});
    return out;
}

QString keys(const Model& model)
{
    QString out;
    for (const Row& row : model.rows())
        out += row.id;
    return out;
}

struct Spies {
    explicit Spies(Model& model)
        : removed(&model, &QAbstractItemModel::rowsRemoved), inserted(&model, &QAbstractItemModel::rowsInserted),
          moved(&model, &QAbstractItemModel::rowsMoved), changed(&model, &QAbstractItemModel::dataChanged),
          reset(&model, &QAbstractItemModel::modelReset)
    {
    }
    QSignalSpy removed, inserted, moved, changed, reset;
};

TEST(RowListModel, ReachesTheNewRowsWithTheFewestSteps)
{
    // The numbers count signals, not rows: "abcde" to "ade" loses b and c in one removal. In the
    // last case c and e go as two runs, a moves behind d, and x and z go in at two places, hence
    // 2, 2 and 1.
    const struct Case {
        const char* from;
        const char* to;
        int removeSignals, insertSignals, moveSignals;
    } cases[] = {
        {"", "abc", 0, 1, 0},                                     // first fill: one insert
        {"abc", "", 1, 0, 0},                                     // all gone: one remove
        {"abcde", "abde", 1, 0, 0},  {"abcde", "ade", 1, 0, 0},   // one run
        {"abcde", "bd", 3, 0, 0},                                 // three runs, removed from the end
        {"abc", "axbyc", 0, 2, 0},   {"abc", "xyabc", 0, 1, 0},   // inserts in runs
        {"abcde", "bcdea", 0, 0, 1}, {"abcde", "eabcd", 0, 0, 1}, // one row rescheduled: one move
        {"abcde", "edcba", 0, 0, 4},                              // reversed: all but one move
        {"abcde", "xbzda", 2, 2, 1},                              // everything at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        Model model;
        model.setRows(rows(c.from));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        Spies spies(model);
        const RowUpdate update = model.setRows(rows(c.to));
        EXPECT_EQ(keys(model), QString(c.to));
        EXPECT_FALSE(update.reset);
        EXPECT_EQ(spies.reset.count(), 0);
        EXPECT_EQ(spies.removed.count(), c.removeSignals);
        EXPECT_EQ(spies.inserted.count(), c.insertSignals);
        EXPECT_EQ(spies.moved.count(), c.moveSignals);
        EXPECT_EQ(spies.changed.count(), 0); // same content
        // The key lookup has to follow the shifts: after "abcde" to "bcdea", "a" must be found at
        // row 4.
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.rowOfKey(QString(QChar(c.to[row]))), row);
    }
}

TEST(RowListModel, AChangedRowGetsDataChangedAndKeepsItsPersistentIndex)
{
    Model model;
    model.setRows(rows("abcdef"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QPersistentModelIndex current(model.index(3)); // "d", the view's current row
    Spies spies(model);

    std::vector<Row> next = rows("abcdef");
    next[3].version = 1;
    next[4].version = 1;
    const RowUpdate update = model.setRows(next);
    EXPECT_EQ(update.changed, 2);
    ASSERT_EQ(spies.changed.count(), 1); // one run of neighbours
    // The first argument is the top of the changed range and the second its bottom, both
    // inclusive.
    EXPECT_EQ(spies.changed[0][0].toModelIndex().row(), 3);
    EXPECT_EQ(spies.changed[0][1].toModelIndex().row(), 4);
    EXPECT_EQ(current.row(), 3);
    EXPECT_EQ(current.data().toString(), "d1");

    // Rows around it come and go and move: the index follows "d".
    next = rows("xfdab");
    // Repeats the version of d so that it stays unedited. Of the kept rows only a and b still
    // stand in their old order, so the shortest way moves f and d; removing and inserting d again
    // would leave current invalid, with row -1.
    next[2].version = 1;
    model.setRows(next);
    EXPECT_EQ(keys(model), "xfdab");
    EXPECT_EQ(current.row(), 2);
    EXPECT_EQ(current.data().toString(), "d1");
    EXPECT_EQ(spies.reset.count(), 0);
}

TEST(RowListModel, LargeChangesAndRepeatedKeysResetInstead)
{
    Model model;
    QString many;
    // With a limit of 3, say, this makes 8 keys. Dropping every second one removes 4 runs of one
    // row, one above the limit, since the kept rows between them stop the runs from joining.
    for (int i = 0; i < 2 * Model::kMaxSteps + 2; ++i)
        many += QChar(0x100 + i);
    model.setRows(rows(many));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Spies spies(model);

    QString everyOther; // kMaxSteps + 1 runs removed
    for (int i = 0; i < many.size(); i += 2)
        everyOther += many[i];
    EXPECT_TRUE(model.setRows(rows(everyOther)).reset);
    EXPECT_EQ(keys(model), everyOther);
    EXPECT_EQ(spies.reset.count(), 1);
    EXPECT_EQ(spies.removed.count(), 0);

    // One removal and one insert would do here, fewer than the five steps done in place above, so
    // it is the repeated "a" that forces the reset.
    EXPECT_TRUE(model.setRows(rows("aba")).reset);
    EXPECT_EQ(keys(model), "aba");
}

TEST(RowListModel, RandomChangesEndInTheGivenRows)
{
    // Shuffles, drops and adds over a fixed seed: the model always ends with the given rows, in order.
    QRandomGenerator random(20250105);
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QString pool;
    for (int i = 0; i < 40; ++i)
        pool += QChar(u'A' + i);
    // The model lives through the rounds, so an update starts from the previous random rows.
    // Whether a round resets is left open; the rows must match either way.
    for (int round = 0; round < 300; ++round) {
        QString next;
        for (const QChar key : pool)
            if (random.bounded(4) != 0)
                next += key;
        // The signed index starts at -1 for an empty string, which skips the loop.
        for (qsizetype i = next.size() - 1; i > 0; --i)
            if (random.bounded(8) == 0)
                std::swap(next[i], next[random.bounded(i + 1)]);
        std::vector<Row> wanted = rows(next);
        for (Row& row : wanted)
            row.version = random.bounded(2);
        model.setRows(wanted);
        // Equality covers the version, so an edited row left with its old content fails even when
        // the keys agree.
        ASSERT_EQ(model.rows(), wanted) << round;
    }
}

} // namespace
} // namespace brightwick
