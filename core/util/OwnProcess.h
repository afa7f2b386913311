// Kestrum - process viewer and task manager.
#pragma once

#include <cstdint>

// The id of the calling process (the program's own, which some lists treat apart).
std::uint32_t OwnProcessId();
