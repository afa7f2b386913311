// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The id of the program's own process.
#pragma once

#include <cstdint>

// The id of the calling process (the program's own, which some lists treat apart).
std::uint32_t OwnProcessId();
