// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Kill dialog and kill requests: the worker, failure reports, placement inside the screen.
#include "KillDialog.h"
#include "DialogDrag.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include <set>

#include "GuiUtil.h"
#include "OptionMessageBox.h"
#include "Settings.h"
#include "res/StringTable.h"
#include "tools/KillRequest.h"
#include "util/Format.h"
#include "util/PathUtil.h"
#include "util/ScreenPlacement.h"

namespace {

// Runs f on the GUI thread: at once there, else through a blocking queued call.
void OnGuiThread(const std::function<void()>& f)
{
    if (!qApp)
        return;
    if (QThread::currentThread() == qApp->thread())
        f();
    else
        QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
}

// The GUI side of a kill request. The pointers are guarded, so a request that outlives the
// dialog or the list finds them gone; they are only looked at on the GUI thread.
class CGuiKillHost final : public CKillRequestHost {
public:
    CGuiKillHost(QDialog* dialog, QWidget* list, std::function<void()> refresh)
        : m_dialog(dialog), m_list(list), m_refresh(std::move(refresh))
    {}

    bool DialogExists() override
    {
        bool exists = false;
        OnGuiThread([&] { exists = m_dialog && m_dialog->isVisible(); });
        return exists;
    }
    void RefreshList() override
    {
        OnGuiThread([&] {
            if (m_list && m_refresh)
                m_refresh();
        });
    }
    void Beep() override { MessageBeep(); }
    bool ReportFailure(const std::string& text) override
    {
        std::set<int> checked{0};
        OptionMessageBox(GetMainWindow(), QMessageBox::Warning, QMessageBox::Ok,
                         QString::fromStdString(text),
                         QString::fromStdString(LoadString(ids::IDS_APP_TITLE)),
                         QString::fromStdString(LoadString(ids::IDS_REPORT_ON_FAIL)), checked);
        return checked.count(0) != 0;
    }
    void DisableReports() override { GetSettings().reportOnFailedTerm = 0; }

private:
    QPointer<QDialog> m_dialog;
    QPointer<QWidget> m_list;
    std::function<void()> m_refresh;
};

}  // namespace

bool StartKillRequest(const KillRequestArgs& args, CProcessEnum& processes, int* exitCode)
{
    auto host = std::make_shared<CGuiKillHost>(args.dialog, args.list, args.refresh);
    KillRequest request = MakeKillRequest(args.params, processes, std::move(host));
    if (!StartKillRequest(std::move(request), args.wait, exitCode))
        return false;
    if (!args.wait && args.dialog)
        args.dialog->reject();
    return true;
}

CKillDialog::CKillDialog(const ProcessKey& process, CProcessEnum& processes, const QString& path,
                         QPoint wanted, QWidget* parent)
    : QDialog(parent), m_process(process), m_processes(processes), m_path(path), m_wanted(wanted)
{
    new CDialogDragger(this);
    setObjectName(QStringLiteral("KillDialog"));
    setWindowTitle(QStringLiteral("Kill"));

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setFixedSize(32, 32);
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("prompt"));
    m_prompt->setTextFormat(Qt::PlainText);
    m_prompt->setText(QString::fromStdString(StrFormat(
        LoadString(ids::IDS_KILL_PROMPT).c_str(), GetPathFileName(path.toStdString()).c_str())));
    QFont bold = m_prompt->font();
    bold.setWeight(QFont::Bold);
    m_prompt->setFont(bold);

    m_wait = new QCheckBox(QStringLiteral("Wait process termination"), this);
    m_wait->setObjectName(QStringLiteral("wait"));
    m_report = new QCheckBox(QStringLiteral("Report on fail"), this);
    m_report->setObjectName(QStringLiteral("report"));
    const CSettings& s = GetSettings();
    m_wait->setChecked(s.waitForTermination != 0);
    m_report->setChecked(s.reportOnFailedTerm.load() != 0);

    m_notify = new QPushButton(QStringLiteral("Notify"), this);
    m_notify->setObjectName(QStringLiteral("notify"));
    m_kill = new QPushButton(QStringLiteral("Kill"), this);
    m_kill->setObjectName(QStringLiteral("kill"));
    m_kill->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_icon, 0, Qt::AlignTop);
    top->addWidget(m_prompt, 1);
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(m_wait);
    boxes->addWidget(m_report);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_kill);
    buttons->addWidget(m_notify);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addStretch();
    left->addLayout(boxes);
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(left, 1);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    m_notify->setEnabled(m_processes.CanRequestClose(process.pid));
    m_kill->setEnabled(process.pid != static_cast<ProcessId>(QCoreApplication::applicationPid()));
    UpdateReportBox();

    connect(m_wait, &QCheckBox::clicked, this, &CKillDialog::UpdateReportBox);
    connect(m_kill, &QPushButton::clicked, this, [this] { OnEnd(false); });
    connect(m_notify, &QPushButton::clicked, this, [this] { OnEnd(true); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CKillDialog::~CKillDialog()
{
    WriteSettings();
}

void CKillDialog::SetListWindow(QWidget* list, std::function<void()> refresh)
{
    m_list = list;
    m_refresh = std::move(refresh);
}

void CKillDialog::SetIcon(const QIcon& icon)
{
    m_icon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(32, 32));
}

void CKillDialog::SetProcessName(const QString& name)
{
    m_name = name;
}

void CKillDialog::WriteSettings()
{
    CSettings& s = GetSettings();
    s.waitForTermination = m_wait->isChecked() ? 1 : 0;
    s.reportOnFailedTerm = m_report->isChecked() ? 1 : 0;
}

void CKillDialog::UpdateReportBox()
{
    m_report->setEnabled(!m_wait->isChecked());
}

void CKillDialog::OnEnd(bool polite)
{
    const bool wait = m_wait->isChecked();
    const bool report = m_report->isChecked();
    int exitCode = 1;
    QPointer<CKillDialog> self(this);
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    KillRequestArgs args;
    args.params = {.polite = polite,
                   .process = m_process,
                   .report = report,
                   .path = m_path.toStdString(),
                   .name = m_name.toStdString()};
    args.dialog = this;
    args.list = m_list;
    args.refresh = m_refresh;
    args.wait = wait;
    const bool started = StartKillRequest(args, m_processes, &exitCode);
    if (wait)
        QApplication::restoreOverrideCursor();
    // A waited request that ended the process closes the dialog with OK: the caller then
    // refreshes the list.
    if (self && started && wait && exitCode == 0)
        accept();
}

QPoint CKillDialog::Placement(QPoint wanted, QSize size, const QRect& area)
{
    const ScreenPoint p = ClampToArea({wanted.x() - area.left(), wanted.y() - area.top()},
                                      size.width(), size.height(), area.width(), area.height());
    return {area.left() + p.x, area.top() + p.y};
}

void CKillDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    if (m_wanted == QPoint(-1, -1))
        return;  // the system centres a dialog on its parent
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    move(Placement(m_wanted, frameGeometry().size(), s->availableGeometry()));
}
