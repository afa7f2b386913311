// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Parsers of /proc/PID/stat, status and cmdline text, and of pid names in the procfs root.
#include "sysinfo/linux/ProcfsParse.h"

#include <string.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "util/TextUtil.h"

namespace {

// Reads the next space-separated field; false at the end of the text.
bool NextField(std::string_view& rest, std::string_view& field)
{
    std::size_t i = 0;
    while (i < rest.size() && rest[i] == ' ')
        ++i;
    // A newline ends the fields like the end of the text does, so the line end closing a stat text
    // is not taken for a field.
    if (i == rest.size() || rest[i] == '\n')
        return false;
    std::size_t j = i;
    while (j < rest.size() && rest[j] != ' ' && rest[j] != '\n')
        ++j;
    field = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return true;
}

// True only when the whole of s is a number that fits T, so "12kB" fails. The digits before the
// stray character may already be stored in out by then, so out is meaningful only on true.
template <typename T>
bool ToNumber(std::string_view s, T& out)
{
    if (s.empty())
        return false;
    if constexpr (std::is_unsigned_v<T>) {
        // The kernel prints some unsigned fields as signed; a leading "-" is not a value here.
        if (s.front() == '-')
            return false;
    }
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Drops leading blanks and everything after the first word, so "1234 kB" gives "1234", which
// ToNumber can then accept whole.
std::string_view FirstWord(std::string_view s)
{
    s = TrimLeft(s);
    std::size_t n = 0;
    while (n < s.size() && !IsBlank(s[n]))
        ++n;
    return s.substr(0, n);
}

}  // namespace

bool ParseProcStat(std::string_view text, ProcStat& out)
{
    const std::size_t open = text.find('(');
    // The last ")" is near the front of a line of some 300 bytes: memrchr looks for it many
    // bytes at a time, where a plain backward search went byte by byte.
    const void* last = text.empty() ? nullptr : ::memrchr(text.data(), ')', text.size());
    if (open == std::string_view::npos || last == nullptr)
        return false;
    const std::size_t close =
        static_cast<std::size_t>(static_cast<const char*>(last) - text.data());
    if (close < open)
        return false;

    ProcStat st;
    std::string_view pidText = text.substr(0, open);
    while (!pidText.empty() && pidText.back() == ' ')
        pidText.remove_suffix(1);
    if (!ToNumber(pidText, st.pid))
        return false;
    st.comm.assign(text.substr(open + 1, close - open - 1));

    // Field 3 onwards, in one pass with no per-field dispatch: a wanted number is parsed where
    // it stands and must fill its field; the fields between are skipped. Nothing after the
    // first line end counts, so the line stops there. (This runs once per process and
    // snapshot.)
    const char* p = text.data() + close + 1;
    const char* end = text.data() + text.size();
    if (const void* eol = ::memchr(p, '\n', static_cast<std::size_t>(end - p)))
        end = static_cast<const char*>(eol);
    const auto fieldEnds = [&end](const char* at) { return at == end || *at == ' '; };
    // At the start of the next field; false at the end of the line.
    const auto nextField = [&] {
        while (p != end && *p == ' ')
            ++p;
        return p != end;
    };
    const auto number = [&](auto& value) {
        using T = std::remove_reference_t<decltype(value)>;
        if constexpr (std::is_unsigned_v<T>) {
            // The kernel prints some unsigned fields as signed; a leading "-" is not a value.
            if (*p == '-')
                return false;
        }
        const auto [q, ec] = std::from_chars(p, end, value);
        if (ec != std::errc() || !fieldEnds(q))
            return false;
        p = q;
        return true;
    };
    // False when the line ends first.
    const auto skipFields = [&](int count) {
        for (; count > 0; --count) {
            if (!nextField())
                return false;
            while (!fieldEnds(p))
                ++p;
        }
        return true;
    };
    const auto wanted = [&](auto& value) { return nextField() && number(value); };

    // Fields 3 to 22 must be there.
    if (!nextField())
        return false;
    st.state = *p++;
    if (!fieldEnds(p) || !wanted(st.ppid) || !skipFields(4) || !wanted(st.flags) ||
        !skipFields(4) || !wanted(st.utime) || !wanted(st.stime) || !skipFields(2) ||
        !wanted(st.priority) || !wanted(st.nice) || !wanted(st.numThreads) || !skipFields(1) ||
        !wanted(st.startTime))
        return false;
    // The line may end after any later field (older kernels have fewer); one that is there
    // must be a number.
    const auto optional = [&](auto& value, bool& more) {
        more = more && nextField();
        return !more || number(value);
    };
    bool more = true;
    if (!optional(st.vsize, more) || !optional(st.rss, more))
        return false;
    more = more && skipFields(15);
    if (!optional(st.rtPriority, more) || !optional(st.policy, more))
        return false;
    out = std::move(st);
    return true;
}

// Case matters: "T" is a stop by a signal, "t" a stop under a tracer. Letters not listed give
// Unknown instead of failing.
ProcessState ProcessStateFromLetter(char letter)
{
    switch (letter) {
    case 'R': return ProcessState::Running;
    case 'S': return ProcessState::Sleeping;
    case 'D': return ProcessState::DiskSleep;
    case 'T': return ProcessState::Stopped;
    case 't': return ProcessState::Traced;
    case 'Z': return ProcessState::Zombie;
    case 'I': return ProcessState::Idle;
    case 'X':
    case 'x': return ProcessState::Dead;
    default: return ProcessState::Unknown;
    }
}

// Lines are matched by key, so their order does not matter and other keys are skipped. One known
// key is enough for true, even when its value is not a number; that member then keeps its default.
// With no known key, out is not touched.
bool ParseProcStatus(std::string_view text, ProcStatus& out)
{
    ProcStatus st;
    bool any = false;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);

        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, colon);
        const std::string_view value = TrimLeft(line.substr(colon + 1));
        if (key == "Name") {
            st.name.assign(value);
            any = true;
        } else if (key == "State") {
            if (!value.empty())
                st.state = value.front();
            any = true;
        } else if (key == "Tgid") {
            ToNumber(FirstWord(value), st.tgid);
            any = true;
        } else if (key == "PPid") {
            ToNumber(FirstWord(value), st.ppid);
            any = true;
        } else if (key == "TracerPid") {
            ToNumber(FirstWord(value), st.tracerPid);
            any = true;
        } else if (key == "Threads") {
            ToNumber(FirstWord(value), st.threads);
            any = true;
        } else if (key == "Uid") {
            // The line lists the real, effective, saved and file system ids in this order, so the
            // first word is the real one.
            ToNumber(FirstWord(value), st.realUid);
            any = true;
        }
    }
    if (any)
        out = std::move(st);
    return any;
}

std::string JoinCmdlineArguments(std::string_view cmdline)
{
    // Each argument ends with a NUL, so one is dropped to avoid a trailing blank: "ls\0-l\0" gives
    // "ls -l". Just one is removed, so an empty last argument still shows as a blank.
    if (!cmdline.empty() && cmdline.back() == '\0')
        cmdline.remove_suffix(1);
    std::string out(cmdline);
    for (char& c : out)
        if (c == '\0')
            c = ' ';
    return out;
}

namespace {

// The lines of a text, each without its line end.
template <typename F>
void ForEachLine(std::string_view text, F&& f)
{
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        f(text.substr(0, eol));
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    }
}

// The value of a "Key:   1234 kB" line of meminfo, in bytes; false when it is not a number.
bool MemInfoBytes(std::string_view value, std::uint64_t& out)
{
    std::uint64_t kib = 0;
    // The limit is checked before the multiplication, which would otherwise wrap. "16 kB" gives
    // 16384.
    if (!ToNumber(FirstWord(value), kib) || kib > UINT64_MAX / 1024)
        return false;
    out = kib * 1024;
    return true;
}

}  // namespace

bool ParseBootTime(std::string_view procStat, std::int64_t& out)
{
    bool found = false;
    ForEachLine(procStat, [&](std::string_view line) {
        // The first valid line wins. A malformed one does not set found, so a later line can still
        // supply the time.
        if (!found && line.starts_with("btime ")) {
            std::int64_t v = 0;
            if (ToNumber(FirstWord(line.substr(6)), v) && v >= 0) {
                out = v;
                found = true;
            }
        }
    });
    return found;
}

bool ParseCpuTimes(std::string_view procStat, CpuTimes& out)
{
    bool found = false;
    ForEachLine(procStat, [&](std::string_view line) {
        // The blank after "cpu" selects the sum over all processors and keeps out the "cpu0",
        // "cpu1" lines.
        if (found || !line.starts_with("cpu "))
            return;
        std::string_view rest = line.substr(4);
        std::string_view f;
        CpuTimes t;
        // Counts the columns read, at most eight. The kernel already includes guest time in user
        // and nice, so reading the last two columns would count it twice.
        int n = 0;
        // user nice system idle iowait irq softirq steal guest guest_nice
        while (n < 8 && NextField(rest, f)) {
            std::uint64_t v = 0;
            if (!ToNumber(f, v))
                return;
            if (t.total > UINT64_MAX - v)
                return;
            t.total += v;
            // Columns 3 and 4, idle and iowait, go into the total only: "cpu 10 0 5 80 5 0 0 0"
            // gives a total of 100 and 15 busy.
            if (n != 3 && n != 4)
                t.busy += v;
            ++n;
        }
        // The idle column is the fourth, so a shorter line cannot be split into busy and idle.
        // Later columns may be absent and add nothing.
        if (n < 4)
            return;
        out = t;
        found = true;
    });
    return found;
}

bool ParseMemInfo(std::string_view text, MemInfo& out)
{
    std::uint64_t total = 0, available = 0, free = 0, buffers = 0, cached = 0;
    bool haveTotal = false, haveAvailable = false;
    ForEachLine(text, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        // Keys are compared whole, so "SwapCached" is not taken for "Cached".
        const std::string_view key = line.substr(0, colon);
        const std::string_view value = line.substr(colon + 1);
        if (key == "MemTotal")
            haveTotal = MemInfoBytes(value, total);
        else if (key == "MemAvailable")
            haveAvailable = MemInfoBytes(value, available);
        else if (key == "MemFree")
            MemInfoBytes(value, free);
        else if (key == "Buffers")
            MemInfoBytes(value, buffers);
        else if (key == "Cached")
            MemInfoBytes(value, cached);
    });
    if (!haveTotal)
        return false;
    // Without a usable MemAvailable, the sum of free, buffers and cached memory stands in for it.
    // The addition stops at the 64-bit maximum instead of wrapping to a small number.
    if (!haveAvailable) {
        available = free;
        for (std::uint64_t v : {buffers, cached})
            available = v > UINT64_MAX - available ? UINT64_MAX : available + v;
    }
    out.totalBytes = total;
    // Capped at the total, so that total minus available cannot go below zero.
    out.availableBytes = available < total ? available : total;
    return true;
}

// Returns a view into cmdline, not a copy: "/bin/sh\0-c\0" gives "/bin/sh". Text without a NUL is
// returned whole.
std::string_view FirstCmdlineArgument(std::string_view cmdline)
{
    const std::size_t nul = cmdline.find('\0');
    return nul == std::string_view::npos ? cmdline : cmdline.substr(0, nul);
}

// "/usr/bin/ls" gives "ls"; a path that ends in a slash gives an empty name.
std::string_view LinuxFileName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsPidName(const char* name)
{
    // The loop below would accept an empty name, as it finds no character to refuse.
    if (*name == '\0')
        return false;
    for (; *name; ++name)
        if (*name < '0' || *name > '9')
            return false;
    // Digits only, so "1234" passes and "self" does not. The size of the number is not checked
    // here.
    return true;
}
