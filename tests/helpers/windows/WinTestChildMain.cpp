// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// kes-wchild.exe: the Windows child the tests start and act on (console, windows, hung, threads).
//
//   kes-wchild console             writes "ready" and sleeps
//   kes-wchild windows LOG         two top-level windows, each with two child windows and an
//                                  owned dialog; every window that gets the close command
//                                  (SC_CLOSE) appends its title to LOG, and when all eight have,
//                                  the program exits
//   kes-wchild ignoreclose LOG     the same windows, which log the close command and stay
//   kes-wchild hang                a window whose thread stops taking messages after "ready"
//   kes-wchild threads N           N more threads that wait forever; writes "ready" and the
//                                  thread ids
//   kes-wchild spin                one more thread that keeps a core busy; writes "ready"
//   kes-wchild args FILE ARGS...   writes its working folder and each argument as the runtime
//                                  split them, one per line, to FILE, and exits
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWindowCount = 8;

FILE* g_log = nullptr;
bool g_exitWhenClosed = true;
int g_closed = 0;

void Ready(const std::string& extra = {})
{
    std::printf("ready%s\n", extra.c_str());
    std::fflush(stdout);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        char title[128] = {};
        ::GetWindowTextA(window, title, sizeof title);
        if (g_log != nullptr) {
            std::fprintf(g_log, "%s\n", title);
            std::fflush(g_log);
        }
        if (++g_closed == kWindowCount && g_exitWhenClosed)
            ::PostQuitMessage(0);
        return 0;  // logged only: a window destroyed now would take its children with it
    }
    if (message == WM_CLOSE)
        return 0;
    return ::DefWindowProcA(window, message, wParam, lParam);
}

HWND Make(const char* title, DWORD style, HWND parentOrOwner, int x)
{
    return ::CreateWindowExA(0, "KesTestWindow", title, style, x, 40, 240, 160, parentOrOwner,
                             nullptr, ::GetModuleHandleA(nullptr), nullptr);
}

void RegisterWindowClass()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "KesTestWindow";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassA(&wc);
}

void Pump()
{
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

int Windows(const char* logPath)
{
    g_log = std::fopen(logPath, "wb");
    if (g_log == nullptr)
        return 3;
    RegisterWindowClass();
    for (int i = 1; i <= 2; ++i) {
        const std::string top = "top" + std::to_string(i);
        HWND window = Make(top.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 300 * i);
        Make((top + ".child1").c_str(), WS_CHILD | WS_VISIBLE, window, 0);
        Make((top + ".child2").c_str(), WS_CHILD | WS_VISIBLE, window, 10);
        Make((top + ".dialog").c_str(), WS_POPUP | WS_CAPTION | WS_VISIBLE, window, 300 * i + 20);
    }
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageA(&msg);
    Ready();
    Pump();
    std::fclose(g_log);
    return 0;
}

int Hang()
{
    RegisterWindowClass();
    Make("hung", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 100);
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageA(&msg);
    Ready();
    // The window's thread takes no message from now on.
    ::Sleep(INFINITE);
    return 0;
}

DWORD WINAPI WaitForever(void*)
{
    ::Sleep(INFINITE);
    return 0;
}

DWORD WINAPI Spin(void*)
{
    volatile unsigned long long n = 0;
    for (;;)
        n = n + 1;
    return 0;
}

int Busy()
{
    HANDLE thread = ::CreateThread(nullptr, 0, Spin, nullptr, 0, nullptr);
    if (thread == nullptr)
        return 3;
    ::CloseHandle(thread);
    Ready();
    ::Sleep(INFINITE);
    return 0;
}

int Threads(int count)
{
    std::string ids;
    for (int i = 0; i < count; ++i) {
        DWORD tid = 0;
        HANDLE thread = ::CreateThread(nullptr, 0, WaitForever, nullptr, 0, &tid);
        if (thread == nullptr)
            return 3;
        ::CloseHandle(thread);
        ids += " " + std::to_string(tid);
    }
    Ready(ids);
    ::Sleep(INFINITE);
    return 0;
}

std::string Utf8(const wchar_t* text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

// The arguments as UTF-16 (the runtime's argv would be in the ANSI code page).
int DumpArguments()
{
    int count = 0;
    LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (args == nullptr || count < 3)
        return 3;
    FILE* out = ::_wfopen(args[2], L"wb");
    if (out == nullptr)
        return 3;
    wchar_t folder[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, folder);
    std::fprintf(out, "%s\n", Utf8(folder).c_str());
    for (int i = 3; i < count; ++i)
        std::fprintf(out, "%s\n", Utf8(args[i]).c_str());
    std::fclose(out);
    ::LocalFree(args);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "console";
    if (std::strcmp(mode, "console") == 0) {
        Ready();
        ::Sleep(INFINITE);
        return 0;
    }
    if (std::strcmp(mode, "windows") == 0 && argc > 2)
        return Windows(argv[2]);
    if (std::strcmp(mode, "ignoreclose") == 0 && argc > 2) {
        g_exitWhenClosed = false;
        return Windows(argv[2]);
    }
    if (std::strcmp(mode, "spin") == 0)
        return Busy();
    if (std::strcmp(mode, "hang") == 0)
        return Hang();
    if (std::strcmp(mode, "args") == 0 && argc > 2)
        return DumpArguments();
    if (std::strcmp(mode, "threads") == 0 && argc > 2)
        return Threads(std::atoi(argv[2]));
    std::fprintf(stderr, "kes-wchild: unknown mode\n");
    return 2;
}
