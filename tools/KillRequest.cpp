// Kestrum - process viewer and task manager.
#include "tools/KillRequest.h"

#include <system_error>
#include <thread>

#include "res/StringTable.h"
#include "util/Format.h"

// Ends a process and reduces the outcome to an exit code, 0 for success and 1 for failure, telling
// the host on the way. A request is built first, then run on the caller's thread or on a detached
// one. It shares ownership of the host but only borrows the enumerator.
CKillRequestHost::~CKillRequestHost() = default;

KillRequest MakeKillRequest(bool polite, std::shared_ptr<CKillRequestHost> host,
                            CProcessEnum& processes, const ProcessKey& process, bool report,
                            const std::string& path)
{
    KillRequest r;
    r.polite = polite;
    r.process = process;
    r.waitSeconds = kKillWaitSeconds;
    // Not owned: the enumerator must outlive the run, even a detached one that nothing joins.
    r.processes = &processes;
    // An empty text makes a failure beep instead of report.
    r.reportText = report ? path : std::string();
    r.host = std::move(host);
    return r;
}

int RunKillRequest(KillRequest& request)
{
    const bool ended = request.processes &&
                       request.processes->EndProcess(request.process, request.polite,
                                                     request.waitSeconds);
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
    const std::string text = StrFormat(LoadString(61472).c_str(), request.reportText.c_str());
    if (!host->ReportFailure(text))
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
        // Success here means only that the thread started; the result is dropped and exitCode
        // stays untouched.
        std::thread([r = std::move(request)]() mutable { RunKillRequest(r); }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}
