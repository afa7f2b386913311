// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process list's rows: one record per process, in display order, filtered and as a tree.
#pragma once

#include <QFont>
#include <QIcon>

#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "ListModel.h"
#include "processlist/ProcessColumns.h"

// The record of one row of the process list.
struct ProcessRowData {
    ProcessKey key;
    std::uint32_t priorityClass = 0;  // read with the row; the priority editor preselects it
    bool marked = false;              // holds a module of the last module search: bold
    bool hasWindow = false;           // owns a top-level window: drawn on the tooltip colour
    bool fileReplaced = false;        // its executable was replaced on disk: said in the tip
    std::uint64_t rssBytes = 0;       // exact Memory and Virtual, for their tips
    std::uint64_t virtualBytes = 0;
    ProcessId parentPid = 0;
    // In the tree: the row's depth below its root, whether rows of its children follow it, and
    // whether the user folded them away.
    int depth = 0;
    bool hasChildren = false;
    bool collapsed = false;
    friend bool operator==(const ProcessRowData&, const ProcessRowData&) = default;
};

// The tree's geometry in the "Module" cell: each level moves the content right by one step;
// the arrow sits in the step before the content.
inline constexpr int kTreeIndentPx = 16;
// The arrow's box inside a "Module" cell of a row at a depth.
QRect TreeArrowRect(const QRect& cell, int depth);

// The rows of the process list, in display order. It keeps every process of the last snapshot
// and shows those that match the filter text, flat or as a tree (children under their parent,
// depth first, siblings in sort order, folded subtrees left out).
class CProcessModel : public CListModel<ProcessRowData> {
    Q_OBJECT
public:
    using TipProvider = std::function<QString(const QString& path)>;
    // The icon of column 0: the file's (or the process window's) icon.
    using IconProvider = std::function<QIcon(const QString& path, ProcessId pid, bool hasWindow)>;
    // The tree arrow of a row: none, pointing down (children shown), pointing right (folded).
    enum class TreeArrow { None, Expanded, Collapsed };
    static constexpr int kTreeArrowRole = Qt::UserRole + 41;  // a TreeArrow as int

    explicit CProcessModel(QObject* parent = nullptr);

    // Applies a fresh snapshot: new rows start unmarked; with sortColumn 0 or more the rows
    // are sorted by it in the stored direction (descending when none is stored).
    void Refresh(std::vector<ProcessRow> snapshot, int sortColumn);
    // Sorts every process (in the tree: siblings) by a column; the displayed rows move in one
    // layout change.
    void SortByColumn(int column, int direction, bool caseInsensitive) override;

    // The filter: a process shows when its name, path, command line, user or PID cell holds
    // the text, in any case; empty shows all. In the tree a matching process shows with its
    // ancestors, all unfolded while the filter is set.
    void SetFilterText(const QString& text);
    const QString& FilterText() const { return m_filter; }
    void SetTreeView(bool on);
    bool TreeView() const { return m_tree; }
    // Folds or unfolds the children of a row's process (kept by its key across refreshes);
    // false when the row has no children to fold.
    bool SetCollapsed(int row, bool collapsed);
    bool IsCollapsed(const ProcessKey& key) const { return m_collapsed.count(KeyOf(key)) != 0; }
    // Processes of the last snapshot, and those of them the filter lets through.
    int TotalCount() const { return static_cast<int>(m_all.size()); }
    int MatchCount() const { return m_matchCount; }
    // Whether the last snapshot holds the process (shown or not).
    bool HasProcess(const ProcessKey& key) const { return m_allIndex.count(KeyOf(key)) != 0; }
    // The displayed row of a process; -1 when it is not shown.
    int RowOfKey(const ProcessKey& key) const;
    // The displayed row of a row's parent in the tree; -1 for a root.
    int ParentRow(int row) const;

    void SetShowAppsOnly(bool on);
    void SetBoldFont(const QFont& font) { m_boldFont = font; }
    void SetTipProvider(TipProvider provider) { m_tips = std::move(provider); }
    void SetIconProvider(IconProvider provider) { m_icons = std::move(provider); }
    // Sets a row's mark (bold until the next refresh).
    void SetMarked(int row, bool marked);

    static bool IsCaseInsensitiveColumn(int column)
    {
        return column == ColumnIndex(ProcessColumn::ColModule) ||
               column == ColumnIndex(ProcessColumn::ColPath);
    }
    static RowKey KeyOf(const ProcessKey& k) { return {k.pid, k.startTime}; }

protected:
    QVariant RowData(int row, int column, int role) const override;
    // What is drawn of a record: marks, the window colour and icon, the tree's indentation
    // and arrow. Sizes, priority and the replaced-file note show in cells or tips only.
    bool SameLook(const ProcessRowData& a, const ProcessRowData& b) const override
    {
        return a.marked == b.marked && a.hasWindow == b.hasWindow && a.depth == b.depth &&
               a.hasChildren == b.hasChildren && a.collapsed == b.collapsed;
    }

private:
    bool Matches(const Row& row) const;
    // The rows to show, from every process, the filter, the tree and the folds.
    std::vector<Row> DisplayRows();
    void IndexAll();
    // Shows DisplayRows: reorderOnly moves rows in one layout change when the set is the same.
    void Rebuild(bool preferReorder);

    std::vector<Row> m_all;  // every process of the snapshot, in sort order
    std::unordered_map<RowKey, std::size_t, RowKeyHash> m_allIndex;
    std::unordered_set<RowKey, RowKeyHash> m_collapsed;
    QString m_filter;
    bool m_tree = false;
    int m_matchCount = 0;
    bool m_showAppsOnly = false;
    QFont m_boldFont;
    TipProvider m_tips;
    IconProvider m_icons;
};
