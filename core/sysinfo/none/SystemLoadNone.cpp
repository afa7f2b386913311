// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The system's load where the platform has no backend: nothing is known.
#include "sysinfo/SystemLoad.h"

CSystemLoadSampler::CSystemLoadSampler(std::string procRoot) : m_procRoot(std::move(procRoot)) {}

SystemLoad CSystemLoadSampler::Sample()
{
    return {};
}
