// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process walk: process keys, priority classes, hung states and the walker's interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CWindowServices;

using ProcessId = std::uint32_t;
// No process, and the end of a walk.
inline constexpr ProcessId kNoProcess = 0xFFFFFFFFu;

// A process's identity: its id and the time it started. Ids are reused; the pair is not (to the
// resolution of the start time), so every act on a process carries both. On Linux the start
// time is field 22 of stat, clock ticks since boot.
struct ProcessKey {
    ProcessId pid = kNoProcess;
    std::uint64_t startTime = 0;
    friend bool operator==(const ProcessKey&, const ProcessKey&) = default;
};

// Priority class values, the numbers the Windows system gives them (its macro names are not
// reused, so the Windows build can include its headers).
inline constexpr std::uint32_t kNormalPriorityClass = 32;
inline constexpr std::uint32_t kIdlePriorityClass = 64;
inline constexpr std::uint32_t kHighPriorityClass = 128;
inline constexpr std::uint32_t kRealtimePriorityClass = 256;
inline constexpr std::uint32_t kBelowNormalPriorityClass = 16384;
inline constexpr std::uint32_t kAboveNormalPriorityClass = 32768;

enum class HungState : std::int32_t { Running = 0, NotResponding = 1, NotDefined = 2 };

// The scheduler's state of a process (of its main thread).
enum class ProcessState : std::int32_t {
    Unknown = 0,
    Running,
    Sleeping,
    DiskSleep,
    Stopped,
    Traced,
    Zombie,
    Idle,
    Dead,
};

inline constexpr std::uint32_t kNoUser = 0xFFFFFFFFu;

struct PriorityClassEntry {
    std::uint32_t value = 0;
    std::string name;
};

// The record of the process under the cursor.
struct ProcessEntry {
    ProcessId processId = kNoProcess;
    ProcessId parentProcessId = 0;
    std::uint32_t moduleId = 0;
    std::string name;  // as the snapshot gives it
    std::int32_t threadCount = 0;
    std::int32_t usageCount = 0;
    std::int32_t basePriority = 0;  // a priority level (4, 8, 13, 24), not a class value
    std::uint64_t startTime = 0;
    // What the process list's further columns show; the snapshot reads them with the rest.
    std::uint32_t userId = kNoUser;
    std::string userName;    // empty when the user id has no name
    double cpuPercent = -1;  // share of one core since the previous snapshot; < 0: none
    std::uint64_t residentBytes = 0;
    std::uint64_t virtualBytes = 0;
    std::string commandLine;     // the arguments joined by spaces, as the bytes are
    std::int64_t startedAt = 0;  // seconds since the epoch; 0 when unknown
    ProcessState state = ProcessState::Unknown;
    char stateLetter = '?';  // the system's own letter, for states without a name
};

// "Normal", "Idle", "High", "Real Time"; empty for every other value.
std::string PriorityClassName(std::uint32_t value);
// Thread priority level names: 0 "Normal", 1 "Above Normal", 2 "Highest", 15 "Time Critical",
// -1 "Below Normal", -2 "Lowest", -15 "Idle"; empty for every other level.
std::string ThreadPriorityName(std::int32_t level);
// The classes offered for editing: Real Time, High, Normal, Idle; any other index gives
// 256 "Bad Stub".
PriorityClassEntry GetPriorityClassEntryAt(std::int32_t index);
inline constexpr std::int32_t kPriorityClassCount = 4;

// The single process enumerator: a snapshot walked with First/Next, per-entry queries for the
// entry under the cursor, and the process-control operations.
//
// Protocol: First(); while the id is not kNoProcess read the entry, then Next(). The entry stays
// valid until the next First() or Next(); after the end it keeps the last process's fields.
// Enumeration is for one thread (the GUI thread); EndProcess and the control operations touch
// neither the cursor nor the snapshot and may run on any thread.
class CProcessEnum {
public:
    virtual ~CProcessEnum();

    virtual std::uint32_t QueryPriorityClass() = 0;  // 0 when it cannot be read
    virtual bool HasNoTopLevelWindow() = 0;
    virtual ProcessId GetProcessId() = 0;
    virtual HungState GetHungState();
    virtual std::int32_t GetPriorityClassCount() { return kPriorityClassCount; }
    virtual PriorityClassEntry GetPriorityClassEntry(std::int32_t index)
    {
        return GetPriorityClassEntryAt(index);
    }
    virtual std::int32_t GetBasePriority() = 0;
    virtual std::int32_t GetUsageCount() = 0;
    // Hard termination (polite false) or a close request to the process's windows (polite
    // true), waiting up to waitSeconds for the end. Sets errno when it returns false.
    virtual bool EndProcess(const ProcessKey& process, bool polite, std::int32_t waitSeconds) = 0;
    // Sends one of the offered signals (sysinfo/ProcessSignals.h); STOP suspends and CONT
    // resumes the whole process. Sets errno when it returns false.
    virtual bool SendSignal(const ProcessKey& process, int signal) = 0;
    // Asks the process to exit (SIGTERM), killing it when it has not ended within
    // killAfterSeconds (> 0), then waiting up to waitSeconds for the end. Sets errno when it
    // returns false.
    virtual bool AskToExit(const ProcessKey& process, std::int32_t killAfterSeconds,
                           std::int32_t waitSeconds) = 0;
    virtual ProcessId Next() = 0;
    virtual ProcessId First() = 0;
    virtual ProcessId GetParentProcessId() = 0;
    virtual std::uint32_t GetModuleId() = 0;
    virtual std::string GetName() = 0;
    virtual std::string GetPath() = 0;
    // Whether the executable file no longer has that path: replaced or removed on disk since the
    // process started. Name and path stay the file's own.
    virtual bool IsFileReplaced() { return false; }
    virtual std::int32_t GetThreadCount() = 0;
    virtual bool HasTopLevelWindow(ProcessId pid) = 0;
    // Whether a close request (EndProcess, polite) can reach the process: one of its windows
    // can be asked to close. Notify is offered only then.
    virtual bool CanRequestClose(ProcessId pid) { return HasTopLevelWindow(pid); }

    // Identity of the entry under the cursor.
    virtual std::uint64_t GetStartTime() = 0;
    ProcessKey GetProcessKey() { return {GetProcessId(), GetStartTime()}; }

    // The whole record of the entry under the cursor, with the fields the further columns show.
    // Strategies that read none of them leave them at their initial values.
    virtual const ProcessEntry& GetEntry();
    // Whether the next snapshots read each process's command line (on by default). Reading it
    // costs a file per process, so a list that does not show it turns it off; the field then
    // stays empty.
    virtual void SetReadCommandLines(bool on) { (void)on; }
    // Whether the next snapshots read each process's user (on by default). A list that neither
    // shows nor filters by it turns it off; the user id then stays kNoUser and the name empty.
    virtual void SetReadUsers(bool on) { (void)on; }
    // Whether a snapshot keeps what the next one compares with or reuses (on by default): the
    // CPU times the shares are measured against, texts that change only on exec. A caller that
    // takes no further snapshot turns it off; a snapshot after one without has no CPU shares.
    virtual void SetKeepForNextSnapshot(bool on) { (void)on; }
    // When the current snapshot was taken, seconds since the epoch (0: unknown); the "Started"
    // column tells today's processes from older ones by it.
    virtual std::int64_t GetSnapshotTime() { return 0; }

    // The window services the hung test and the window queries go through.
    virtual CWindowServices& Windows() = 0;

    // The ids of the running processes, without reading them; independent of the cursor. A
    // strategy that can list them cheaply overrides this walk.
    virtual std::vector<ProcessId> ListProcessIds();
    // Whether a process of that id runs (a thread's id is none), without a walk. A strategy that
    // can tell one process cheaply overrides this search of ListProcessIds().
    virtual bool IsProcessId(ProcessId pid);
};

// The one enumerator of the program, created on first use, destroyed at exit.
CProcessEnum& GetProcessEnum();
