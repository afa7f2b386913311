// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Acts on several selected processes at once: the confirmation's list and the failure summary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sysinfo/ProcessEnum.h"

// A process an act is aimed at: its identity as the list showed it and its name for the texts.
struct ActTarget {
    ProcessKey process;
    std::string name;
};

// A target the act failed on, and the errno value the act left.
struct ActFailure {
    ActTarget target;
    int error = 0;
};

// The lines a confirmation or a summary lists at most; the rest are counted ("and 4 more").
inline constexpr std::size_t kActListLines = 15;

// Runs act on each target's key (several at once, so that acts that wait do not add their
// waits up) and returns the targets it failed on, in the targets' order, each with the errno
// value its act left. Each act is keyed to its own target: a process that has since ended and
// whose id went to another is not hit, the act fails with ESRCH.
std::vector<ActFailure> ActOnEach(const std::vector<ActTarget>& targets,
                                  const std::function<bool(const ProcessKey&)>& act);

// "name (PID)", the name's controls and invalid bytes escaped.
std::string TargetLine(const ActTarget& target);
// One TargetLine a line for the first kActListLines targets, then "and N more" when there are
// more.
std::string TargetListText(const std::vector<ActTarget>& targets);

// What an act that failed on some of its targets tells: a headline ("2 of 3 processes could not
// be ended:", or for one target "The process could not be ended:") and one line per failure,
// "name (PID): reason.", cut after kActListLines as above. what: the act's participle clause
// ("ended", "sent TERM (15)").
std::string FailureSummaryText(const std::string& what, std::size_t total,
                               const std::vector<ActFailure>& failures);
