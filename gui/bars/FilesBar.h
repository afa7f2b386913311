// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The files bar: the open descriptors of the selected process, sockets with their addresses.
#pragma once

#include "ListBar.h"
#include "sysinfo/FileEnum.h"

// The open files of the selected process: each descriptor's type, target, position and flags,
// sockets with protocol, addresses and state. It lists the process the process list has
// selected, by its identity (id and start time): a process that ended, or another that took
// its id, lists nothing. A process whose descriptors may not be read shows the reason in the
// caption.
class CFilesBar : public CListBar {
    Q_OBJECT
public:
    CFilesBar(CFileEnum& files, CSettings& settings, QWidget* parent = nullptr);
    ~CFilesBar() override;

    void OnProcessSelected(QObject* sender, int code, ProcessId pid) override;
    bool IsCaseInsensitiveColumn(int column) const override;
    QString GetStateName() const override { return QStringLiteral("FilesBar"); }
    std::uint32_t GetMenuId() const override { return 147; }
    QString GetTitle() const override;
    void FillList(ProcessId pid) override;

    CBarListModel<OpenFileEntry>& Model() { return m_model; }
    // The process of the last fill; pid kNoProcess when none was listed.
    ProcessKey CurrentProcess() const { return m_current; }
    // Why the last fill found nothing (CFileEnum::LastError).
    int LastError() const { return m_error; }

    bool QueryCommand(cmd::Id id, CCmdUI& ui) override;
    void RunCommand(cmd::Id id) override;

private:
    CFileEnum& m_files;
    CBarListModel<OpenFileEntry> m_model;
    ProcessKey m_current;
    int m_error = 0;
};
