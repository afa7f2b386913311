// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The thread walk's defaults for platforms that cannot open, suspend or count a thread's windows.
#include "sysinfo/ThreadEnum.h"

#include "util/Format.h"

CThreadEnum::~CThreadEnum() = default;

std::string CThreadEnum::GetBasePriorityText()
{
    const std::int32_t base = GetBasePriority();
    return StrFormat("%d (%s)", base, ThreadPriorityName(base).c_str());
}

bool CThreadEnum::CanOpenThread(const ThreadKey&)
{
    return false;
}

bool CThreadEnum::IsThreadSuspended(const ThreadKey&)
{
    return false;
}

bool CThreadEnum::IsThreadStoppedByOther(const ThreadKey&)
{
    return false;
}

bool CThreadEnum::SuspendOrResumeThread(const ThreadKey&, bool)
{
    return false;
}

std::int32_t CThreadEnum::CountThreadWindows(ThreadId)
{
    return -1;
}
