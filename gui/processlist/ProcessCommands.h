// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The commands on the process list's selected process: Kill, Notify, priority, Find Module, Print.
#pragma once

#include <QObject>

#include <cstdint>

#include "CommandRouter.h"
#include "sysinfo/ProcessEnum.h"

class CProcessView;
class CSettings;
class QComboBox;
class QPrinter;

// The commands on the process list's processes: Kill, Notify, the priority editor, Show
// Applications Only, Find Module, Properties and Print. They act on the view's selected process
// and refill the view afterwards; the view itself only shows the list and its selection.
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
    // Notify: a close request to the selected process's windows, on a worker, no questions.
    void NotifySelected();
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
    void OnPriorityChosen(int item);
    bool SelectedIsKernelPseudoProcess() const;
    bool RowIsKernelPseudoProcess(int row) const;

    CProcessView& m_view;
    CProcessEnum& m_processes;
    CSettings& m_settings;
    QComboBox* m_priorityEditor = nullptr;
    ProcessKey m_priorityKey;  // the process the priority editor was opened for
};
