// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process list's rows: one record per process, in display order.
#pragma once

#include <QFont>
#include <QIcon>

#include <functional>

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
    friend bool operator==(const ProcessRowData&, const ProcessRowData&) = default;
};

// The rows of the process list, in display order.
class CProcessModel : public CListModel<ProcessRowData> {
    Q_OBJECT
public:
    using TipProvider = std::function<QString(const QString& path)>;
    // The icon of column 0: the file's (or the process window's) icon.
    using IconProvider = std::function<QIcon(const QString& path, ProcessId pid, bool hasWindow)>;

    explicit CProcessModel(QObject* parent = nullptr);

    // Applies a fresh snapshot: new rows start unmarked; with sortColumn 0 or more the rows
    // are sorted by it in the stored direction (descending when none is stored).
    void Refresh(std::vector<ProcessRow> snapshot, int sortColumn);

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

private:
    bool m_showAppsOnly = false;
    QFont m_boldFont;
    TipProvider m_tips;
    IconProvider m_icons;
};
