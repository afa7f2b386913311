// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Running a kill request, waited for or on a worker thread, and the texts of its failures.
#include "tools/KillRequest.h"

#include <cerrno>
#include <system_error>
#include <thread>

#include "res/StringTable.h"
#include "util/Format.h"
#include "util/NumberFormat.h"

// Fills a request block from what a caller asks for, ends the process or processes it names, and
// tells the host how that went. StartKillRequest runs the block on the calling thread or moves it
// into a detached one; RunKillRequest then takes the single or the several-target path, depending
// on whether targets is empty. Both paths end a process through EndOne and learn the reason of a
// failure from errno, which must be read before anything else can change it. The host is optional:
// without one, only the return code tells the outcome.
CKillRequestHost::~CKillRequestHost() = default;

KillRequest MakeKillRequest(const KillRequestParams& params, CProcessEnum& processes,
                            std::shared_ptr<CKillRequestHost> host)
{
    KillRequest r;
    r.polite = params.polite;
    r.end = params.end;
    r.killAfterSeconds = params.killAfterSeconds;
    r.process = params.process;
    r.targets = params.targets;
    r.reportMany = params.report;
    r.waitSeconds = kKillWaitSeconds;
    // Only the address is kept, so the enumerator must outlive the request, including one still
    // running on a worker thread.
    r.processes = &processes;
    // An empty text is also the sign to beep instead of reporting, so it stays empty when no
    // report is wanted, even if a path is known.
    r.reportText =
        params.report ? (params.path.empty() ? params.name : params.path) : std::string();
    r.host = std::move(host);
    return r;
}

std::string ProcessFailureReason(int error)
{
    switch (error) {
    case 0: return "the system gave no reason";
    case ESRCH: return "no such process";
    case EPERM:
    case EACCES: return "permission denied";
    case ETIMEDOUT: return StrFormat("the process did not end within %d seconds", kKillWaitSeconds);
    case EALREADY: return "the process has ended and waits for its parent to collect it";
    // One reason on both systems: a Linux kernel thread ignores every signal, and Windows has
    // no HUP, INT, QUIT, USR1 or USR2 to give another process.
    case ENOTSUP:
        return "not supported: a kernel thread takes no signals, a Windows process only TERM, "
               "STOP, CONT and KILL";
    case EDESTADDRREQ: return "none of its windows takes a close request";
    default: {
        std::string text = GetSystemErrorText(error);
        if (text.empty())
            text = StrFormat("error %d", error);
        if (text[0] >= 'A' && text[0] <= 'Z')
            text[0] = static_cast<char>(text[0] - 'A' + 'a');
        return text;
    }
    }
}

std::string KillFailureText(const std::string& reportText, int error)
{
    std::string reason = ProcessFailureReason(error);
    // The reason has at least one character here, because each case returns a text and the default
    // falls back to "error N".
    if (reason[0] >= 'a' && reason[0] <= 'z')
        reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
    return StrFormat(LoadString(ids::IDS_KILL_FAILED).c_str(), reportText.c_str()) + "\n\n" +
           reason + ".";
}

namespace {

bool EndOne(KillRequest& request, const ProcessKey& process)
{
    // Leaves errno as the caller set it, so after a reset to 0 the failure reads as one without a
    // reason.
    if (!request.processes)
        return false;
    // end is tested first and wins over polite when both are set.
    if (request.end)
        return request.processes->AskToExit(process, request.killAfterSeconds, request.waitSeconds);
    return request.processes->EndProcess(process, request.polite, request.waitSeconds);
}

int RunManyKillRequest(KillRequest& request)
{
    // Runs on several threads at once; EndOne only reads the request, so they can share it.
    const std::vector<ActFailure> failures =
        ActOnEach(request.targets, [&](const ProcessKey& p) { return EndOne(request, p); });
    CKillRequestHost* host = request.host.get();
    if (failures.empty()) {
        if (host && !host->DialogExists())
            host->RefreshList();
        return 0;
    }
    if (!host)
        return 1;
    // Some may have ended: the list shows which, whatever the report says.
    if (failures.size() < request.targets.size() && !host->DialogExists())
        host->RefreshList();
    if (!request.reportMany) {
        host->Beep();
        return 1;
    }
    if (!host->ReportFailure(
            FailureSummaryText(LoadString(ids::IDS_ACT_ENDED), request.targets.size(), failures)))
        host->DisableReports();
    return 1;
}

}  // namespace

int RunKillRequest(KillRequest& request)
{
    if (!request.targets.empty())
        return RunManyKillRequest(request);
    // Reset so that a failure which sets no errno is not explained by a value left from an earlier
    // call.
    errno = 0;
    const bool ended = EndOne(request, request.process);
    // Copied at once, since the host calls and string work below may change errno.
    const int error = errno;
    CKillRequestHost* host = request.host.get();
    if (ended) {
        if (host && !host->DialogExists())
            host->RefreshList();
        return 0;
    }
    if (!host)
        return 1;
    if (request.reportText.empty()) {
        host->Beep();
        return 1;
    }
    if (!host->ReportFailure(KillFailureText(request.reportText, error)))
        host->DisableReports();
    return 1;
}

bool StartKillRequest(KillRequest request, bool wait, int* exitCode)
{
    if (wait) {
        const int code = RunKillRequest(request);
        if (exitCode)
            *exitCode = code;
        return true;
    }
    try {
        // The closure owns the request and with it a share of the host, which therefore lives
        // until the run ends. The run's result is dropped and exitCode stays unwritten.
        std::thread([r = std::move(request)]() mutable { RunKillRequest(r); }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}
