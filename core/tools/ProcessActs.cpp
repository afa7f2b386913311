// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Running an act on each selected process, listing them, and summing up the failures.
#include "tools/ProcessActs.h"

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "res/StringTable.h"
#include "tools/KillRequest.h"
#include "util/Format.h"
#include "util/TextUtil.h"

namespace {

// Acts that wait (an end, a close request) run side by side, at most this many at a time.
constexpr std::size_t kParallelActs = 16;

std::string MoreLine(std::size_t count)
{
    return StrFormat(LoadString(ids::IDS_ACT_AND_MORE).c_str(), static_cast<unsigned>(count));
}

}  // namespace

std::vector<ActFailure> ActOnEach(const std::vector<ActTarget>& targets,
                                  const std::function<bool(const ProcessKey&)>& act)
{
    // One slot per target, written only by the thread that drew its index, so no lock is needed.
    // The flags are char because std::vector<bool> packs its elements into shared bits, where
    // neighbouring writes would race.
    std::vector<int> errors(targets.size(), 0);
    std::vector<char> failed(targets.size(), 0);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic increment hands out each index once; a thread stops when it draws one past
        // the end.
        for (std::size_t i = next++; i < targets.size(); i = next++) {
            // errno belongs to each thread and is reused from act to act, so it is cleared before
            // every one.
            errno = 0;
            if (!act(targets[i].process)) {
                failed[i] = 1;
                errors[i] = errno;
            }
        }
    };
    std::vector<std::thread> workers;
    // The calling thread is one of the 16: 40 targets give 15 helpers, one target gives none.
    // Subtracting 0 for an empty list keeps the unsigned result from wrapping.
    const std::size_t helpers = std::min(targets.size(), kParallelActs) - (targets.empty() ? 0 : 1);
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the ones started and this thread do the rest
        }
    }
    // Taking part here means all targets are handled even if no helper could be started.
    work();
    // The helpers use this function's locals by reference, and their results are complete only
    // after the joins.
    for (std::thread& t : workers)
        t.join();
    std::vector<ActFailure> out;
    // Going by index gives the targets' order, whichever act finished first.
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (failed[i])
            out.push_back({targets[i], errors[i]});
    return out;
}

std::string TargetLine(const ActTarget& target)
{
    return StrFormat("%s (%u)", EscapeControlText(target.name).c_str(), target.process.pid);
}

std::string TargetListText(const std::vector<ActTarget>& targets)
{
    std::string text;
    for (std::size_t i = 0; i < targets.size() && i < kActListLines; ++i) {
        if (i > 0)
            text += '\n';
        text += TargetLine(targets[i]);
    }
    // With 19 targets, 15 are listed and the last line counts 4.
    if (targets.size() > kActListLines)
        text += '\n' + MoreLine(targets.size() - kActListLines);
    return text;
}

std::string FailureSummaryText(const std::string& what, std::size_t total,
                               const std::vector<ActFailure>& failures)
{
    // The wording follows the number of targets, not of failures: one failure among three still
    // takes the form with counts.
    std::string text = total == 1
                           ? StrFormat(LoadString(ids::IDS_ACT_FAILED_ONE).c_str(), what.c_str())
                           : StrFormat(LoadString(ids::IDS_ACT_FAILED_MANY).c_str(),
                                       static_cast<unsigned>(failures.size()),
                                       static_cast<unsigned>(total), what.c_str());
    for (std::size_t i = 0; i < failures.size() && i < kActListLines; ++i)
        text += '\n' + TargetLine(failures[i].target) + ": " +
                ProcessFailureReason(failures[i].error) + ".";
    if (failures.size() > kActListLines)
        text += '\n' + MoreLine(failures.size() - kActListLines);
    return text;
}
