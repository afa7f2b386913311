// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The owning process of an X window and the transient-window forest of one process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sysinfo/ProcessEnum.h"

// Whether a WM_CLIENT_MACHINE value (a STRING property: Latin-1 bytes, possibly with a trailing
// NUL) names this host. Compared exactly, as the host name is written there by the client.
bool ClientMachineIsLocal(std::string_view value, std::string_view hostName);

// The process owning a window. The X-Resource extension's local client pid is the server's own
// knowledge of the peer of the client's socket and is taken when present; _NET_WM_PID is what
// the client says of itself and is taken only when WM_CLIENT_MACHINE names this host (a remote
// client's pid means nothing here). kNoProcess when neither holds; 0 is never a pid.
ProcessId ResolveWindowProcess(std::optional<std::uint32_t> resourcePid,
                               std::optional<std::uint32_t> netWmPid, bool clientIsLocal);

// The process's transient windows form a forest: given each window's owner among windows of the
// same process (kNoIndex for none), drops the links that would close a cycle, keeping the
// earlier windows' links. Indexes refer to the same vector.
inline constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
void BreakOwnerCycles(std::size_t count, std::size_t* owners);
