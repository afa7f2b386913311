// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The signals the program offers to send to a process, their numbers and names, and the parser.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A signal the user may send to a process: its short name ("TERM") and its number as Linux
// and most POSIX systems give it. The numbers are the ones shown to the user ("TERM (15)") and
// passed to SendProcessSignal; a backend whose system numbers them otherwise maps them.
struct SignalEntry {
    const char* name;
    int number;
};

inline constexpr int kSignalHup = 1;
inline constexpr int kSignalInt = 2;
inline constexpr int kSignalQuit = 3;
inline constexpr int kSignalKill = 9;
inline constexpr int kSignalUsr1 = 10;
inline constexpr int kSignalUsr2 = 12;
inline constexpr int kSignalTerm = 15;
inline constexpr int kSignalCont = 18;
inline constexpr int kSignalStop = 19;

// The offered signals in menu order: TERM, HUP, INT, QUIT, USR1, USR2, STOP, CONT, KILL.
inline constexpr SignalEntry kOfferedSignals[] = {
    {"TERM", kSignalTerm}, {"HUP", kSignalHup},   {"INT", kSignalInt},
    {"QUIT", kSignalQuit}, {"USR1", kSignalUsr1}, {"USR2", kSignalUsr2},
    {"STOP", kSignalStop}, {"CONT", kSignalCont}, {"KILL", kSignalKill},
};
inline constexpr std::size_t kOfferedSignalCount = std::size(kOfferedSignals);

// Whether the number is one of the offered signals.
bool IsOfferedSignal(int number);
// Whether this system's process control does what an offered signal asks (platform part): on
// Linux every offered signal; on Windows only TERM (a close request to the process's windows),
// STOP and CONT (suspending and resuming its threads) and KILL (ending it), for Windows has no
// hang-up, interrupt, quit or user signals to give another process. The menus offer these only.
bool IsSignalSupported(int number);
// The supported signals' short names in menu order, joined by ", " ("TERM, STOP, CONT, KILL").
std::string SupportedSignalNames();
// The short name of an offered signal ("TERM"); empty for any other number.
std::string SignalName(int number);
// "TERM (15)"; empty for a number that is not offered.
std::string SignalLabel(int number);
// The offered signal a text names: its short name or its name with "SIG" ("TERM", "SIGTERM",
// case ignored) or its number ("15"); nothing for anything else (no blanks, signs or other
// numbers).
std::optional<int> ParseSignal(std::string_view text);
