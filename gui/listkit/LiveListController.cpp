// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The live-list controller: the stored sort state, the refresh timer, the list commands' states.
#include "LiveListController.h"

#include <QTableView>
#include <QTimerEvent>

#include "ListCommands.h"
#include "ListModel.h"
#include "Settings.h"
#include "SortToolkit.h"
#include "res/MenuTables.h"

// Keeps a table view refreshed and sorted and answers its commands, leaving the sorting, text
// export and settings access to helpers. Sort state comes from the settings through Decode into
// m_sortColumn and the model's direction for that column, and goes back through Encode. Header
// clicks and Resort work from the same two values. Timer ticks and the refresh command end in one
// callback. The sort calls do nothing until a model is set.
SortStateCodec::Stored SortStateCodec::Encode(int column, int direction) const
{
    // Direction order stores the signed value's bits: -1 becomes 4294967295, and the cast in
    // Decode brings -1 back. The flag form has no third state, so direction 0 is stored as 1, like
    // a descending sort.
    const std::uint32_t order = this->order == Order::Direction
                                    ? static_cast<std::uint32_t>(direction)
                                    : (direction <= 0 ? 1u : 0u);
    return {static_cast<std::uint32_t>(column), order};
}

std::optional<SortStateCodec::State> SortStateCodec::Decode(Stored stored, int columnCount) const
{
    // Read as signed, so a stored 4294967295 becomes -1 and is refused; with 5 columns, 0 to 4
    // pass.
    const int column = static_cast<std::int32_t>(stored.column);
    if (column < 0 || column >= columnCount)
        return std::nullopt;
    const int direction = order == Order::Direction ? static_cast<std::int32_t>(stored.order)
                                                    : (stored.order != 0 ? -1 : 1);
    return State{column, direction};
}

CLiveListController::CLiveListController(QTableView& list, SortStateCodec codec, QObject* parent)
    : QObject(parent), m_list(list), m_codec(std::move(codec))
{}

CLiveListController::~CLiveListController() = default;

void CLiveListController::SetAutoUpdate(bool on)
{
    // Stopped even when turning on, so the timer restarts with the current m_interval and a full
    // wait before the next tick.
    m_timer.stop();
    m_autoUpdate = on;
    if (on)
        m_timer.start(m_interval, this);
}

bool CLiveListController::MainWindowVisible() const
{
    // Tests the top-level window, not the list itself, so a list on a covered tab still counts as
    // visible.
    const QWidget* top = m_list.window();
    return top && top->isVisible() && !top->isMinimized();
}

void CLiveListController::Refresh()
{
    if (m_refresh)
        m_refresh();
}

void CLiveListController::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // While the program sits in the tray the list is not rebuilt.
    if (!m_tickNeedsVisibleWindow || MainWindowVisible())
        Refresh();
}

void CLiveListController::OnColumnClick(int column)
{
    if (!m_model)
        return;
    // Only a repeated click flips the direction: with 1 remembered, the current column sorts by
    // -1, while a newly chosen one sorts by 1.
    int d = m_model->GetSortDirection(column, -1);
    if (column == m_sortColumn)
        d = -d;
    else
        m_sortColumn = column;
    SortListByColumn(&m_list, m_model, column, d, IsCaseInsensitive(column));
    ShowSortArrow(&m_list, column, ArrowForDirection(d));
}

void CLiveListController::Resort()
{
    if (m_sortColumn >= 0 && m_model)
        SortListByColumn(&m_list, m_model, m_sortColumn,
                         m_model->GetSortDirection(m_sortColumn, -1),
                         IsCaseInsensitive(m_sortColumn));
}

void CLiveListController::RestoreSortState(bool sortNow)
{
    if (!m_model)
        return;
    SortStateCodec::Stored stored{m_codec.defaultColumn, m_codec.defaultOrder};
    ReadSettingDword(m_codec.columnName, stored.column);
    ReadSettingDword(m_codec.orderName, stored.order);
    const std::optional<SortStateCodec::State> state =
        m_codec.Decode(stored, m_model->columnCount());
    if (!state)
        return;
    // Set before the direction check, so a stored direction of 0 still leaves the column
    // remembered, with no sort and no arrow.
    m_sortColumn = state->column;
    if (state->direction == 0)
        return;
    if (sortNow)
        SortListByColumn(&m_list, m_model, state->column, state->direction,
                         IsCaseInsensitive(state->column));
    // Set even when sortNow is false, so a later Resort finds the restored direction.
    m_model->SetSortDirection(state->column, state->direction);
    ShowSortArrow(&m_list, state->column, ArrowForDirection(state->direction));
}

void CLiveListController::SaveSortState()
{
    if (m_sortColumn < 0 || !m_model)
        return;
    // An unsorted column stores the codec's own reading of "none": the process list 1, the
    // bars descending.
    const int fallback = m_codec.order == SortStateCodec::Order::Direction ? 1 : 0;
    const SortStateCodec::Stored stored =
        m_codec.Encode(m_sortColumn, m_model->GetSortDirection(m_sortColumn, fallback));
    WriteSettingDword(m_codec.columnName, stored.column);
    WriteSettingDword(m_codec.orderName, stored.order);
}

bool CLiveListController::QueryCommand(cmd::Id id, CCmdUI& ui)
{
    switch (id) {
    case cmd::ID_REFRESH:
    case cmd::ID_FILE_SAVE: return true;
    case cmd::ID_AUTO_UPDATE: ui.SetCheck(m_autoUpdate); return true;
    case cmd::ID_AUTO_RESIZE: ui.SetCheck(m_autoResize); return true;
    case cmd::ID_EDIT_COPY: ui.Enable(CanCopyListText(m_list)); return true;
    default:
        // A nonzero interval marks the id as one of the rates; 0 falls through to false, meaning
        // the command is not the list's own.
        if (const int rate = RateInterval(id)) {
            ui.SetRadio(rate == m_interval);
            return true;
        }
        return false;
    }
}

bool CLiveListController::RunCommand(cmd::Id id)
{
    switch (id) {
    case cmd::ID_REFRESH: Refresh(); return true;
    case cmd::ID_AUTO_UPDATE: SetAutoUpdate(!m_autoUpdate); return true;
    case cmd::ID_AUTO_RESIZE: m_autoResize = !m_autoResize; return true;
    case cmd::ID_FILE_SAVE:
        SaveListAsText(m_list, m_saveName ? m_saveName() : QString());
        return true;
    case cmd::ID_EDIT_COPY: CopyListText(m_list); return true;
    default:
        if (const int rate = RateInterval(id)) {
            // Must be stored before SetAutoUpdate, which starts the timer with it. Picking a rate
            // also turns auto update on if it was off.
            m_interval = rate;
            SetAutoUpdate(true);
            return true;
        }
        return false;
    }
}
