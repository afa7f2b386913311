// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Windows children the tests start (kes-wchild.exe, kestrum-cli.exe) and what they print.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sysinfo/ProcessEnum.h"

// A path of the build tree as Windows names it: under Wine a Linux path "/a/b" is "Z:\a\b".
std::string NativePath(const std::string& path);
std::string WinChildPath();
std::string CliPath();
// A new empty folder for one test, under the user's temporary folder (a Windows path).
std::string NewTempFolder();
std::string ReadTextFile(const std::string& path);

// A child process the test started with CreateProcessW, its standard output read on a thread of
// its own. With waitReady the constructor returns once the child has written its first line
// ("ready ..."). The destructor ends the child if it still runs.
class WinChild {
public:
    WinChild(const std::string& program, const std::vector<std::string>& args,
             bool waitReady = true);
    // kes-wchild.exe with these arguments.
    explicit WinChild(const std::vector<std::string>& args) : WinChild(WinChildPath(), args) {}
    ~WinChild();
    WinChild(const WinChild&) = delete;
    WinChild& operator=(const WinChild&) = delete;

    DWORD Pid() const { return m_pid; }
    HANDLE Process() const { return m_process; }
    ProcessKey Key() const;
    // The first line the child wrote, without its line end.
    std::string ReadyLine() const;
    // Waits up to timeoutMs for the child to end; true when it has.
    bool WaitExit(DWORD timeoutMs);
    // Everything the child wrote to its standard output so far.
    std::string Output() const;
    DWORD ExitCode() const;

private:
    struct Reader;
    HANDLE m_process = nullptr;
    DWORD m_pid = 0;
    std::shared_ptr<Reader> m_reader;
};

struct CliResult {
    DWORD exitCode = 0xFFFFFFFFu;
    std::string out;
    std::string err;
};
// Runs kestrum-cli.exe with the arguments and waits for it (at most timeoutMs).
CliResult RunCli(const std::vector<std::string>& args, DWORD timeoutMs = 60000);

// The rows of a list the tool printed (header and rule left out), split into cells.
std::vector<std::vector<std::string>> ListRows(const std::string& text);
// The row whose cell `column` equals `value`; empty when none.
std::vector<std::string> FindRow(const std::vector<std::vector<std::string>>& rows,
                                 std::size_t column, const std::string& value);
