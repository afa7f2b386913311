// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The modules bar: the modules of one process or of all, file sizes measured off the GUI thread.
#pragma once

#include <QBasicTimer>
#include <QObject>

#include <string>
#include <utility>
#include <vector>

#include "ListBar.h"

class CModuleEnum;

// The record of a modules bar row.
struct ModuleRowData {
    std::uint32_t moduleId = 0;
    ProcessId owner = kNoProcess;
    std::uint64_t moduleSize = 0;
    std::string path;
    std::string sizePath;   // what File Size measures: the path, or the replaced file still loaded
    bool replaced = false;  // the file was replaced or removed on disk since it was loaded
    bool dimmed = false;    // all-modules mode: a module of another process than the selected one
    friend bool operator==(const ModuleRowData&, const ModuleRowData&) = default;
};

using FileSizeResults = std::vector<std::pair<RowKey, std::uint64_t>>;

// Carries a file-size worker's results to the GUI thread; lives there, deletes itself.
class CFileSizeRelay : public QObject {
    Q_OBJECT
signals:
    void Done(std::uint64_t generation, const FileSizeResults& sizes);
};

// The modules of the selected process (or of all processes), their file sizes measured off the
// GUI thread, and the module marking of the process list in the all-modules mode. A module whose
// file was replaced or removed on disk since it was loaded keeps its own name and path; its name
// is drawn in italics and its tip says it was replaced.
//
// Each fill has a generation number. Its worker gets copies of the rows' keys and paths, so it
// never reads a row's record; its results come back to the GUI thread tagged with the
// generation, and results of an older fill are dropped. No thread waits for another.
class CModulesBar : public CListBar {
    Q_OBJECT
public:
    static constexpr int kMarkSettleMs = 125;

    CModulesBar(CModuleEnum& modules, CSettings& settings, QWidget* parent = nullptr);
    ~CModulesBar() override;

    void OnProcessSelected(QObject* sender, int code, ProcessId pid) override;
    bool IsCaseInsensitiveColumn(int column) const override { return column == 0 || column == 1; }
    QString GetSelectedPath() const override;
    QString GetStateName() const override { return QStringLiteral("ModulesBar"); }
    std::uint32_t GetMenuId() const override { return 143; }
    QString GetTitle() const override;
    void FillList(ProcessId pid) override;

    bool AllModules() const { return m_allModules; }
    std::uint64_t Generation() const { return m_generation; }
    // Applies a worker's sizes when they belong to the present fill.
    void ApplyFileSizes(std::uint64_t generation, const FileSizeResults& sizes);
    CBarListModel<ModuleRowData>& Model() { return m_model; }
    // The text Calc Size shows.
    QString SizeSummary() const;

    bool QueryCommand(cmd::Id id, CCmdUI& ui) override;
    void RunCommand(cmd::Id id) override;

signals:
    // The worker of a fill has finished and its sizes were applied.
    void FileSizesApplied(std::uint64_t generation);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void StartFileSizes();
    void OnCurrentChanged(const QModelIndex& current);

    CModuleEnum& m_modules;
    CBarListModel<ModuleRowData> m_model;
    bool m_withEntry;
    bool m_allModules = false;
    int m_pendingRow = -1;
    std::uint64_t m_generation = 0;
    QBasicTimer m_markTimer;
};
