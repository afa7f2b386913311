// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process commands: Kill and Notify, the priority editor in its cell, Find Module, Print.
#include "ProcessCommands.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>

#include <unordered_map>

#include "FileProperties.h"
#include "FindModuleDialog.h"
#include "ListPrinter.h"
#include "ProcessView.h"
#include "res/StringTable.h"
#include "GuiUtil.h"
#include "Settings.h"
#include "sysinfo/ProcessControl.h"
#include "sysinfo/ProcessSignals.h"
#include "KillDialog.h"
#include "util/Format.h"
#include "util/TextUtil.h"

// Turns menu and shortcut commands into acts on the selected processes of a list view. A command
// is first queried for its enabled or checked state, then run; both go through a switch and return
// false for ids not handled here. Acts on several rows first copy the selection into targets
// (identity plus name), ask where a question is due, then run and refill the view, so a refresh
// during a modal box cannot change whom the act hits. The priority drop-down is one reused combo
// box that remembers the process it was opened over. The object is a child of the view and works
// on the view, process source and settings by reference, so these must outlive it.
CProcessCommands::CProcessCommands(CProcessView& view, CProcessEnum& processes, CSettings& settings)
    : QObject(&view), m_view(view), m_processes(processes), m_settings(settings)
{}

// Nothing to free here: the priority editor is a child of the view's viewport, which deletes it.
CProcessCommands::~CProcessCommands() = default;

namespace {

// The signal of a Send Signal command, Suspend (STOP) and Resume (CONT); 0 for other commands.
int SignalOfCommand(cmd::Id id)
{
    // The offered signals have consecutive command ids, so the distance from the first is the
    // index in the table: ID_SIGNAL_FIRST + 2 gives kOfferedSignals[2].
    if (id >= cmd::ID_SIGNAL_FIRST && id <= cmd::ID_SIGNAL_LAST)
        return kOfferedSignals[id - cmd::ID_SIGNAL_FIRST].number;
    if (id == cmd::ID_SUSPEND_PROCESS)
        return kSignalStop;
    if (id == cmd::ID_RESUME_PROCESS)
        return kSignalCont;
    // 0 is no signal to offer, so callers can test the result directly in an if to tell signal
    // commands from others.
    return 0;
}

// Both ends of the id range count, hence the + 1. If an id is added without a table entry, the
// build stops here instead of the lookup above reading past the table.
static_assert(cmd::ID_SIGNAL_LAST - cmd::ID_SIGNAL_FIRST + 1 == kOfferedSignalCount);

}  // namespace

// Builds one target per selected key, in the order the view gives them. A process whose row is
// gone still becomes a target, with an empty name, so that its act is tried and can be reported as
// a failure.
std::vector<ActTarget> CProcessCommands::SelectedTargets() const
{
    std::vector<ActTarget> targets;
    // An act needs the current row among the selected ones: a focus row the user deselected
    // (Ctrl+click) leaves the rest selected, but the user's last word was about that row.
    if (m_view.SelectedRow() < 0)
        return targets;
    const std::vector<ProcessKey> keys = m_view.GetSelectedKeys();
    // The names from the rows, looked up once for all of them.
    const CProcessModel& model = m_view.Model();
    // With several keys one pass over the rows fills this map, and each key then costs one lookup;
    // a single key asks the model directly and the map stays empty.
    std::unordered_map<ProcessId, int> rowOfPid;
    if (keys.size() > 1)
        for (int row = 0; row < model.rowCount(); ++row)
            rowOfPid.emplace(model.RowAt(row).record.key.pid, row);
    for (const ProcessKey& key : keys) {
        int row = -1;
        if (keys.size() > 1) {
            const auto it = rowOfPid.find(key.pid);
            row = it == rowOfPid.end() ? -1 : it->second;
        } else {
            row = model.FindKey(CProcessModel::KeyOf(key));
        }
        // The map is keyed by process id alone, so a hit may be a newer process that took over the
        // id. Comparing the whole key keeps that process's name off this target.
        const bool same = row >= 0 && model.RowAt(row).record.key == key;
        targets.push_back(
            {key, same ? model.CellText(row, ColumnIndex(ProcessColumn::ColModule)).toStdString()
                       : std::string()});
    }
    return targets;
}

// Compares ids only, which is enough for a process that is running now. It looks at all selected
// rows, whether or not the current row is among them.
bool CProcessCommands::SelectionHasOwnProcess() const
{
    const auto own = static_cast<ProcessId>(QCoreApplication::applicationPid());
    for (const ProcessKey& key : m_view.GetSelectedKeys())
        if (key.pid == own)
            return true;
    return false;
}

// The box is modal and shows the question, a blank line, then the target list. Enter confirms, as
// OK is the default; Cancel and Esc give false.
bool CProcessCommands::ConfirmAct(const std::string& question,
                                  const std::vector<ActTarget>& targets)
{
    // Plain text: the names are the processes' own choice.
    QMessageBox box(QMessageBox::Question, QString::fromStdString(LoadString(ids::IDS_APP_TITLE)),
                    QString::fromStdString(question + "\n\n" + TargetListText(targets)),
                    QMessageBox::Ok | QMessageBox::Cancel, &m_view);
    box.setObjectName(QStringLiteral("ActConfirmation"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

bool CProcessCommands::ActOnTargets(const std::vector<ActTarget>& targets, const std::string& what,
                                    const std::function<bool(const ProcessKey&)>& act)
{
    // The wait cursor covers only the acts. Override cursors stack, so each set needs its restore,
    // and it comes before the message box below, which would otherwise show under a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<ActFailure> failures = ActOnEach(targets, act);
    QApplication::restoreOverrideCursor();
    // The refill comes before the failure message, so the list behind the box already shows what
    // the acts changed.
    m_view.Refill();
    // The bars show the current process as it is now: its threads stopped or running again,
    // their priorities.
    m_view.PushSelection();
    if (failures.empty())
        return true;
    // The summary gets the number of targets as well as the failures, so that it can say, for
    // example, 2 of 3.
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(LoadString(ids::IDS_APP_TITLE)),
                    QString::fromStdString(FailureSummaryText(what, targets.size(), failures)),
                    QMessageBox::Ok, &m_view);
    box.setObjectName(QStringLiteral("ActFailures"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return false;
}

// Picks the wording for the signal and the number of targets, asks once, then sends. True means
// the user confirmed and the sending was tried; single failures are reported by ActOnTargets,
// whose result is not passed on.
bool CProcessCommands::SignalSelected(int signal)
{
    const std::vector<ActTarget> targets = SelectedTargets();
    if (targets.empty() || !IsSignalSupported(signal))
        return false;
    const auto count = static_cast<unsigned>(targets.size());
    const bool one = targets.size() == 1;
    const std::string label = SignalLabel(signal);
    std::string question;
    std::string what;
    if (signal == kSignalStop) {
        question = one ? LoadString(ids::IDS_CONFIRM_SUSPEND_ONE)
                       : StrFormat(LoadString(ids::IDS_CONFIRM_SUSPEND_MANY).c_str(), count);
        what = LoadString(ids::IDS_ACT_SUSPENDED);
    } else if (signal == kSignalCont) {
        question = one ? LoadString(ids::IDS_CONFIRM_RESUME_ONE)
                       : StrFormat(LoadString(ids::IDS_CONFIRM_RESUME_MANY).c_str(), count);
        what = LoadString(ids::IDS_ACT_RESUMED);
    } else {
        // The text for one process takes the label alone, the one for many the label and then the
        // count; a translated string must keep the placeholders in that order.
        question =
            one ? StrFormat(LoadString(ids::IDS_CONFIRM_SIGNAL_ONE).c_str(), label.c_str())
                : StrFormat(LoadString(ids::IDS_CONFIRM_SIGNAL_MANY).c_str(), label.c_str(), count);
        what = StrFormat(LoadString(ids::IDS_ACT_SIGNALLED).c_str(), label.c_str());
    }
    if (!ConfirmAct(question, targets))
        return false;
    // The keys were copied before the question, so the signal goes to the processes listed there,
    // even if the selection changed while the box was open.
    ActOnTargets(targets, what, [this, signal](const ProcessKey& key) {
        return m_processes.SendSignal(key, signal);
    });
    return true;
}

// True means the id belongs here and its state has been set; the commands that return true without
// touching ui keep the state it came with.
bool CProcessCommands::QueryCommand(cmd::Id id, CCmdUI& ui)
{
    switch (id) {
    case cmd::ID_FILE_PRINT:
    case cmd::ID_FILE_PRINT_DIRECT:
    case cmd::ID_FILE_PRINT_PREVIEW:
    case cmd::ID_FIND_MODULE: return true;
    case cmd::ID_SHOW_APPS_ONLY: ui.SetCheck(m_settings.showAppsOnly != 0); return true;
    case cmd::ID_KILL:
        ui.Enable(m_view.SelectedRow() >= 0 && !SelectedIsKernelPseudoProcess());
        return true;
    // One selected process that can be asked to close is enough. The loop stops at the first, and
    // NotifySelected later leaves out the others.
    case cmd::ID_NOTIFY: {
        bool any = false;
        if (m_view.SelectedRow() >= 0)
            for (const ProcessKey& key : m_view.GetSelectedKeys())
                if ((any = m_processes.CanRequestClose(key.pid)))
                    break;
        ui.Enable(any);
        return true;
    }
    case cmd::ID_PROPERTIES: ui.Enable(m_view.SelectedRow() >= 0); return true;
    default:
        if (const int signal = SignalOfCommand(id)) {
            // The program does not stop or kill itself: nothing here could continue it, and a
            // kill would lose its settings.
            // A signal this system cannot give (a keyboard shortcut may still name it) is off.
            const bool fatalToSelf = signal == kSignalStop || signal == kSignalKill;
            // The program's own row anywhere in the selection turns off Stop and Kill for the
            // whole selection: with three rows selected, one of them its own, Suspend is off while
            // Resume stays on.
            ui.Enable(IsSignalSupported(signal) && m_view.SelectedRow() >= 0 &&
                      !(fatalToSelf && SelectionHasOwnProcess()));
            return true;
        }
        if (id >= cmd::ID_VIEWER_FIRST && id <= cmd::ID_VIEWER_LAST) {
            // Viewer items run from the context menu, not as commands, on the selected
            // process's file and id; without a selected process they have nothing to run on.
            ui.Enable(m_view.SelectedRow() >= 0);
            return true;
        }
        return false;
    }
}

// The result says only that the id was recognised: it is true as well when the user cancels a
// dialog or an act fails.
bool CProcessCommands::RunCommand(cmd::Id id)
{
    switch (id) {
    case cmd::ID_SHOW_APPS_ONLY:
        // The setting changes before the refill and the signal, so whatever reads it in either
        // sees the new value.
        m_settings.showAppsOnly = m_settings.showAppsOnly ? 0 : 1;
        m_view.Refill();
        emit m_view.ShowAppsOnlyChanged();
        return true;
    case cmd::ID_FILE_PRINT: {
        // The dialog writes the user's choices into the same printer object that PrintList then
        // draws on.
        QPrintDialog dialog(&SharedPrinter(), &m_view);
        if (dialog.exec() == QDialog::Accepted)
            PrintList(&SharedPrinter());
        return true;
    }
    case cmd::ID_FILE_PRINT_DIRECT: PrintList(&SharedPrinter()); return true;
    case cmd::ID_FILE_PRINT_PREVIEW: {
        QPrintPreviewDialog preview(&SharedPrinter(), &m_view);
        // The preview asks for its pages while exec runs, so the connection must be made first. It
        // hands over the printer to draw on, which is why PrintList takes one as a parameter.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* p) { PrintList(p); });
        preview.exec();
        return true;
    }
    case cmd::ID_KILL: KillSelected(); return true;
    case cmd::ID_NOTIFY: NotifySelected(); return true;
    case cmd::ID_PROPERTIES:
        if (m_view.GetSelectedPid() != kNoProcess)
            ShowFileProperties(m_view.GetSelectedPath(), &m_view);
        return true;
    case cmd::ID_FIND_MODULE: FindModule(); return true;
    default:
        if (const int signal = SignalOfCommand(id)) {
            SignalSelected(signal);
            return true;
        }
        return false;
    }
}

void CProcessCommands::PrintList(QPrinter* printer)
{
    PrintListTable(*printer, m_view, QString::fromStdString(LoadString(ids::IDS_APP_TITLE)));
}

bool CProcessCommands::RowIsKernelPseudoProcess(int row) const
{
    // The kernel's pseudo-process of the Windows 95 family cannot be killed or re-prioritised;
    // no Linux path matches.
    return ToUpperInvariant(
               m_view.Model().CellText(row, ColumnIndex(ProcessColumn::ColPath)).toStdString())
               .find("KERNEL32.DLL") != std::string::npos;
}

// Without a current row the answer is false, so a caller that needs a row must test for one
// itself, as QueryCommand does for Kill.
bool CProcessCommands::SelectedIsKernelPseudoProcess() const
{
    const int row = m_view.SelectedRow();
    return row >= 0 && RowIsKernelPseudoProcess(row);
}

// The first target leads: its path, icon, name and cell dress the dialog, while the full target
// list goes in through SetTargets. If that process has left the list, nothing opens.
void CProcessCommands::KillSelected()
{
    const std::vector<ActTarget> targets = SelectedTargets();
    if (targets.empty())
        return;
    CProcessModel& model = m_view.Model();
    const ProcessKey key = targets.front().process;
    const int row = model.FindKey(CProcessModel::KeyOf(key));
    if (key.pid == kNoProcess || row < 0)
        return;
    const QString path = model.CellText(row, ColumnIndex(ProcessColumn::ColPath));
    // The dialog's corner goes to the bottom right of the row's first cell.
    QPoint wanted(-1, -1);
    // The row number holds only until the list is refilled, so everything read through it is
    // fetched before exec. Without a valid cell rectangle the position stays at (-1, -1).
    const QRect cell = m_view.visualRect(model.index(row, 0));
    // The rectangle is in viewport coordinates and the dialog needs screen ones. A cell with left
    // 0, bottom 59 and a column 120 wide gives the viewport point (120, 59) before mapping.
    if (cell.isValid())
        wanted = m_view.viewport()->mapToGlobal(
            QPoint(cell.left() + m_view.columnWidth(0), cell.bottom()));
    CKillDialog dialog(key, m_processes, path, wanted, &m_view);
    dialog.SetIcon(model.index(row, 0).data(Qt::DecorationRole).value<QIcon>());
    dialog.SetProcessName(model.CellText(row, ColumnIndex(ProcessColumn::ColModule)));
    dialog.SetTargets(targets);
    dialog.SetListWindow(&m_view, [this] { m_view.Refill(); });
    if (dialog.exec() == QDialog::Accepted)
        m_view.Refill();
}

// Keeps the targets that can be asked to close, then starts one polite request in one of two
// forms: a target list, or a single process with its path and name.
void CProcessCommands::NotifySelected()
{
    std::vector<ActTarget> targets;
    for (const ActTarget& t : SelectedTargets())
        if (m_processes.CanRequestClose(t.process.pid))
            targets.push_back(t);
    if (targets.empty())
        return;
    // A lone target still takes the list form when it is not the current process: of three
    // selected rows only a non-current one may have a window. The form below reads path and name
    // from the current row, which would then be the wrong process.
    if (targets.size() > 1 || targets.front().process != m_view.GetSelectedKey()) {
        KillRequestArgs args;
        args.params.polite = true;
        args.params.targets = targets;
        // The setting is read once here, so the request keeps the value it started with.
        args.params.report = m_settings.reportOnFailedTerm.load() != 0;
        args.list = &m_view;
        args.refresh = [this] { m_view.Refill(); };
        StartKillRequest(args, m_processes);
        return;
    }
    const ProcessKey key = targets.front().process;
    KillRequestArgs args;
    args.params.polite = true;
    args.params.process = key;
    args.params.report = m_settings.reportOnFailedTerm.load() != 0;
    args.params.path = m_view.GetSelectedPath().toStdString();
    args.params.name =
        m_view.Model()
            .CellText(m_view.currentIndex().row(), ColumnIndex(ProcessColumn::ColModule))
            .toStdString();
    args.list = &m_view;
    args.refresh = [this] { m_view.Refill(); };
    StartKillRequest(args, m_processes);
}

// Places the drop-down over the given cell and opens its list. The combo box is built on first use
// and afterwards only moved, reset to the row's class and shown again.
void CProcessCommands::OpenPriorityEditor(int row, int column)
{
    CProcessModel& model = m_view.Model();
    if (row < 0 || row >= model.rowCount())
        return;
    // The editor changes the selected process: it opens only over that process's row (a click
    // selects the row first; a Ctrl+click that deselected it opens nothing).
    if (row != m_view.SelectedRow())
        return;
    const QRect cell = m_view.visualRect(model.index(row, column));
    if (!cell.isValid())
        return;
    if (m_view.selectionModel()->hasSelection() && RowIsKernelPseudoProcess(row)) {
        MessageBeep();
        return;
    }
    if (!m_priorityEditor) {
        // As a child of the viewport the combo box shares the coordinates of visualRect, so the
        // cell's rectangle can be used below without mapping.
        m_priorityEditor = new QComboBox(m_view.viewport());
        m_priorityEditor->setObjectName(QStringLiteral("PriorityEditor"));
        m_priorityEditor->setAccessibleName(
            QString::fromStdString(LoadString(ids::IDS_A11Y_PRIORITY_EDITOR)));
        m_priorityEditor->setAccessibleDescription(
            QString::fromStdString(LoadString(ids::IDS_A11Y_PRIORITY_EDITOR_DESC)));
        m_priorityEditor->hide();
        // Each item carries its class value as data. Choosing and preselecting go by that value,
        // not by the item's position.
        for (std::int32_t i = 0; i < m_processes.GetPriorityClassCount(); ++i) {
            const PriorityClassEntry e = m_processes.GetPriorityClassEntry(i);
            m_priorityEditor->addItem(QString::fromStdString(PriorityClassName(e.value)), e.value);
        }
        m_priorityEditor->setFont(m_view.font());
        // All the classes show when the list drops down.
        m_priorityEditor->setMaxVisibleItems(m_priorityEditor->count());
        // The closed box and its open list get their key events separately, so both need the
        // filter; eventFilter tells them apart by the watched object.
        m_priorityEditor->installEventFilter(this);
        // Esc in the open list closes the whole editor, not just its list.
        m_priorityEditor->view()->installEventFilter(this);
        // activated fires only when the user picks an item, so the setCurrentIndex below does not
        // change a priority by itself.
        connect(m_priorityEditor, &QComboBox::activated, this, &CProcessCommands::OnPriorityChosen);
    }
    // Kept as an identity, not a row: a refresh while the list is open may move or remove the row.
    m_priorityKey = model.RowAt(row).record.key;
    const std::uint32_t current = model.RowAt(row).record.priorityClass;
    // A class that is not among the items makes findData return -1, which leaves the box with
    // nothing chosen.
    m_priorityEditor->setCurrentIndex(m_priorityEditor->findData(current));
    // Over the cell, one border to the right and up; the closed height is the style's.
    const int border = 1;
    // A cell at left 100, top 40 and 90 wide puts the box at 101, 39 with width 90.
    m_priorityEditor->setGeometry(cell.left() + border, cell.top() - border, cell.width(),
                                  m_priorityEditor->sizeHint().height());
    // The box must be visible before it can take the focus, and in its final place before the list
    // drops down from it.
    m_priorityEditor->show();
    m_priorityEditor->raise();
    m_priorityEditor->setFocus(Qt::OtherFocusReason);
    m_priorityEditor->showPopup();
}

void CProcessCommands::HidePriorityEditor()
{
    if (m_priorityEditor)
        m_priorityEditor->hide();
}

// Takes the class from the item, closes the editor, and goes on only if the current process is
// still the remembered one; otherwise it beeps and changes nothing.
void CProcessCommands::OnPriorityChosen(int item)
{
    const std::uint32_t priorityClass = m_priorityEditor->itemData(item).toUInt();
    m_priorityEditor->hide();
    m_view.setFocus(Qt::OtherFocusReason);
    // Only the process the editor was opened over gets the class.
    if (m_view.GetSelectedKey() != m_priorityKey) {
        MessageBeep();
        return;
    }
    // The check above concerns the current row only. With several rows selected this call asks,
    // then applies the class to all of them.
    SetSelectedPriority(priorityClass);
}

// Several targets go through one confirmation and a summed-up report; otherwise the current
// process is changed without a question and a failure names its path. False also stands for a
// cancelled question or no process.
bool CProcessCommands::SetSelectedPriority(std::uint32_t priorityClass)
{
    const std::vector<ActTarget> targets = SelectedTargets();
    if (targets.size() > 1) {
        const std::string name = PriorityClassName(priorityClass);
        // A class without a name is shown as its number, so the question never has a gap in it.
        const std::string shown = name.empty() ? StrFormat("%u", priorityClass) : name;
        if (!ConfirmAct(StrFormat(LoadString(ids::IDS_CONFIRM_PRIORITY_MANY).c_str(),
                                  static_cast<unsigned>(targets.size()), shown.c_str()),
                        targets))
            return false;
        return ActOnTargets(targets,
                            StrFormat(LoadString(ids::IDS_ACT_PRIORITY).c_str(), shown.c_str()),
                            [priorityClass](const ProcessKey& key) {
                                return SetProcessPriority(key, priorityClass);
                            });
    }
    const ProcessKey key = m_view.GetSelectedKey();
    if (key.pid == kNoProcess)
        return false;
    if (SetProcessPriority(key, priorityClass)) {
        m_view.Refill();
        m_view.PushSelection();
        return true;
    }
    const std::string path = m_view.GetSelectedPath().toStdString();
    ShowWarningMessage(&m_view, QString::fromStdString(StrFormat(
                                    LoadString(ids::IDS_PRIORITY_FAILED).c_str(), path.c_str())));
    return false;
}

// Handles Esc in the open list, Esc in the closed box and the box losing the focus. Both Esc cases
// return true, so the key goes no further; a focus loss still passes on to the normal handling.
bool CProcessCommands::eventFilter(QObject* watched, QEvent* event)
{
    // The editor's list exists once events reach it: asking for it earlier would make it.
    if (m_priorityEditor && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        qobject_cast<QAbstractItemView*>(watched) && watched == m_priorityEditor->view()) {
        m_priorityEditor->hidePopup();
        m_priorityEditor->hide();
        // Once the closing list has handed the focus back, it goes on to the process list.
        QTimer::singleShot(0, &m_view, [this] { m_view.setFocus(Qt::OtherFocusReason); });
        return true;
    }
    if (watched == m_priorityEditor) {

        // The focus going into the editor's own open list keeps it (the list takes the keys).
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
            QApplication::focusWidget() != m_priorityEditor->view()) {
            m_priorityEditor->hide();
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_priorityEditor->hide();
            // No list is open in this case, so the focus can move at once, without the timer used
            // above.
            m_view.setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Asks for the pattern, marks the matches through the view and reports the count, also when it is
// 0. A cancelled dialog leaves the marks as they were.
void CProcessCommands::FindModule()
{
    QString pattern;
    {
        // The inner block destroys the dialog before the search starts; the pattern is copied out
        // first because it is needed after that.
        CFindModuleDialog dialog(m_settings.moduleHistory, &m_view);
        if (dialog.exec() != QDialog::Accepted)
            return;
        pattern = dialog.Template();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int count = m_view.MarkModule(pattern);
    QApplication::restoreOverrideCursor();
    ShowInformationMessage(&m_view, QString::fromStdString(StrFormat(
                                        LoadString(ids::IDS_FOUND_MODULES).c_str(), count)));
}
