// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The application: resources, SIGTERM and SIGINT through a pipe, running the frame, the exit.
#include "MainApp.h"

#include <QIcon>
#include <QPageSetupDialog>
#include <QSocketNotifier>
#include <QTimer>

#include "AboutDialog.h"
#include "ListPrinter.h"
#include "MainFrame.h"
#include "ProcessView.h"
#include "Settings.h"
#include "ThemedIcon.h"
#include "Translations.h"
#include "res/Links.h"
#include "res/StringTable.h"
#include "sysinfo/FileVersionInfo.h"
#include "sysinfo/ProcessEnum.h"
#include "util/ExitSignals.h"
#include "util/PathUtil.h"

// The resources live in this static library; nothing would pull them into the program.
static void InitResources()
{
    Q_INIT_RESOURCE(kestrum);
}

CMainApp::CMainApp(int& argc, char** argv) : m_app(argc, argv)
{
    InitResources();
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setOrganizationName(QStringLiteral("Tarvelsoft"));
    QApplication::setApplicationDisplayName(QString());
    QApplication::setWindowIcon(LoadPictureIcon(QStringLiteral(":/icons/kestrum.svg")));
    QApplication::setDesktopFileName(QStringLiteral("kestrum"));
    // The user's language, before any window takes its texts.
    InstallTranslations();

    // The longest piece of the start-up runs beside the building of the window.
    CProcessView::StartFirstSnapshot(GetProcessEnum());
    FileVersionInfo own;
    if (own.Read(GetModulePath())) {
        m_productVersion = QString::fromStdString(own.GetProductVersion());
        m_fileVersion = QString::fromStdString(own.GetFileVersion());
    }
}

CMainApp::~CMainApp()
{
    m_frame.reset();
}

void CMainApp::InstallExitSignals()
{
    if (m_exitSignals)
        return;
    const int fd = InstallExitSignalPipe();
    if (fd < 0)
        return;
    m_exitSignals = new QSocketNotifier(fd, QSocketNotifier::Read, &m_app);
    QObject::connect(m_exitSignals, &QSocketNotifier::activated, &m_app, [this, fd] {
        DrainExitSignalPipe(fd);
        Exit();
    });
}

void CMainApp::Exit()
{
    if (m_exiting)
        return;
    m_exiting = true;
    // Closing the window saves its state and emits Closed, which ends the loop; a window that
    // is gone, or refuses, leaves the loop all the same. Nested loops (a modal dialog) end too.
    if (m_frame)
        m_frame->close();
    QCoreApplication::exit(0);
}

int CMainApp::Run()
{
    InstallExitSignals();
    GetSettings();
    // The program ends by Exit only: other top-level windows (the off-screen Alt+Tab entry of
    // the window in the tray, a tip) must not keep it alive, nor end it when they close.
    QApplication::setQuitOnLastWindowClosed(false);
    m_frame = std::make_unique<CMainFrame>(m_document, *this);
    QObject::connect(m_frame.get(), &CMainFrame::Closed, &m_app, [this] { Exit(); });
    m_frame->SetOwnFileVersion(m_fileVersion);
    // The package index is read in the background once the list shows (or a second after the
    // start at the latest, should it not show), so that the list's tips rarely wait and the
    // reading does not compete with the start-up.
    QObject::connect(m_frame->FindProcessView(), &CProcessView::FirstRowsPainted, &m_app,
                     [] { PrefetchVersionSources(); });
    constexpr int kPackageIndexAtTheLatestMs = 1000;
    QTimer::singleShot(kPackageIndexAtTheLatestMs, &m_app, [] { PrefetchVersionSources(); });
    m_frame->FindProcessView()->InitialUpdate();
    m_frame->showMaximized();
    const int code = m_exiting ? 0 : m_app.exec();
    // The frame and its bars put their states into the store as they go; then the one write.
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
    case cmd::ID_APP_EXIT: return true;
    default: return false;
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
        OpenAddress(QStringLiteral("http://") +
                    QString::fromStdString(LoadString(ids::IDS_SITE_ADDRESS)));
        break;
    case cmd::ID_FILE_PRINT_SETUP: {
        QPageSetupDialog setup(&SharedPrinter(), m_frame.get());
        setup.exec();
        break;
    }
    case cmd::ID_APP_EXIT: Exit(); break;
    default: break;
    }
}
