// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Starting Windows test children with piped output, and running the command-line tool.
#include "WinChild.h"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "sysinfo/windows/CommandLine.h"
#include "util/windows/WinText.h"

namespace {

// A pipe whose write end the child inherits; the read end stays ours.
void MakePipe(HANDLE& readEnd, HANDLE& writeEnd)
{
    SECURITY_ATTRIBUTES sa{};
    sa.nLength = sizeof sa;
    // Applies to both ends, so the flag is taken off the read end afterwards; a child holding that
    // end would keep the pipe from breaking when ours closes.
    sa.bInheritHandle = TRUE;
    if (!::CreatePipe(&readEnd, &writeEnd, &sa, 0))
        throw std::runtime_error("CreatePipe");
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
}

std::string ReadAll(HANDLE pipe)
{
    std::string out;
    char buffer[4096];
    DWORD read = 0;
    // ReadFile fails once the pipe is empty and its last write handle is closed, so a caller must
    // close its own write end first or this keeps waiting.
    while (::ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0)
        out.append(buffer, read);
    return out;
}

HANDLE Start(const std::string& program, const std::vector<std::string>& args, HANDLE out,
             HANDLE err, DWORD& pid)
{
    std::vector<std::wstring> wide;
    for (const std::string& a : args)
        wide.push_back(WideFromUtf8(a));
    const std::wstring path = WideFromUtf8(program);
    // Not const, because CreateProcessW may write into the command line buffer it is given.
    std::wstring line = BuildWindowsCommandLine(path, wide);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // Without this flag the three handles below are ignored. They must also be inheritable, and
    // the call must pass TRUE for inheritance.
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &si, &pi))
        throw std::runtime_error("CreateProcessW " + program + ": " +
                                 GetWin32ErrorText(::GetLastError()));
    ::CloseHandle(pi.hThread);
    pid = pi.dwProcessId;
    // The caller owns this handle and has to close it.
    return pi.hProcess;
}

}  // namespace

std::string NativePath(const std::string& path)
{
    // A leading slash is what marks a path for conversion; "C:/x" comes back unchanged, slashes
    // included.
    if (path.empty() || path[0] != '/')
        return path;
    std::string out = "Z:" + path;
    for (char& c : out)
        if (c == '/')
            c = '\\';
    return out;
}

std::string WinChildPath()
{
    return NativePath(KES_WIN_CHILD_PATH);
}

std::string CliPath()
{
    return NativePath(KES_CLI_PATH);
}

std::string NewTempFolder()
{
    wchar_t base[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
    // Process ids are handed out again (Wine's soon): a folder that exists belongs to another
    // run, so the next name is tried.
    static unsigned counter = 0;
    for (;;) {
        const std::string folder =
            Utf8FromWide(base, length) + "kestest-" + std::to_string(::GetCurrentProcessId()) +
            "-" + std::to_string(::GetTickCount64()) + "-" + std::to_string(++counter);
        // Creating the folder is also the test that the name is free, so no other run can take it
        // in between. If "kestest-40-1000-1" exists, the next try ends in -2, with a fresh tick
        // count.
        if (::CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr))
            return folder;
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create " + folder);
    }
}

std::string ReadTextFile(const std::string& path)
{
    // Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an
    // empty string.
    std::ifstream in(WideFromUtf8(path).c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Shared by the WinChild and its reading thread. lock guards text and done, and changed is
// signalled after either changes; pipe is set before the thread starts and closed after it is
// joined.
struct WinChild::Reader {
    HANDLE pipe = nullptr;
    std::mutex lock;
    std::condition_variable changed;
    std::string text;
    bool done = false;
    std::thread thread;
};

WinChild::WinChild(const std::string& program, const std::vector<std::string>& args, bool waitReady)
    : m_reader(std::make_shared<Reader>())
{
    HANDLE writeEnd = nullptr;
    MakePipe(m_reader->pipe, writeEnd);
    // The destructor does not run for a constructor that throws, so the handler closes both pipe
    // ends itself.
    try {
        m_process = Start(program, args, writeEnd, ::GetStdHandle(STD_ERROR_HANDLE), m_pid);
    } catch (...) {
        ::CloseHandle(writeEnd);
        ::CloseHandle(m_reader->pipe);
        throw;
    }
    ::CloseHandle(writeEnd);
    // The thread holds its own reference to the Reader and does not use this. Our write end is
    // closed by now, so the child's exit can end the read loop.
    std::shared_ptr<Reader> reader = m_reader;
    m_reader->thread = std::thread([reader] {
        char buffer[1024];
        DWORD read = 0;
        while (::ReadFile(reader->pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) {
            const std::lock_guard<std::mutex> guard(reader->lock);
            reader->text.append(buffer, read);
            reader->changed.notify_all();
        }
        const std::lock_guard<std::mutex> guard(reader->lock);
        reader->done = true;
        reader->changed.notify_all();
    });
    if (waitReady) {
        std::unique_lock<std::mutex> guard(m_reader->lock);
        // Waiting releases the lock, so the thread can append. Testing done as well wakes us at
        // once when the child ends without a full line, not after 30 seconds.
        const bool ready = m_reader->changed.wait_for(guard, std::chrono::seconds(30), [this] {
            return m_reader->done || m_reader->text.find('\n') != std::string::npos;
        });
        if (!ready || m_reader->text.find('\n') == std::string::npos) {
            guard.unlock();
            ::TerminateProcess(m_process, 1);
            throw std::runtime_error("the child did not get ready: " + program);
        }
    }
}

WinChild::~WinChild()
{
    // The order matters: ending the child closes its write end, which lets the reading thread
    // finish; the join comes next, and the pipe is closed only when the thread no longer reads
    // from it.
    if (::WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0) {
        ::TerminateProcess(m_process, 1);
        ::WaitForSingleObject(m_process, 10000);
    }
    if (m_reader->thread.joinable())
        m_reader->thread.join();
    ::CloseHandle(m_reader->pipe);
    ::CloseHandle(m_process);
}

ProcessKey WinChild::Key() const
{
    FILETIME creation{}, exit{}, kernel{}, user{};
    ::GetProcessTimes(m_process, &creation, &exit, &kernel, &user);
    // The two 32-bit halves form one number: high 1 and low 2 give 4294967298. The creation time
    // tells this child from a later process with the same pid.
    return {m_pid,
            (static_cast<std::uint64_t>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime};
}

std::string WinChild::ReadyLine() const
{
    const std::lock_guard<std::mutex> guard(m_reader->lock);
    // Before a newline has arrived, find gives npos and substr returns the whole text so far. A
    // text of "ready 7", CR, LF and more gives "ready 7".
    std::string line = m_reader->text.substr(0, m_reader->text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

bool WinChild::WaitExit(DWORD timeoutMs)
{
    return ::WaitForSingleObject(m_process, timeoutMs) == WAIT_OBJECT_0;
}

std::string WinChild::Output() const
{
    const std::lock_guard<std::mutex> guard(m_reader->lock);
    // A copy made under the lock, since the thread's next append may move the string's storage.
    return m_reader->text;
}

DWORD WinChild::ExitCode() const
{
    // While the child still runs Windows reports STILL_ACTIVE (259) here, so wait with WaitExit
    // first.
    DWORD code = 0;
    ::GetExitCodeProcess(m_process, &code);
    return code;
}

CliResult RunCli(const std::vector<std::string>& args, DWORD timeoutMs)
{
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    MakePipe(outRead, outWrite);
    MakePipe(errRead, errWrite);
    DWORD pid = 0;
    HANDLE process = nullptr;
    try {
        process = Start(CliPath(), args, outWrite, errWrite, pid);
    } catch (...) {
        for (HANDLE h : {outRead, outWrite, errRead, errWrite})
            ::CloseHandle(h);
        throw;
    }
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);
    CliResult result;
    // Both pipes are drained at the same time: reading one after the other could deadlock, with
    // the tool blocked on a full stderr pipe while we wait for its stdout. The two threads write
    // different members, so no lock is needed.
    std::thread errThread([&] { result.err = ReadAll(errRead); });
    result.out = ReadAll(outRead);
    errThread.join();
    if (::WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0)
        ::TerminateProcess(process, 1);
    ::GetExitCodeProcess(process, &result.exitCode);
    ::CloseHandle(process);
    ::CloseHandle(outRead);
    ::CloseHandle(errRead);
    return result;
}

std::vector<std::vector<std::string>> ListRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    int line = 0;
    while (start < text.size()) {
        // A last line without a newline runs to the end of the text; start then passes the size
        // and the loop ends.
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string row = text.substr(start, end - start);
        if (!row.empty() && row.back() == '\r')
            row.pop_back();
        start = end + 1;
        if (line++ < 2)
            continue;  // the header and the rule
        std::vector<std::string> cells;
        std::size_t cellStart = 0;
        for (std::size_t tab; (tab = row.find('\t', cellStart)) != std::string::npos;
             cellStart = tab + 1)
            cells.push_back(row.substr(cellStart, tab - cellStart));
        // Adds the text after the last tab if there is any: "a", tab, tab, "b" gives three cells
        // with an empty middle one, but "a" and a closing tab give one cell.
        if (cellStart < row.size())
            cells.push_back(row.substr(cellStart));
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::vector<std::string> FindRow(const std::vector<std::vector<std::string>>& rows,
                                 std::size_t column, const std::string& value)
{
    // Rows can differ in length, so the size is checked before the cell is read. The first match
    // wins.
    for (const auto& row : rows)
        if (row.size() > column && row[column] == value)
            return row;
    return {};
}
