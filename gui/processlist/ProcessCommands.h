// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The commands on the process list's selected process: Kill, Notify, priority, Find Module, Print.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CommandRouter.h"
#include "sysinfo/ProcessEnum.h"
#include "tools/ProcessActs.h"

class CProcessView;
class CSettings;
class QComboBox;
class QPrinter;

// The commands on the process list's processes: Kill, Notify, Send Signal, Suspend and Resume
// Process, the priority editor, Show Applications Only, Find Module, Properties and Print. They
// refill the view afterwards; the view itself only shows the list and its selection.
//
// Kill, Notify, the signals, Suspend, Resume and the priority act on every selected row, each
// keyed to the identity its row showed (while the current row is one of them: a focus row the
// user deselected leaves no act), so a process that ended meanwhile and whose id went to
// another is skipped (its act fails with "no such process"). Kill asks in the Kill dialog, which
// lists the processes when there are several; the signals, Suspend and Resume ask in one
// confirmation listing them, a priority change for several rows too. Failures are summed up in
// one message ("2 of 3 processes could not be suspended:" and a line per process). Notify
// asks every selected process that has a window to close, without confirmation, as it does for
// one; its failures are summed up in one report as well. Properties, the viewers and Find
// Module's marks follow the current row.
class CProcessCommands : public QObject {
    Q_OBJECT
public:
    CProcessCommands(CProcessView& view, CProcessEnum& processes, CSettings& settings);
    ~CProcessCommands() override;

    bool QueryCommand(cmd::Id id, CCmdUI& ui);
    // True when the command is one of these.
    bool RunCommand(cmd::Id id);

    // Kill: the Kill dialog for the selected process, at the right end of its first cell.
    void KillSelected();
    // Notify: a close request to the windows of each selected process that has one, on a
    // worker, no questions.
    void NotifySelected();
    // Sends an offered signal to every selected process after one confirmation; STOP is
    // Suspend, CONT Resume. False when nothing was sent (no selection, or not confirmed).
    bool SignalSelected(int signal);
    // The selected processes: their identities and names, the current row's first.
    std::vector<ActTarget> SelectedTargets() const;
    // Find Module: asks for a template, marks, and reports "Found %d modules.".
    void FindModule();
    // Prints the list as a table: headers, rows, page numbers.
    void PrintList(QPrinter* printer);

    // The drop-down of priority classes over a "Process Priority" cell (column 4).
    void OpenPriorityEditor(int row, int column);
    QComboBox* PriorityEditor() const { return m_priorityEditor; }
    void HidePriorityEditor();
    // Gives the selected process the class, then refreshes; tells the user when it failed.
    bool SetSelectedPriority(std::uint32_t priorityClass);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks once before an act on the targets: the question and the list of them. True on OK.
    bool ConfirmAct(const std::string& question, const std::vector<ActTarget>& targets);
    // Runs act on each target, refills the view, and sums up the failures in one message
    // (what: the act's clause, "suspended"). True when it failed on none.
    bool ActOnTargets(const std::vector<ActTarget>& targets, const std::string& what,
                      const std::function<bool(const ProcessKey&)>& act);
    bool SelectionHasOwnProcess() const;
    void OnPriorityChosen(int item);
    bool SelectedIsKernelPseudoProcess() const;
    bool RowIsKernelPseudoProcess(int row) const;

    CProcessView& m_view;
    CProcessEnum& m_processes;
    CSettings& m_settings;
    QComboBox* m_priorityEditor = nullptr;
    ProcessKey m_priorityKey;  // the process the priority editor was opened for
};
