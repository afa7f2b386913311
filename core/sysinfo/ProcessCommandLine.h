// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A process's command line for the confirmations that name it, read for the process of a key.
#pragma once

#include <string>
#include <string_view>

#include "sysinfo/ProcessEnum.h"

// The arguments of a raw command line (each ended by a NUL byte, the last one possibly not)
// joined by single blanks; the bytes are kept as they are, so a shown text must escape them.
std::string JoinCommandLineArguments(std::string_view raw);

// The command line of the key's process (its arguments joined by blanks); empty when it has
// none (a kernel thread, a zombie), cannot be read, or the id now names another process.
std::string ReadProcessCommandLine(const ProcessKey& process,
                                   const std::string& procRoot = "/proc");
