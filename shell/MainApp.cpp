// Kestrum - process viewer and task manager.
#include "shell/MainApp.h"

#include <QIcon>
#include <QPageSetupDialog>

#include "processlist/ListPrinter.h"
#include "processlist/ProcessView.h"
#include "res/Links.h"
#include "res/StringTable.h"
#include "shell/AboutDialog.h"
#include "shell/MainFrame.h"
#include "shell/Settings.h"
#include "sysinfo/FileVersionInfo.h"
#include "util/PathUtil.h"

// The resources live in this static library; nothing would pull them into the program.
static void InitResources()
{
    Q_INIT_RESOURCE(kestrum);
}

// m_app is the first member, so the QApplication exists before the document and the frame and is
// destroyed after them, as widgets require.
CMainApp::CMainApp(int& argc, char** argv) : m_app(argc, argv)
{
    InitResources();
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setOrganizationName(QStringLiteral("Tarvelsoft"));
    QApplication::setApplicationDisplayName(QString());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kestrum.svg")));
    QApplication::setDesktopFileName(QStringLiteral("kestrum"));

    // The package index is read in the background from now on, so the list's tips never wait.
    PrefetchVersionSources();
    FileVersionInfo own;
    // If the read fails, both version texts stay empty.
    if (own.Read(GetModulePath())) {
        m_productVersion = QString::fromStdString(own.GetProductVersion());
        m_fileVersion = QString::fromStdString(own.GetFileVersion());
    }
}

CMainApp::~CMainApp()
{
    // After a finished Run the frame is already gone and the settings are just saved again; this
    // covers an application destroyed without one.
    m_frame.reset();
    GetSettings().SaveSettings();
}

int CMainApp::Run()
{
    // The first call loads the stored settings, so they are in place before the frame reads them
    // for its title.
    GetSettings();
    m_frame = std::make_unique<CMainFrame>(m_document, *this);
    m_frame->SetOwnFileVersion(m_fileVersion);
    m_frame->FindProcessView()->InitialUpdate();
    m_frame->showMaximized();
    const int code = m_app.exec();
    m_frame.reset();
    GetSettings().SaveSettings();
    return code;
}

bool CMainApp::QueryCommand(cmd::Id id, CCmdUI&)
{
    switch (id) {
    case cmd::ID_APP_ABOUT:
    case cmd::ID_ON_INTERNET:
    case cmd::ID_FILE_PRINT_SETUP:
    case cmd::ID_APP_EXIT:
        return true;
    default:
        return false;
    }
}

void CMainApp::RunCommand(cmd::Id id)
{
    switch (id) {
    case cmd::ID_APP_ABOUT: {
        CAboutDialog about(m_productVersion, m_frame.get());
        about.exec();
        break;
    }
    case cmd::ID_ON_INTERNET:
        OpenAddress(QStringLiteral("http://") + QString::fromStdString(LoadString(61483)));
        break;
    case cmd::ID_FILE_PRINT_SETUP: {
        // The dialog works on the shared printer object itself, so an accepted page layout
        // outlives the dialog.
        QPageSetupDialog setup(&SharedPrinter(), m_frame.get());
        setup.exec();
        break;
    }
    case cmd::ID_APP_EXIT:
        // Closing the frame runs its closeEvent, which saves the bar layout and the sort state,
        // just as when the user closes the window.
        if (m_frame)
            m_frame->close();
        break;
    default:
        break;
    }
}
