// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The live-list controller every list shares: auto-update timer, auto-resize, sort state, commands.
#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "CommandRouter.h"

class CListModelBase;
class QAbstractItemView;
class QTableView;
class QWidget;

// How a list's sort state is kept in the settings store: two dwords under two value names.
// The process list stores the direction itself (1 or -1) under its own names; the detail bars
// store 1 for a descending sort and 0 otherwise under "<bar>" and "<bar>ORDER".
struct SortStateCodec {
    enum class Order { Direction, DescendingFlag };
    QString columnName;
    QString orderName;
    Order order = Order::Direction;
    // What an absent value reads as.
    std::uint32_t defaultColumn = 0;
    std::uint32_t defaultOrder = 0;

    struct Stored {
        std::uint32_t column;
        std::uint32_t order;
        friend bool operator==(const Stored&, const Stored&) = default;
    };
    struct State {
        int column;     // 0 or more
        int direction;  // 1 ascending, -1 descending, 0 none stored
        friend bool operator==(const State&, const State&) = default;
    };
    Stored Encode(int column, int direction) const;
    // Nothing when the stored column is not one of columnCount.
    std::optional<State> Decode(Stored stored, int columnCount) const;
};

// The live-list machinery every list of the program shares, apart from its view and model:
// the auto-update timer with its five rates, auto-resize, the visible-window test, the sort
// column and direction with their stored form, and the commands every list answers (Refresh,
// Auto Update, the rates, Auto Resize, Save, Copy) with their states.
class CLiveListController : public QObject {
    Q_OBJECT
public:
    CLiveListController(QTableView& list, SortStateCodec codec, QObject* parent = nullptr);
    ~CLiveListController() override;

    // The model may be set after construction (a bar sets it once its columns exist).
    void SetModel(CListModelBase* model) { m_model = model; }
    void SetSortStateCodec(SortStateCodec codec) { m_codec = std::move(codec); }
    // What Refresh and each timer tick do.
    void SetRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }
    // When set, a tick refreshes only while the list's main window is shown and not minimised.
    void SetTickNeedsVisibleWindow(bool on) { m_tickNeedsVisibleWindow = on; }
    void SetCaseInsensitiveColumns(std::function<bool(int)> test)
    {
        m_caseInsensitive = std::move(test);
    }
    void SetSaveName(std::function<QString()> name) { m_saveName = std::move(name); }

    bool AutoUpdate() const { return m_autoUpdate; }
    void SetAutoUpdate(bool on);
    int Interval() const { return m_interval; }
    bool AutoResize() const { return m_autoResize; }
    // The list's main window is shown and not minimised (not in the tray).
    bool MainWindowVisible() const;

    int SortColumn() const { return m_sortColumn; }
    // A click on a header: the same column turns its direction round, another one sorts up
    // from its own remembered direction.
    void OnColumnClick(int column);
    // Sorts again by the remembered column in its remembered direction.
    void Resort();
    // Reads the stored sort state; sortNow also sorts the present rows by it.
    void RestoreSortState(bool sortNow);
    void SaveSortState();

    bool QueryCommand(cmd::Id id, CCmdUI& ui);
    // True when the command is one of the list's own.
    bool RunCommand(cmd::Id id);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    bool IsCaseInsensitive(int column) const
    {
        return m_caseInsensitive && m_caseInsensitive(column);
    }
    void Refresh();

    QTableView& m_list;
    CListModelBase* m_model = nullptr;
    SortStateCodec m_codec;
    std::function<void()> m_refresh;
    std::function<bool(int)> m_caseInsensitive;
    std::function<QString()> m_saveName;
    QBasicTimer m_timer;
    bool m_autoUpdate = false;
    int m_interval = 3000;
    bool m_autoResize = true;
    bool m_tickNeedsVisibleWindow = false;
    int m_sortColumn = -1;
};
