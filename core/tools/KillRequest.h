// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A request to end one process from the list, its host's callbacks, and its failure texts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sysinfo/ProcessEnum.h"
#include "tools/ProcessActs.h"

// What a kill request needs from the windows around it. A request that is not waited for runs
// on a worker thread, so an implementation answers every call from any thread (a GUI one hands
// the call to its GUI thread and blocks until it is done).
class CKillRequestHost {
public:
    virtual ~CKillRequestHost();
    // Whether the dialog the request was started from is still open (false without one).
    virtual bool DialogExists() = 0;
    // Refreshes the list when it still exists; returns once the list has handled it.
    virtual void RefreshList() = 0;
    // The default beep: a failure that is not to be reported.
    virtual void Beep() = 0;
    // Shows the failure text ("Cant kill\n<path>." and the reason) with a "Report On Fail" check
    // box, checked on entry; returns whether the box was still checked when the user closed it.
    virtual bool ReportFailure(const std::string& text) = 0;
    // Turns failure reports off ("ReportOnFailedProcessTerm" = 0); from any thread.
    virtual void DisableReports() = 0;
};

// One request to end a process, or each of several: hard termination, a close request to its
// windows, or an end asked of the process (End: SIGTERM, and SIGKILL when it has not ended
// after killAfterSeconds > 0).
struct KillRequest {
    bool polite = false;
    bool end = false;
    std::int32_t killAfterSeconds = 0;
    // When not empty, the request acts on each of these (each keyed to its own identity)
    // instead of on process, and a failure report sums up the failed ones.
    std::vector<ActTarget> targets;
    bool reportMany = false;  // with targets: report failures (else they only beep)
    // The process as the list showed it when the request was made: a process that has since
    // ended and whose id went to another is never hit.
    ProcessKey process;
    std::int32_t waitSeconds = 5;  // always 5, whatever any setting says
    CProcessEnum* processes = nullptr;
    // What a failure report names (the path, or the process name for a process without one)
    // when failures are to be reported, else empty (a failure then only beeps).
    std::string reportText;
    std::shared_ptr<CKillRequestHost> host;
};

// The request's wait: fixed, independent of any setting.
inline constexpr std::int32_t kKillWaitSeconds = 5;

// What the caller of a kill request asks for.
struct KillRequestParams {
    bool polite = false;  // Notify: a close request to the windows; else hard termination
    bool end = false;     // End: ask the process to exit (SIGTERM) instead
    // End: kill the process when it has not ended within this many seconds; 0 never.
    std::int32_t killAfterSeconds = 0;
    ProcessKey process;
    // Several processes to act on at once instead of process (and path and name).
    std::vector<ActTarget> targets;
    // Whether a failure is reported (naming the path, or the name for a process without a
    // path); else it only beeps.
    bool report = false;
    std::string path;
    std::string name;
};

// The request block of a kill request from what its caller asks for.
KillRequest MakeKillRequest(const KillRequestParams& params, CProcessEnum& processes,
                            std::shared_ptr<CKillRequestHost> host);

// Why an act on a process failed, as a clause ("no such process", "permission denied"), from
// the errno value the act left (ProcessControl.h).
std::string ProcessFailureReason(int error);
// The failure report of a request: IDS_KILL_FAILED with the report text, then the reason as a
// sentence of its own ("Cant kill\n/usr/bin/tail.\n\nPermission denied.").
std::string KillFailureText(const std::string& reportText, int error);

// Ends the process and tells the user what happened: on success the list is refreshed when the
// dialog has gone meanwhile (an open dialog refreshes it itself when it closes); on failure the
// report box when there is a report text, else a beep; unchecking the box turns reports off.
// Returns 0 when the process ended, 1 otherwise.
int RunKillRequest(KillRequest& request);

// With wait, runs the request on the calling thread and stores its result in *exitCode; without,
// starts it on a worker thread of its own (never joined) and returns at once. False when the
// worker could not be started: the request is then dropped.
bool StartKillRequest(KillRequest request, bool wait, int* exitCode = nullptr);
