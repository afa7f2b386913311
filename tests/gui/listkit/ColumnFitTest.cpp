// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of fitting a list's columns as it refreshes in place: what is measured, what is redrawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>

#include <memory>

#include "ListModel.h"
#include "SortToolkit.h"

namespace {

struct TestRecord {
    int look = 0;    // drawn: a change tells of the whole row
    int hidden = 0;  // not drawn
    friend bool operator==(const TestRecord&, const TestRecord&) = default;
};

class TestModel : public CListModel<TestRecord> {
public:
    TestModel() { SetHeaders({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}); }

protected:
    bool SameLook(const TestRecord& a, const TestRecord& b) const override
    {
        return a.look == b.look;
    }
};

using Rows = std::vector<TestModel::Row>;

TestModel::Row MakeRow(std::uint64_t key, QStringList cells, int look = 0, int hidden = 0)
{
    TestModel::Row r;
    r.key = {key, 0};
    r.cells = std::move(cells);
    r.record = {look, hidden};
    return r;
}

// Rows 1..count with texts that differ per row and column.
Rows MakeRows(int count)
{
    Rows rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(MakeRow(static_cast<std::uint64_t>(i),
                               {QStringLiteral("name %1").arg(i),
                                QStringLiteral("/usr/bin/p%1").arg(i), QString::number(i * 7)}));
    return rows;
}

class ColumnFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setModel(&model);
        view.horizontalHeader()->setStretchLastSection(false);
        view.resize(200, 300);
        view.show();
    }
    // The widths a list fitted once over the same rows has: what fitting anew gives.
    std::vector<int> FreshWidths()
    {
        TestModel other;
        Rows copy;
        for (int r = 0; r < model.rowCount(); ++r)
            copy.push_back(model.RowAt(r));
        other.Apply(std::move(copy));
        QTableView list;
        list.setModel(&other);
        list.horizontalHeader()->setStretchLastSection(false);
        list.resize(view.size());
        list.show();
        FitColumns(&list, -1);
        return Widths(list);
    }
    static std::vector<int> Widths(QTableView& list)
    {
        std::vector<int> out;
        // The last column is stretched to the list's width: only the others are compared.
        for (int c = 0; c + 1 < list.model()->columnCount(); ++c)
            out.push_back(list.horizontalHeader()->sectionSize(c));
        return out;
    }

    TestModel model;
    QTableView view;
};

TEST_F(ColumnFitTest, AColumnWidensForALongerTextAndNarrowsWhenItsWidestRowGoes)
{
    Rows rows = MakeRows(20);
    model.Apply(rows);
    FitColumns(&view, -1);
    const std::vector<int> start = Widths(view);
    EXPECT_EQ(start, FreshWidths());

    // One cell grows: its column widens, the other keeps its width.
    rows[5].cells[0] = QStringLiteral("a much longer name than any other row has");
    model.Apply(rows);
    FitColumns(&view, -1);
    const std::vector<int> wider = Widths(view);
    EXPECT_GT(wider[0], start[0]);
    EXPECT_EQ(wider[1], start[1]);
    EXPECT_EQ(wider, FreshWidths());

    // Two rows hold the widest text: one going keeps the width, both going narrow it back.
    rows[9].cells[0] = rows[5].cells[0];
    model.Apply(rows);
    FitColumns(&view, -1);
    EXPECT_EQ(Widths(view), wider);
    rows.erase(rows.begin() + 5);
    model.Apply(rows);
    FitColumns(&view, -1);
    EXPECT_EQ(Widths(view), wider);
    rows[8].cells[0] = QStringLiteral("short");  // the other one's text changes back
    model.Apply(rows);
    FitColumns(&view, -1);
    EXPECT_LT(Widths(view)[0], wider[0]);
    EXPECT_EQ(Widths(view), FreshWidths());

    // The widest path goes with its row.
    rows.push_back(
        MakeRow(99, {QStringLiteral("x"), QStringLiteral("/opt/a/very/long/path/to/a/program"),
                     QStringLiteral("1")}));
    model.Apply(rows);
    FitColumns(&view, -1);
    const int longPath = Widths(view)[1];
    EXPECT_GT(longPath, start[1]);
    rows.pop_back();
    model.Apply(rows);
    FitColumns(&view, -1);
    EXPECT_LT(Widths(view)[1], longPath);
    EXPECT_EQ(Widths(view), FreshWidths());
}

TEST_F(ColumnFitTest, OnlyChangedCellsAndNewRowsAreMeasured)
{
    Rows rows = MakeRows(100);
    model.Apply(rows);
    FitColumns(&view, -1);
    const std::uint64_t first = FittedCellCount(&view);
    EXPECT_EQ(first, 300u);

    struct Case {
        const char* what;
        std::function<void(Rows&)> change;
        std::uint64_t measured;
    };
    const Case cases[] = {
        {"nothing changed", [](Rows&) {}, 0},
        {"one cell", [](Rows& r) { r[40].cells[2] = QStringLiteral("12345"); }, 1},
        {"two cells of a row",
         [](Rows& r) {
             r[3].cells[0] = QStringLiteral("renamed");
             r[3].cells[2] = QStringLiteral("8");
         },
         2},
        {"a new row",
         [](Rows& r) {
             r.insert(r.begin() + 10, MakeRow(500, {QStringLiteral("new"), QStringLiteral("/n"),
                                                    QStringLiteral("1")}));
         },
         3},
        {"rows gone", [](Rows& r) { r.erase(r.begin() + 20, r.begin() + 30); }, 0},
        {"rows moved", [](Rows& r) { std::reverse(r.begin(), r.end()); }, 0},
        {"a value no cell shows", [](Rows& r) { r[7].record.hidden = 5; }, 0},
        {"a row's look", [](Rows& r) { r[7].record.look = 1; }, 3},
    };
    for (const Case& c : cases) {
        c.change(rows);
        const std::uint64_t before = FittedCellCount(&view);
        model.Apply(rows);
        FitColumns(&view, -1);
        EXPECT_EQ(FittedCellCount(&view) - before, c.measured) << c.what;
        EXPECT_EQ(Widths(view), FreshWidths()) << c.what;
    }

    // A hidden column is not kept up; shown again, it is measured whole.
    view.horizontalHeader()->hideSection(1);
    rows[0].cells[1] = QStringLiteral("/changed/while/hidden/and/longer/than/the/rest");
    std::uint64_t before = FittedCellCount(&view);
    model.Apply(rows);
    FitColumns(&view, -1);
    EXPECT_EQ(FittedCellCount(&view) - before, 0u);
    view.horizontalHeader()->showSection(1);
    before = FittedCellCount(&view);
    FitColumns(&view, -1);
    EXPECT_EQ(FittedCellCount(&view) - before, rows.size());
    EXPECT_EQ(Widths(view), FreshWidths());
}

TEST_F(ColumnFitTest, ARefreshTellsViewsOfTheChangedCellsOnly)
{
    Rows rows = MakeRows(10);
    model.Apply(rows);
    QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
    rows[2].cells[1] = QStringLiteral("b");  // one cell
    rows[5].cells[0] = QStringLiteral("a");  // two cells apart
    rows[5].cells[2] = QStringLiteral("c");
    rows[7].cells[1] = QStringLiteral("b");  // two cells side by side
    rows[7].cells[2] = QStringLiteral("c");
    rows[8].record.hidden = 1;  // nothing drawn changes
    rows[9].record.look = 1;    // the whole row
    model.Apply(rows);
    std::vector<std::array<int, 4>> ranges;
    for (const QList<QVariant>& args : spy) {
        const auto tl = args[0].value<QModelIndex>();
        const auto br = args[1].value<QModelIndex>();
        ranges.push_back({tl.row(), tl.column(), br.row(), br.column()});
    }
    const std::vector<std::array<int, 4>> expected = {
        {2, 1, 2, 1}, {5, 0, 5, 0}, {5, 2, 5, 2}, {7, 1, 7, 2}, {9, 0, 9, 2}};
    EXPECT_EQ(ranges, expected);
    EXPECT_EQ(model.CellText(5, 2), QStringLiteral("c"));
    EXPECT_EQ(model.RowAt(8).record.hidden, 1);
}

}  // namespace
