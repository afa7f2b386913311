// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The status bar's summary of the system's load.
#pragma once

#include <string>

#include "sysinfo/SystemLoad.h"

// "CPU 12.5%  Memory 3.2 GiB of 15.5 GiB" (sizes as in the Memory column); without a CPU share
// (the first sample) "Memory 3.2 GiB of 15.5 GiB"; empty when nothing is known.
std::string SystemLoadText(const SystemLoad& load);
