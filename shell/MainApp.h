// Kestrum - process viewer and task manager.
#pragma once

#include <QApplication>
#include <QString>

#include <memory>

#include "shell/CommandRouter.h"
#include "shell/KesDoc.h"

class CMainFrame;

// The application: its own version information, the document and the main frame, the
// commands that belong to the application, and saving the settings at exit.
class CMainApp : public CCommandTarget {
public:
    CMainApp(int& argc, char** argv);
    ~CMainApp() override;

    // Creates the window, shows it maximized and runs until it closes; the exit code.
    int Run();
    CMainFrame* MainFrame() const { return m_frame.get(); }

    // The version texts of the program's own file.
    const QString& ProductVersion() const { return m_productVersion; }
    const QString& FileVersion() const { return m_fileVersion; }

    bool QueryCommand(cmd::Id id, CCmdUI& ui) override;
    void RunCommand(cmd::Id id) override;

private:
    QApplication m_app;
    QString m_productVersion;
    QString m_fileVersion;
    CKesDoc m_document;
    std::unique_ptr<CMainFrame> m_frame;
};
