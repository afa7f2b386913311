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
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "GuiUtil.h"
#include "OptionMessageBox.h"
#include "Settings.h"
#include "res/StringTable.h"
#include "sysinfo/ProcessCommandLine.h"
#include "tools/KillRequest.h"
#include "tools/ProcessActs.h"
#include "util/Format.h"
#include "util/PathUtil.h"
#include "util/ScreenPlacement.h"
#include "util/TextUtil.h"

namespace {

// Runs f on the GUI thread: at once there, else through a blocking queued call.
void OnGuiThread(const std::function<void()>& f)
{
    // Without an application object there is no GUI thread to run on: f is skipped, and the
    // caller's preset result stands.
    if (!qApp)
        return;
    // A blocking queued call to the own thread would wait for itself forever, hence the direct
    // call. From another thread the wait also keeps the caller's locals, captured by reference,
    // alive until f is done.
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
        // A hidden dialog counts as gone, not only a deleted one, so the answer is false as soon
        // as the dialog is closed.
        bool exists = false;
        OnGuiThread([&] { exists = m_dialog && m_dialog->isVisible(); });
        return exists;
    }
    void RefreshList() override
    {
        OnGuiThread([&] {
            // The callback belongs to the list window, so it runs only while that window exists;
            // an empty callback is skipped as well.
            if (m_list && m_refresh)
                m_refresh();
        });
    }
    void Beep() override { MessageBeep(); }
    bool ReportFailure(const std::string& text) override
    {
        // Option 0 goes in ticked and the same set is read back afterwards: the result is true as
        // long as 0 is still in it.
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
    // The host takes copies of the guarded pointers and the callback, and the request shares its
    // ownership, so neither depends on args after this call returns.
    auto host = std::make_shared<CGuiKillHost>(args.dialog, args.list, args.refresh);
    KillRequest request = MakeKillRequest(args.params, processes, std::move(host));
    if (!StartKillRequest(std::move(request), args.wait, exitCode))
        return false;
    // Without waiting, the dialog has nothing more to show and closes at once. With waiting it
    // stays open here, because OnEnd decides from the exit code whether it closes. When the start
    // fails, the dialog is left alone in both cases.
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
    setWindowTitle(tr("Kill"));

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setFixedSize(32, 32);
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("prompt"));
    // A label otherwise guesses whether its text is rich text, and a process name that looks like
    // markup would be rendered instead of shown as it is. The details label is set up the same
    // way.
    m_prompt->setTextFormat(Qt::PlainText);
    QFont bold = m_prompt->font();
    bold.setWeight(QFont::Bold);
    m_prompt->setFont(bold);
    // The command line, or the list of the processes when there are several.
    m_details = new QLabel(this);
    m_details->setObjectName(QStringLiteral("details"));
    m_details->setTextFormat(Qt::PlainText);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The last part of the path is the first name shown; SetProcessName or a single target in
    // SetTargets replaces it.
    m_name = QString::fromStdString(GetPathFileName(path.toStdString()));

    m_wait = new QCheckBox(tr("Wait process termination"), this);
    m_wait->setObjectName(QStringLiteral("wait"));
    m_report = new QCheckBox(tr("Report on fail"), this);
    m_report->setObjectName(QStringLiteral("report"));
    const CSettings& s = GetSettings();
    m_wait->setChecked(s.waitForTermination != 0);
    m_report->setChecked(s.reportOnFailedTerm.load() != 0);

    m_notify = new QPushButton(tr("Notify"), this);
    m_notify->setObjectName(QStringLiteral("notify"));
    m_kill = new QPushButton(tr("Kill"), this);
    m_kill->setObjectName(QStringLiteral("kill"));
    m_kill->setDefault(true);
    m_end = new QPushButton(QString::fromStdString(LoadString(ids::IDS_KILL_END)), this);
    m_end->setObjectName(QStringLiteral("end"));
    m_fallback = new QCheckBox(QString::fromStdString(LoadString(ids::IDS_KILL_FALLBACK)), this);
    m_fallback->setObjectName(QStringLiteral("fallback"));
    m_fallbackSeconds = new QSpinBox(this);
    m_fallbackSeconds->setObjectName(QStringLiteral("fallbackSeconds"));
    m_fallbackSeconds->setRange(1, 600);
    // The time-out is the user's kill wait ("ProcessKillWait"); the spin box keeps a stored
    // value inside its range.
    m_fallbackSeconds->setValue(static_cast<int>(
        std::min<std::uint32_t>(std::max<std::uint32_t>(GetSettings().killWait, 1), 600)));
    m_fallbackSeconds->setSuffix(QString::fromStdString(LoadString(ids::IDS_KILL_FALLBACK_UNIT)));
    // Matches the fallback box, which starts unticked; from then on its toggled signal enables and
    // disables the seconds.
    m_fallbackSeconds->setEnabled(false);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_icon, 0, Qt::AlignTop);
    top->addWidget(m_prompt, 1);
    auto* boxes = new QVBoxLayout;
    auto* fallback = new QHBoxLayout;
    fallback->addWidget(m_fallback);
    fallback->addWidget(m_fallbackSeconds);
    fallback->addStretch();
    boxes->addLayout(fallback);
    boxes->addWidget(m_wait);
    boxes->addWidget(m_report);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_kill);
    buttons->addWidget(m_end);
    buttons->addWidget(m_notify);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(m_details);
    left->addStretch();
    left->addLayout(boxes);
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(left, 1);
    outer->addLayout(buttons);
    // The dialog keeps to its layout's size hint, so it grows and shrinks with the prompt and
    // details when the targets change, and the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // These three need all the widgets above, and they give the texts, buttons and report box
    // their first state before any signal is connected.
    UpdatePrompt();
    UpdateButtons();
    UpdateReportBox();

    // The clicked signal comes from the user only, not from setChecked, which is why the report
    // box was updated once by hand above.
    connect(m_wait, &QCheckBox::clicked, this, &CKillDialog::UpdateReportBox);
    connect(m_fallback, &QCheckBox::toggled, m_fallbackSeconds, &QWidget::setEnabled);
    connect(m_kill, &QPushButton::clicked, this, [this] { OnEnd(Method::Kill); });
    connect(m_end, &QPushButton::clicked, this, [this] { OnEnd(Method::End); });
    connect(m_notify, &QPushButton::clicked, this, [this] { OnEnd(Method::Notify); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CKillDialog::~CKillDialog()
{
    // Runs however the dialog was closed, so the choices are kept after Cancel too. The child
    // widgets are deleted only after this body.
    WriteSettings();
}

void CKillDialog::SetListWindow(QWidget* list, std::function<void()> refresh)
{
    m_list = list;
    m_refresh = std::move(refresh);
}

void CKillDialog::SetIcon(const QIcon& icon)
{
    // A null icon empties the label, which keeps its fixed 32 by 32 place in the layout.
    m_icon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(32, 32));
}

void CKillDialog::SetProcessName(const QString& name)
{
    m_name = name;
    // With several targets the prompt shows their number and not this name, so the change is
    // visible only for a single process.
    UpdatePrompt();
}

void CKillDialog::SetTargets(const std::vector<ActTarget>& targets)
{
    // An empty m_targets means that the dialog is about m_process alone. Three targets are stored
    // as a list of three; one target goes into m_process and m_name instead; an empty input clears
    // the list and keeps the previous process.
    m_targets = targets.size() > 1 ? targets : std::vector<ActTarget>{};
    if (targets.size() == 1) {
        m_process = targets.front().process;
        m_name = QString::fromStdString(targets.front().name);
    }
    UpdatePrompt();
    UpdateButtons();
}

void CKillDialog::UpdatePrompt()
{
    if (!m_targets.empty()) {
        m_prompt->setText(
            QString::fromStdString(StrFormat(LoadString(ids::IDS_KILL_PROMPT_MANY).c_str(),
                                             static_cast<unsigned>(m_targets.size()))));
        m_details->setText(QString::fromStdString(TargetListText(m_targets)));
        // An earlier prompt for a single process may have left its command line as the tip.
        m_details->setToolTip(QString());
        return;
    }
    // Names and command lines are the process's own choice: their controls and invalid bytes
    // are shown as escapes, never acted on.
    const std::string name = EscapeControlText(m_name.toStdString());
    // The process id is shown in both forms, so a process without a name can still be told apart.
    m_prompt->setText(QString::fromStdString(
        name.empty()
            ? StrFormat(LoadString(ids::IDS_KILL_PROMPT_NO_NAME).c_str(), m_process.pid)
            : StrFormat(LoadString(ids::IDS_KILL_PROMPT).c_str(), name.c_str(), m_process.pid)));
    // The command line is read anew at each update of the prompt. An empty one is replaced by a
    // fixed text, so the label is never blank.
    const std::string commandLine = EscapeControlText(ReadProcessCommandLine(m_process));
    const QString shown = QString::fromStdString(
        commandLine.empty() ? LoadString(ids::IDS_KILL_NO_COMMAND_LINE) : commandLine);
    // A long command line keeps its start and its end; the tip holds all of it.
    constexpr int kShownWidth = 420;
    m_details->setText(m_details->fontMetrics().elidedText(shown, Qt::ElideMiddle, kShownWidth));
    // The label's text differs from the full text only when it was shortened; a command line that
    // fits in the width gets no tip.
    m_details->setToolTip(m_details->text() == shown ? QString() : shown);
}

void CKillDialog::UpdateButtons()
{
    const auto own = static_cast<ProcessId>(QCoreApplication::applicationPid());
    bool hasOwn = m_process.pid == own;
    bool canClose = m_processes.CanRequestClose(m_process.pid);
    // One match is enough for either flag, but with opposite effects. With targets 100 and 200,
    // where 200 is this program and only 100 can be asked to close, Kill and End are disabled and
    // Notify is enabled.
    for (const ActTarget& t : m_targets) {
        hasOwn = hasOwn || t.process.pid == own;
        canClose = canClose || m_processes.CanRequestClose(t.process.pid);
    }
    // Enabled even if some targets cannot be asked to close: OnEnd leaves those out of the
    // request.
    m_notify->setEnabled(canClose);
    // Ending itself would end the dialog's own program without its settings saved.
    m_kill->setEnabled(!hasOwn);
    m_end->setEnabled(!hasOwn);
}

void CKillDialog::WriteSettings()
{
    CSettings& s = GetSettings();
    s.waitForTermination = m_wait->isChecked() ? 1 : 0;
    // The seconds are saved even while the fallback box is unticked. The tick itself is not saved,
    // so each new dialog starts without the fallback.
    s.killWait = static_cast<std::uint32_t>(m_fallbackSeconds->value());
    s.reportOnFailedTerm = m_report->isChecked() ? 1 : 0;
}

void CKillDialog::UpdateReportBox()
{
    // Disabling the box keeps its tick, so OnEnd and WriteSettings still read the value the user
    // last chose.
    m_report->setEnabled(!m_wait->isChecked());
}

void CKillDialog::OnEnd(Method method)
{
    const bool wait = m_wait->isChecked();
    const bool report = m_report->isChecked();
    // Starts as a failure: unless the request writes 0 here, a waited request for a single process
    // leaves the dialog open.
    int exitCode = 1;
    // The dialog may be deleted while the request is running. This pointer is then null, and it is
    // tested first at the end, before any member is touched.
    QPointer<CKillDialog> self(this);
    KillRequestArgs args;
    // A killAfterSeconds of 0 stands for no fallback. It cannot be mistaken for a chosen time,
    // since the spin box starts at 1: ticked with 10 gives 10, unticked gives 0.
    args.params = {.polite = method == Method::Notify,
                   .end = method == Method::End,
                   .killAfterSeconds = m_fallback->isChecked() ? m_fallbackSeconds->value() : 0,
                   .process = m_process,
                   .targets = {},
                   .report = report,
                   .path = m_path.toStdString(),
                   .name = m_name.toStdString()};
    // Kill and End take every target, Notify only those that can be asked to close: of three
    // targets with two such, it passes two. For a single process the list stays empty and the
    // process field alone names it.
    for (const ActTarget& t : m_targets)
        if (method != Method::Notify || m_processes.CanRequestClose(t.process.pid))
            args.params.targets.push_back(t);
    // An empty target list would make the request one for m_process alone, so a list that was
    // filtered down to nothing must stop here.
    if (!m_targets.empty() && args.params.targets.empty())
        return;  // none of them has a window to ask
    // Override cursors are stacked, so this one needs exactly one restore after the call. It is
    // set only after the early return above, which would otherwise leave the wait cursor on.
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    args.dialog = this;
    args.list = m_list;
    args.refresh = m_refresh;
    args.wait = wait;
    // Without wait, a successful start has already rejected the dialog inside this call, so the
    // acceptance below is for waited requests only.
    const bool started = StartKillRequest(args, m_processes, &exitCode);
    if (wait)
        QApplication::restoreOverrideCursor();
    // A waited request that ended the process closes the dialog with OK: the caller then
    // refreshes the list. One for several processes has told what failed and is done.
    if (self && started && wait && (exitCode == 0 || !m_targets.empty()))
        accept();
}

QPoint CKillDialog::Placement(QPoint wanted, QSize size, const QRect& area)
{
    // The clamp counts from the corner of the area, so the area's origin is taken off before and
    // added back after. On a screen that starts at x = 1920, a wanted x of 2000 goes in as 80, and
    // a result of 80 comes back as 2000.
    const ScreenPoint p = ClampToArea({wanted.x() - area.left(), wanted.y() - area.top()},
                                      size.width(), size.height(), area.width(), area.height());
    return {area.left() + p.x, area.top() + p.y};
}

void CKillDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show places the dialog; if it is hidden and shown again, it is not moved back
    // from where the user put it.
    if (m_placed)
        return;
    m_placed = true;
    // The point (-1, -1) stands for no wanted position.
    if (m_wanted == QPoint(-1, -1))
        return;  // the system centres a dialog on its parent
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    // Done at show time, when the layout has given the dialog its size. The frame's size is used
    // so that the title bar and borders count too, and the available area leaves out space
    // reserved for panels.
    move(Placement(m_wanted, frameGeometry().size(), s->availableGeometry()));
}
