// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the process list's acts on its selected rows: signals, suspend and resume, Kill and
// End of several children with one confirmation, and a row whose id was reused is skipped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "KillDialog.h"
#include "ListCommands.h"
#include "ProcessView.h"
#include "Settings.h"
#include "TestChild.h"
#include "res/StringTable.h"
#include "sysinfo/ModuleEnum.h"
#include "sysinfo/ProcessSignals.h"
#include "sysinfo/WindowServices.h"
#include "sysinfo/linux/LinuxProcessEnum.h"

namespace fs = std::filesystem;

namespace {

// The real processes, without windows.
CLinuxProcessEnum& Processes()
{
    static CNullWindowServices none;
    static CLinuxProcessEnum e("/proc", CLinuxProcessEnum::DefaultSystemDirs(), none);
    return e;
}

// Ended children are reaped at once, so an ended child leaves no zombie row in the list.
class AutoReap {
public:
    AutoReap() { m_old = ::signal(SIGCHLD, SIG_IGN); }
    ~AutoReap() { ::signal(SIGCHLD, m_old); }

private:
    sighandler_t m_old;
};

bool Gone(pid_t pid)
{
    return ::kill(pid, 0) != 0;
}

template <class Pred>
bool WaitFor(Pred pred, int ms = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int RowOfPid(CProcessView& view, pid_t pid)
{
    for (int r = 0; r < view.Model().rowCount(); ++r)
        if (view.Model().RowAt(r).record.key.pid == static_cast<ProcessId>(pid))
            return r;
    return -1;
}

// Selects the rows of the processes, the first one current.
void SelectPids(CProcessView& view, const std::vector<pid_t>& pids)
{
    // The first fill selects the last row too once the events come round, as at start-up.
    const bool first = view.Model().rowCount() == 0;
    view.Refill();
    if (first)
        QApplication::processEvents();
    bool current = true;
    for (pid_t pid : pids) {
        const int row = RowOfPid(view, pid);
        ASSERT_GE(row, 0) << pid;
        const QModelIndex index = view.Model().index(row, 0);
        if (current)
            view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
        else
            view.selectionModel()->select(index,
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        current = false;
    }
}

// Answers the modal windows an act opens: the confirmation with OK (or Cancel), the summary of
// failures with OK, the Kill dialog with a click on the named button. Records each one as
// "object name: text".
class ModalAnswers {
public:
    bool confirm = true;
    QString killButton = QStringLiteral("kill");
    std::function<void(QWidget*)> onKillDialog;
    QStringList seen;

    void Run(const std::function<void()>& act)
    {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == m_last)
                return;
            m_last = w;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                seen << w->objectName() + QStringLiteral(": ") + box->text();
                QMetaObject::invokeMethod(
                    box,
                    [box, ok = w->objectName() != QLatin1String("ActConfirmation") || confirm] {
                        box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
                    },
                    Qt::QueuedConnection);
            } else if (w->objectName() == QLatin1String("KillDialog")) {
                seen << QStringLiteral("KillDialog: ") +
                            w->findChild<QLabel*>(QStringLiteral("prompt"))->text() +
                            QLatin1Char('\n') +
                            w->findChild<QLabel*>(QStringLiteral("details"))->text();
                if (onKillDialog)
                    onKillDialog(w);
                QPushButton* button = w->findChild<QPushButton*>(killButton);
                QMetaObject::invokeMethod(
                    button, [button] { button->click(); }, Qt::QueuedConnection);
            } else {
                seen << w->objectName();
                w->close();
            }
        });
        poll.start();
        act();
        QApplication::processEvents();
    }

private:
    QPointer<QWidget> m_last;
};

std::string Line(pid_t pid)
{
    return "kes-testchild (" + std::to_string(pid) + ")";
}

class ProcessActsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetSettings().showAppsOnly = 0;
        GetSettings().waitForTermination = 1;
        GetSettings().reportOnFailedTerm = 1;
        view = std::make_unique<CProcessView>(Processes(), GetModuleEnum(), GetSettings());
        view->resize(900, 500);
        view->show();
    }
    bool Enabled(cmd::Id id)
    {
        CCmdUI ui;
        return view->QueryCommand(id, ui) && ui.Enabled();
    }

    AutoReap reap;
    std::unique_ptr<CProcessView> view;
};

TEST_F(ProcessActsTest, SelectedKeysStartWithTheCurrentRow)
{
    TestChild a, b, c;
    SelectPids(*view, {b.pid(), c.pid(), a.pid()});
    const std::vector<ProcessKey> keys = view->GetSelectedKeys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], KeyOf(b.pid()));
    std::vector<ProcessKey> rest(keys.begin() + 1, keys.end());
    std::vector<ProcessKey> byRow = {KeyOf(a.pid()), KeyOf(c.pid())};
    if (RowOfPid(*view, c.pid()) < RowOfPid(*view, a.pid()))
        std::swap(byRow[0], byRow[1]);
    EXPECT_EQ(rest, byRow);
    view->selectionModel()->clear();
    EXPECT_TRUE(view->GetSelectedKeys().empty());
    for (cmd::Id id : {cmd::ID_SIGNAL_TERM, cmd::ID_SUSPEND_PROCESS, cmd::ID_RESUME_PROCESS})
        EXPECT_FALSE(Enabled(id)) << id;
}

// Send Signal -> TERM ends the child after one confirmation naming it; Cancel sends nothing.
TEST_F(ProcessActsTest, SendSignalTermEndsTheChildAfterOneConfirmation)
{
    TestChild child;
    SelectPids(*view, {child.pid()});
    ASSERT_TRUE(Enabled(cmd::ID_SIGNAL_TERM));
    ModalAnswers cancel;
    cancel.confirm = false;
    cancel.Run([&] { view->RunCommand(cmd::ID_SIGNAL_KILL); });
    EXPECT_EQ(cancel.seen.join('|').toStdString(),
              "ActConfirmation: Send KILL (9) to this process?\n\n" + Line(child.pid()));
    EXPECT_FALSE(Gone(child.pid()));

    ModalAnswers answers;
    answers.Run([&] { view->RunCommand(cmd::ID_SIGNAL_TERM); });
    EXPECT_EQ(answers.seen.join('|').toStdString(),
              "ActConfirmation: Send TERM (15) to this process?\n\n" + Line(child.pid()));
    EXPECT_TRUE(WaitFor([&] { return Gone(child.pid()); }));
    view->Refill();
    EXPECT_LT(RowOfPid(*view, child.pid()), 0);
}

// The nice value of a process, from its stat (field 19).
int NiceOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 19 && fields >> field; ++i) {
    }
    return std::stoi(field);
}

// Where the keys go: the open list of a drop-down, else the focused widget.
QWidget* KeyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

// From the keyboard alone: F2 opens the priority editor over the selected process and Esc
// closes it without a change; Enter on the priority cell opens it too, the arrows go to Idle
// and Enter sets it (nice 16 on Linux).
TEST_F(ProcessActsTest, TheKeyboardOpensThePriorityEditorAndSetsIdle)
{
    TestChild child;
    const int niceBefore = NiceOf(child.pid());
    ASSERT_LT(niceBefore, 16);
    SelectPids(*view, {child.pid()});
    view->activateWindow();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto editor = [&] { return view->findChild<QComboBox*>(QStringLiteral("PriorityEditor")); };

    QTest::keyClick(KeyTarget(), Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    EXPECT_TRUE(editor()->isVisible());
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(KeyTarget(), Qt::Key_Down);
    QTest::keyClick(KeyTarget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The list keeps the window's focus (the window itself comes back active as the closed
    // list's window goes).
    EXPECT_EQ(view->focusWidget(), view.get());
    EXPECT_EQ(NiceOf(child.pid()), niceBefore);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));

    const int row = RowOfPid(*view, child.pid());
    view->selectionModel()->setCurrentIndex(
        view->Model().index(row, ColumnIndex(ProcessColumn::ColProcessPriority)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_TRUE(editor()->isVisible());
    QAbstractItemView* list = editor()->view();
    for (int i = 0; i < editor()->count() && list->currentIndex().data().toString() != "Idle"; ++i)
        QTest::keyClick(KeyTarget(), Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().data().toString(), QStringLiteral("Idle"));
    QTest::keyClick(KeyTarget(), Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return NiceOf(child.pid()) == 16; }));
    EXPECT_FALSE(editor()->isVisible());
}

// Suspend Process stops the child (state T) and Resume Process lets it run again.
TEST_F(ProcessActsTest, SuspendAndResumeProcess)
{
    TestChild child({"--threads", "2"});
    SelectPids(*view, {child.pid()});
    ModalAnswers answers;
    answers.Run([&] { view->RunCommand(cmd::ID_SUSPEND_PROCESS); });
    EXPECT_TRUE(WaitFor([&] { return StateOf(child.pid()) == 'T'; })) << StateOf(child.pid());
    SelectPids(*view, {child.pid()});
    answers.Run([&] { view->RunCommand(cmd::ID_RESUME_PROCESS); });
    EXPECT_TRUE(WaitFor([&] { return StateOf(child.pid()) == 'S' || StateOf(child.pid()) == 'R'; }))
        << StateOf(child.pid());
    EXPECT_EQ(answers.seen.join('|').toStdString(),
              "ActConfirmation: Suspend this process?\n\n" + Line(child.pid()) +
                  "|ActConfirmation: Resume this process?\n\n" + Line(child.pid()));
}

// Two selected children are ended with one confirmation, the Kill dialog listing both; End
// works the same way.
TEST_F(ProcessActsTest, TwoSelectedChildrenEndedWithOneConfirmation)
{
    for (const char* button : {"kill", "end"}) {
        SCOPED_TRACE(button);
        TestChild a, b;
        SelectPids(*view, {a.pid(), b.pid()});
        ASSERT_TRUE(Enabled(cmd::ID_KILL));
        ModalAnswers answers;
        answers.killButton = QString::fromLatin1(button);
        answers.Run([&] { view->RunCommand(cmd::ID_KILL); });
        ASSERT_EQ(answers.seen.size(), 1) << answers.seen.join('|').toStdString();
        const std::string first = Line(a.pid()), second = Line(b.pid());
        const std::string shown = answers.seen.front().toStdString();
        EXPECT_EQ(shown.substr(0, shown.find('\n')), "KillDialog: End these 2 processes?");
        EXPECT_EQ(shown.substr(shown.find('\n') + 1), first + "\n" + second);
        EXPECT_TRUE(WaitFor([&] { return Gone(a.pid()) && Gone(b.pid()); }));
        EXPECT_LT(RowOfPid(*view, a.pid()), 0);
        EXPECT_LT(RowOfPid(*view, b.pid()), 0);
    }
}

// Many rows: the confirmation lists 15 and counts the rest.
TEST_F(ProcessActsTest, TheConfirmationCutsALongList)
{
    std::vector<TestChild> children(17);
    std::vector<pid_t> pids;
    for (const TestChild& c : children)
        pids.push_back(c.pid());
    SelectPids(*view, pids);
    ModalAnswers answers;
    answers.confirm = false;
    answers.Run([&] { view->RunCommand(cmd::ID_SIGNAL_USR1); });
    ASSERT_EQ(answers.seen.size(), 1);
    const QStringList lines = answers.seen.front().split('\n');
    EXPECT_EQ(lines.front().toStdString(),
              "ActConfirmation: Send USR1 (10) to these 17 processes?");
    ASSERT_EQ(lines.size(), 2 + 15 + 1);
    EXPECT_EQ(lines[2].toStdString(), Line(pids.front()));
    EXPECT_EQ(lines.back().toStdString(), "and 2 more");
    for (pid_t pid : pids)
        EXPECT_FALSE(Gone(pid));
}

// The Kill dialog of one process names it by name, PID and command line (its controls
// escaped), also without a path; End with the kill after the time-out ends a process that
// ignores TERM.
TEST_F(ProcessActsTest, KillDialogNamesTheProcessAndEndFallsBackToKill)
{
    TestChild child = TestChild::Program({SignalChildPath(), "--ignore-term", "1\t\x1b[2J"}, true);
    {
        CKillDialog dialog(KeyOf(child.pid()), Processes(), QString(), {-1, -1});
        dialog.SetProcessName(QStringLiteral("kes-signalchild"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("prompt"))->text().toStdString(),
                  "End process kes-signalchild (PID " + std::to_string(child.pid()) + ")?");
        // A long command line is cut in the middle; the tip holds all of it.
        const QLabel* details = dialog.findChild<QLabel*>(QStringLiteral("details"));
        const std::string commandLine = SignalChildPath() + " --ignore-term 1\\t\\x1b[2J";
        EXPECT_EQ(
            (details->toolTip().isEmpty() ? details->text() : details->toolTip()).toStdString(),
            commandLine);
        EXPECT_TRUE(details->text().endsWith(QStringLiteral("--ignore-term 1\\t\\x1b[2J")))
            << details->text().toStdString();
        ProcessKey stale = KeyOf(child.pid());
        stale.startTime += 1;
        CKillDialog gone(stale, Processes(), QString(), {-1, -1});
        EXPECT_EQ(gone.findChild<QLabel*>(QStringLiteral("prompt"))->text().toStdString(),
                  "End process " + std::to_string(child.pid()) + "?");
        EXPECT_EQ(gone.findChild<QLabel*>(QStringLiteral("details"))->text(),
                  QStringLiteral("(no command line)"));
    }
    SelectPids(*view, {child.pid()});
    ModalAnswers answers;
    answers.killButton = QStringLiteral("end");
    answers.onKillDialog = [](QWidget* dialog) {
        EXPECT_FALSE(dialog->findChild<QSpinBox*>(QStringLiteral("fallbackSeconds"))->isEnabled());
        dialog->findChild<QCheckBox*>(QStringLiteral("fallback"))->setChecked(true);
        auto* seconds = dialog->findChild<QSpinBox*>(QStringLiteral("fallbackSeconds"));
        EXPECT_TRUE(seconds->isEnabled());
        seconds->setValue(1);
    };
    const auto t = std::chrono::steady_clock::now();
    answers.Run([&] { view->RunCommand(cmd::ID_KILL); });
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    ASSERT_EQ(answers.seen.size(), 1) << answers.seen.join('|').toStdString();
    EXPECT_EQ(answers.seen.front().toStdString().substr(0, answers.seen.front().indexOf('\n')),
              "KillDialog: End process kes-signalchild (PID " + std::to_string(child.pid()) + ")?");
    EXPECT_TRUE(WaitFor([&] { return Gone(child.pid()); }));
    EXPECT_GE(took, 0.95);
    EXPECT_LT(RowOfPid(*view, child.pid()), 0);
}

// End's time-out is the kill wait of the settings: it starts from there and goes back there;
// the kill after it is off at every opening.
TEST(KillDialogEnd, TheTimeOutIsTheStoredKillWait)
{
    const struct {
        std::uint32_t stored;
        int shown;
    } cases[] = {{7, 7}, {0, 1}, {100000, 600}};
    for (const auto& c : cases) {
        GetSettings().killWait = c.stored;
        CKillDialog dialog({1, 1}, Processes(), QString(), {-1, -1});
        EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("fallbackSeconds"))->value(), c.shown)
            << c.stored;
        EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("fallback"))->isChecked());
    }
    {
        CKillDialog dialog({1, 1}, Processes(), QString(), {-1, -1});
        dialog.findChild<QCheckBox*>(QStringLiteral("fallback"))->setChecked(true);
        dialog.findChild<QSpinBox*>(QStringLiteral("fallbackSeconds"))->setValue(3);
    }
    EXPECT_EQ(GetSettings().killWait, 3u);
    CKillDialog again({1, 1}, Processes(), QString(), {-1, -1});
    EXPECT_FALSE(again.findChild<QCheckBox*>(QStringLiteral("fallback"))->isChecked());
    GetSettings().killWait = 5;
}

// The program does not offer itself STOP, KILL or Suspend; TERM it may.
TEST_F(ProcessActsTest, OwnProcessIsNotStoppedOrKilled)
{
    SelectPids(*view, {::getpid()});
    for (cmd::Id id : {cmd::ID_SIGNAL_STOP, cmd::ID_SIGNAL_KILL, cmd::ID_SUSPEND_PROCESS})
        EXPECT_FALSE(Enabled(id)) << id;
    for (cmd::Id id : {cmd::ID_SIGNAL_TERM, cmd::ID_SIGNAL_USR1, cmd::ID_RESUME_PROCESS})
        EXPECT_TRUE(Enabled(id)) << id;
    std::unique_ptr<QMenu> menu(view->BuildContextMenu());
    QMenu* signalMenu = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Send Si&gnal"))
            signalMenu = a->menu();
    ASSERT_NE(signalMenu, nullptr);
    QStringList texts;
    for (QAction* a : signalMenu->actions())
        texts << a->text() + (a->isEnabled() ? "" : " (off)");
    EXPECT_EQ(texts.join(", ").toStdString(),
              "&TERM (15), &HUP (1), &INT (2), &QUIT (3), USR&1 (10), USR&2 (12), "
              "&STOP (19) (off), &CONT (18), &KILL (9) (off)");
}

// The list's rows from a procfs tree of the test's own, the acts through the real process
// control: a row can carry a start time that is not its live process's, as when the process of
// the row ended and another took its id between the refresh and the act.
class ListedFromTree final : public CProcessEnum {
public:
    ListedFromTree(CLinuxProcessEnum& list, CProcessEnum& control)
        : m_list(list), m_control(control)
    {}
    std::uint32_t QueryPriorityClass() override { return m_list.QueryPriorityClass(); }
    bool HasNoTopLevelWindow() override { return m_list.HasNoTopLevelWindow(); }
    ProcessId GetProcessId() override { return m_list.GetProcessId(); }
    std::int32_t GetBasePriority() override { return m_list.GetBasePriority(); }
    std::int32_t GetUsageCount() override { return m_list.GetUsageCount(); }
    bool EndProcess(const ProcessKey& p, bool polite, std::int32_t wait) override
    {
        return m_control.EndProcess(p, polite, wait);
    }
    bool SendSignal(const ProcessKey& p, int signal) override
    {
        return m_control.SendSignal(p, signal);
    }
    bool AskToExit(const ProcessKey& p, std::int32_t killAfter, std::int32_t wait) override
    {
        return m_control.AskToExit(p, killAfter, wait);
    }
    ProcessId Next() override { return m_list.Next(); }
    ProcessId First() override { return m_list.First(); }
    ProcessId GetParentProcessId() override { return m_list.GetParentProcessId(); }
    std::uint32_t GetModuleId() override { return m_list.GetModuleId(); }
    std::string GetName() override { return m_list.GetName(); }
    std::string GetPath() override { return m_list.GetPath(); }
    std::int32_t GetThreadCount() override { return m_list.GetThreadCount(); }
    bool HasTopLevelWindow(ProcessId pid) override { return m_list.HasTopLevelWindow(pid); }
    std::uint64_t GetStartTime() override { return m_list.GetStartTime(); }
    CWindowServices& Windows() override { return m_list.Windows(); }

private:
    CLinuxProcessEnum& m_list;
    CProcessEnum& m_control;
};

// A procfs tree with the stat of live children, one of them with another start time.
class ChildTree {
public:
    ChildTree() : m_root(fs::temp_directory_path() / ("kes-acts-" + std::to_string(::getpid())))
    {
        fs::create_directories(m_root);
    }
    ~ChildTree() { fs::remove_all(m_root); }
    void Add(pid_t pid, std::uint64_t startTimeShift)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        const std::string stat((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const std::size_t close = stat.rfind(')');
        std::istringstream fields(stat.substr(close + 2));
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        f.at(19) = std::to_string(std::stoull(f.at(19)) + startTimeShift);  // field 22
        std::string text = stat.substr(0, close + 1);
        for (const std::string& w : f)
            text += " " + w;
        const fs::path dir = m_root / std::to_string(pid);
        fs::create_directories(dir);
        std::ofstream(dir / "stat") << text << "\n";
        fs::create_symlink(TestChildPath(), dir / "exe");
    }
    std::string Root() const { return m_root.string(); }

private:
    fs::path m_root;
};

TEST_F(ProcessActsTest, ARowWhoseIdWasReusedIsSkipped)
{
    TestChild listed, reused;
    ChildTree tree;
    tree.Add(listed.pid(), 0);
    tree.Add(reused.pid(), 7);  // the row's process started at another time than the live one
    CNullWindowServices none;
    CLinuxProcessEnum list(tree.Root(), {}, none);
    ListedFromTree processes(list, Processes());
    CProcessView treeView(processes, GetModuleEnum(), GetSettings());
    treeView.resize(900, 300);
    treeView.show();
    SelectPids(treeView, {reused.pid(), listed.pid()});
    ASSERT_EQ(treeView.GetSelectedKeys().size(), 2u);
    ASSERT_NE(treeView.GetSelectedKeys().front(), KeyOf(reused.pid()));

    for (cmd::Id id : {cmd::ID_SUSPEND_PROCESS, cmd::ID_SIGNAL_TERM}) {
        SelectPids(treeView, {reused.pid(), listed.pid()});
        ModalAnswers answers;
        answers.Run([&] { treeView.RunCommand(id); });
        ASSERT_EQ(answers.seen.size(), 2) << answers.seen.join('|').toStdString();
        EXPECT_EQ(answers.seen[1].toStdString(),
                  std::string("ActFailures: 1 of 2 processes could not be ") +
                      (id == cmd::ID_SUSPEND_PROCESS ? "suspended" : "sent TERM (15)") + ":\n" +
                      Line(reused.pid()) + ": no such process.");
        EXPECT_NE(StateOf(reused.pid()), 'T');
        EXPECT_FALSE(Gone(reused.pid()));
        if (id == cmd::ID_SUSPEND_PROCESS) {
            EXPECT_TRUE(WaitFor([&] { return StateOf(listed.pid()) == 'T'; }));
        }
    }
    // The listed child was stopped and then sent TERM: it ends as soon as it runs again.
    ::kill(listed.pid(), SIGCONT);
    EXPECT_TRUE(WaitFor([&] { return Gone(listed.pid()); }));
    EXPECT_FALSE(Gone(reused.pid()));
}

}  // namespace
