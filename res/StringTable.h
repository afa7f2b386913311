// Kestrum - process viewer and task manager.
#pragma once

#include <cstdint>
#include <string>

// The program's fixed texts under their numeric ids. The GUI and the command-line tool read
// them from here; the command string ids are the command ids (see CommandIds.h).
namespace ids {
inline constexpr std::uint32_t IDS_COL_PARENT_PROCESS = 61447;
inline constexpr std::uint32_t IDS_COL_THREADS_COUNT = 61448;
inline constexpr std::uint32_t IDS_COL_THREAD_BASE_PRIORITY = 61454;
inline constexpr std::uint32_t IDS_COL_REFERENCES = 61462;
inline constexpr std::uint32_t IDS_COL_MODULE = 61463;
inline constexpr std::uint32_t IDS_COL_PATH = 61464;
inline constexpr std::uint32_t IDS_COL_PROCESS_PRIORITY = 61485;
inline constexpr std::uint32_t IDS_STATE_NOT_DEFINED = 61491;
inline constexpr std::uint32_t IDS_STATE_RUNNING = 61492;
inline constexpr std::uint32_t IDS_STATE_NOT_RESPONDING = 61493;
inline constexpr std::uint32_t IDS_COL_STATE = 61494;
// Texts of the command-line front end, in a range of their own.
inline constexpr std::uint32_t IDS_COL_PROCESS_ID = 62000;
}

// The text of a string id; empty when the table has none.
const std::string& LoadString(std::uint32_t id);

// The prompt of a command string: the part before the first line break (all of it without
// one). The tip: the part after the first line break (all of it without one).
std::string PromptOf(const std::string& commandString);
std::string TipOf(const std::string& commandString);
