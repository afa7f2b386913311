// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// kestrum.exe end to end under Wine: it is started from the deployed folder and driven from the
// keyboard like a user would (SendInput), and what it does is read from outside: its window's
// title and state, the clipboard after Copy, the children it acts on, and the registry.
#include <gtest/gtest.h>

#include <windows.h>
// windows.h maps LoadString to the system's LoadStringW; the string table's is meant here.
#undef LoadString

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "WinChild.h"
#include "res/CommandIds.h"
#include "res/ProgramVersion.h"
#include "res/StringTable.h"
#include "shell/FrameText.h"
#include "shell/MenuText.h"
#include "sysinfo/FileVersionInfo.h"
#include "util/windows/WinText.h"

namespace {

using namespace std::chrono_literals;

const wchar_t* const kSettingsKey = L"Software\\Tarvelsoft\\Kestrum";

std::string KestrumPath()
{
    return NativePath(KES_DIST_DIR "/kestrum.exe");
}

std::wstring WindowText(HWND window)
{
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
}

std::wstring Wide(const std::string& text)
{
    return WideFromUtf8(text);
}

std::wstring ExpectedTitle(bool appsOnly)
{
    return Wide(MainTitle(LoadString(ids::IDS_MAIN_DOC_TEMPLATE), appsOnly,
                          LoadString(cmd::ID_SHOW_APPS_ONLY)));
}

struct FindArgs {
    DWORD pid;
    HWND found;
    std::wstring title;  // empty: the main window
};

BOOL CALLBACK FindMain(HWND window, LPARAM context)
{
    auto* args = reinterpret_cast<FindArgs*>(context);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid != args->pid || !::IsWindowVisible(window))
        return TRUE;
    const bool match = args->title.empty() ? ::GetWindow(window, GW_OWNER) == nullptr &&
                                                 WindowText(window).rfind(L"Kestrum", 0) == 0
                                           : WindowText(window) == args->title;
    if (match) {
        args->found = window;
        return FALSE;
    }
    return TRUE;
}

// The main window of a process: visible, unowned, titled "Kestrum..."; null after the time.
HWND WaitMainWindow(DWORD pid, std::chrono::milliseconds limit = 40s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        FindArgs args{pid, nullptr, {}};
        ::EnumWindows(FindMain, reinterpret_cast<LPARAM>(&args));
        if (args.found)
            return args.found;
        std::this_thread::sleep_for(200ms);
    }
    return nullptr;
}

// A visible window of the process with exactly this title; null when there is none.
HWND FindWindowTitled(DWORD pid, const std::wstring& title)
{
    FindArgs args{pid, nullptr, title};
    ::EnumWindows(FindMain, reinterpret_cast<LPARAM>(&args));
    return args.found;
}

template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = 15s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return pred();
}

void SendKey(WORD vk, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (vk == VK_DELETE || vk == VK_HOME || vk == VK_UP || vk == VK_DOWN)
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    ::SendInput(1, &input, sizeof input);
}

// One key with its modifiers held, then a pause for the program to take it.
void Press(WORD vk, std::vector<WORD> modifiers = {})
{
    for (WORD m : modifiers)
        SendKey(m, false);
    SendKey(vk, false);
    SendKey(vk, true);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        SendKey(*it, true);
    std::this_thread::sleep_for(300ms);
}

// Letters and digits, as their keys.
void Type(const std::string& text)
{
    for (char c : text)
        Press(static_cast<WORD>(std::toupper(static_cast<unsigned char>(c))));
}

std::wstring ClipboardText()
{
    std::wstring text;
    if (!::OpenClipboard(nullptr))
        return text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = p;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

void ClearClipboard()
{
    if (::OpenClipboard(nullptr)) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
}

// reg.exe's listing of one value of the program's key.
std::string RegQuery(const std::string& value)
{
    const std::string out = NewTempFolder() + "\\reg.txt";
    const std::wstring line =
        L"cmd.exe /c reg.exe query \"HKCU\\Software\\Tarvelsoft\\Kestrum\" /v " + Wide(value) +
        L" > \"" + Wide(out) + L"\"";
    std::wstring mutableLine = line;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                          nullptr, nullptr, &si, &pi))
        return {};
    ::WaitForSingleObject(pi.hProcess, 30000);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return ReadTextFile(out);
}

// One run of kestrum.exe and its main window, in the foreground.
class Kestrum {
public:
    Kestrum() : m_process(KestrumPath(), {}, false)
    {
        m_window = WaitMainWindow(m_process.Pid());
        if (m_window)
            Activate();
    }
    HWND Window() const { return m_window; }
    WinChild& Process() { return m_process; }
    bool Activate()
    {
        return WaitFor(
            [this] {
                ::SetForegroundWindow(m_window);
                return ::GetForegroundWindow() == m_window;
            },
            10s);
    }
    // Ends the program the way its close box does, which writes the settings.
    bool Close()
    {
        ::PostMessageW(m_window, WM_CLOSE, 0, 0);
        return m_process.WaitExit(20000);
    }
    // Filters the list down to the test child and selects its row.
    void SelectChild()
    {
        Press('L', {VK_CONTROL});
        Press('A', {VK_CONTROL});
        Type("wchild");
        Press(VK_RETURN);
        Press(VK_SPACE);
    }

private:
    WinChild m_process;
    HWND m_window = nullptr;
};

class KestrumWine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every run starts from the defaults.
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    }
};

TEST_F(KestrumWine, OpensMaximizedWithTheProgramsTitle)
{
    Kestrum kestrum;
    ASSERT_NE(kestrum.Window(), nullptr) << "no main window";
    EXPECT_EQ(WindowText(kestrum.Window()), ExpectedTitle(false));
    EXPECT_TRUE(WaitFor([&] { return ::IsZoomed(kestrum.Window()) != FALSE; }, 5s));
    EXPECT_TRUE(kestrum.Close());
}

// The program names its version in its version resource, as the About box reads it back, and
// carries its picture as its file icon, in the small and the large size.
TEST_F(KestrumWine, CarriesItsVersionResourceAndIcon)
{
    const std::wstring exe = Wide(KestrumPath());
    EXPECT_EQ(::ExtractIconExW(exe.c_str(), -1, nullptr, nullptr, 0), 1u);
    HICON largeIcon = nullptr;
    HICON smallIcon = nullptr;
    EXPECT_EQ(::ExtractIconExW(exe.c_str(), 0, &largeIcon, &smallIcon, 1), 2u);
    for (HICON icon : {largeIcon, smallIcon}) {
        ICONINFO info{};
        EXPECT_TRUE(icon && ::GetIconInfo(icon, &info));
        if (info.hbmColor)
            ::DeleteObject(info.hbmColor);
        if (info.hbmMask)
            ::DeleteObject(info.hbmMask);
        if (icon)
            ::DestroyIcon(icon);
    }

    const FileVersionInfo version(KestrumPath());
    ASSERT_TRUE(version.IsValid());
    const ProgramVersionNumbers v = GetProgramVersionNumbers();
    const std::string expected = std::to_string(v.major) + ", " + std::to_string(v.minor) + ", " +
                                 std::to_string(v.build) + ", " + std::to_string(v.revision);
    EXPECT_EQ(version.GetFileVersion(), expected);
    EXPECT_EQ(version.GetProductVersion(), expected);
    EXPECT_EQ(version.GetProductName(), "Kestrum");
}

// The child is in the list (its row copies with its pid), the modules bar lists its modules,
// and Del with the Kill dialog's default button ends it.
TEST_F(KestrumWine, ListsTheChildAndItsModulesAndDelKillEndsIt)
{
    WinChild child({"console"});
    Kestrum kestrum;
    ASSERT_NE(kestrum.Window(), nullptr);
    kestrum.SelectChild();

    ClearClipboard();
    Press('C', {VK_CONTROL});
    std::wstring row;
    EXPECT_TRUE(WaitFor([&] { return !(row = ClipboardText()).empty(); }, 5s));
    EXPECT_NE(row.find(L"kes-wchild.exe"), std::wstring::npos) << Utf8FromWide(row);
    EXPECT_NE(row.find(L"\t" + std::to_wstring(child.Pid())), std::wstring::npos)
        << Utf8FromWide(row);

    // The panes after the list, in screen order: threads, modules, files. The modules bar's
    // first row is the executable (its extension column ".exe"), then ntdll and kernel32.
    auto copyRow = [] {
        ClearClipboard();
        Press('C', {VK_CONTROL});
        WaitFor([] { return !ClipboardText().empty(); }, 2s);
        return ClipboardText();
    };
    bool modulesListed = false;
    std::string seen;
    for (int pane = 0; pane < 4 && !modulesListed; ++pane) {
        Press(VK_F6);
        // The focus enters on the first row without selecting it: Space selects it.
        Press(VK_HOME);
        Press(VK_SPACE);
        const std::wstring first = copyRow();
        seen += "--- pane " + std::to_string(pane) + "\n" + Utf8FromWide(first) + "\n";
        if (first.find(L"kes-wchild.exe\t") != 0 || first.find(L"\t.exe\t") == std::wstring::npos)
            continue;
        Press(VK_DOWN);
        const std::wstring second = copyRow();
        Press(VK_DOWN);
        const std::wstring third = copyRow();
        seen += Utf8FromWide(second) + "\n" + Utf8FromWide(third) + "\n";
        modulesListed = second.find(L"ntdll.dll\t") == 0 && third.find(L"kernel32.dll\t") == 0;
    }
    EXPECT_TRUE(modulesListed) << "no pane listed the child's modules:\n" << seen;

    kestrum.SelectChild();
    Press(VK_DELETE);
    Press(VK_RETURN);
    EXPECT_TRUE(child.WaitExit(15000)) << "Del + Kill did not end the child";
    EXPECT_TRUE(kestrum.Close());
}

// Notify asks every window of the child to close (each logs its close command; the child exits
// when all eight have), and ends nothing by force.
TEST_F(KestrumWine, NotifyClosesAWindowedChild)
{
    const std::string log = NewTempFolder() + "\\closed.txt";
    WinChild child({"windows", log});
    Kestrum kestrum;
    ASSERT_NE(kestrum.Window(), nullptr);
    kestrum.SelectChild();
    Press(VK_DELETE);
    // The dialog opens on its first check box; Notify is the next stop of the focus chain.
    Press(VK_TAB);
    Press(VK_SPACE);
    ASSERT_TRUE(child.WaitExit(20000)) << "the child did not close";
    EXPECT_EQ(child.ExitCode(), 0u);
    const std::string closed = ReadTextFile(log);
    for (const char* title : {"top1", "top1.child1", "top1.child2", "top1.dialog", "top2",
                              "top2.child1", "top2.child2", "top2.dialog"})
        EXPECT_NE(closed.find(std::string(title) + "\n"), std::string::npos) << title;
    EXPECT_TRUE(kestrum.Close());
}

// Minimizing puts the window into the tray without ever minimizing it, and gives it an Alt+Tab
// entry titled after it; Enter on the entry brings the window back as it was (maximized) and
// takes the entry away.
TEST_F(KestrumWine, MinimizeHidesIntoTheTrayAndEnterOnTheAltTabEntryRestores)
{
    Kestrum kestrum;
    const HWND main = kestrum.Window();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitFor([&] { return ::IsZoomed(main) != FALSE; }, 5s));
    const std::wstring caption = WindowText(main);
    ::PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(main); }, 10s));
    EXPECT_FALSE(::IsIconic(main));

    const std::wstring entryTitle =
        Wide(AltTabTitle(Utf8FromWide(caption), "", LoadString(ids::IDS_ALT_TAB_SUFFIX)));
    EXPECT_EQ(entryTitle, caption + L"  - Press ENTER");
    HWND entry = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (entry = FindWindowTitled(kestrum.Process().Pid(), entryTitle)) != nullptr; },
        10s))
        << "no Alt+Tab entry";
    ASSERT_TRUE(WaitFor(
        [&] {
            ::SetForegroundWindow(entry);
            return ::GetForegroundWindow() == entry;
        },
        10s));
    Press(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(main) != FALSE; }, 10s));
    EXPECT_TRUE(::IsZoomed(main));
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(entry); }, 5s));
    EXPECT_TRUE(kestrum.Close());
}

// A setting changed in the window is in the registry after the program ends, with its name and
// type, and the next start shows it: Show Applications Only, in the title.
TEST_F(KestrumWine, SettingsSurviveARestartInTheRegistry)
{
    {
        Kestrum kestrum;
        ASSERT_NE(kestrum.Window(), nullptr);
        // View's last items: Show Applications Only, Tree View.
        Press('V', {VK_MENU});
        Press(VK_UP);
        Press(VK_UP);
        Press(VK_RETURN);
        EXPECT_TRUE(WaitFor([&] { return WindowText(kestrum.Window()) == ExpectedTitle(true); }))
            << Utf8FromWide(WindowText(kestrum.Window()));
        ASSERT_TRUE(kestrum.Close());
    }
    const std::string value = RegQuery("ShowAppsOnly");
    EXPECT_NE(value.find("REG_DWORD"), std::string::npos) << value;
    EXPECT_NE(value.find("0x1"), std::string::npos) << value;
    EXPECT_NE(RegQuery("WaitProcessTermination").find("REG_DWORD"), std::string::npos);

    Kestrum again;
    ASSERT_NE(again.Window(), nullptr);
    EXPECT_EQ(WindowText(again.Window()), ExpectedTitle(true));
    EXPECT_TRUE(again.Close());
}

}  // namespace
