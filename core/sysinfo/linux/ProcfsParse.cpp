// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Parsers of /proc/PID/stat, status and cmdline text, and of pid names in the procfs root.
#include "sysinfo/linux/ProcfsParse.h"

#include <charconv>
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
    if (i == rest.size() || rest[i] == '\n')
        return false;
    std::size_t j = i;
    while (j < rest.size() && rest[j] != ' ' && rest[j] != '\n')
        ++j;
    field = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return true;
}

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
    const std::size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return false;

    ProcStat st;
    std::string_view pidText = text.substr(0, open);
    while (!pidText.empty() && pidText.back() == ' ')
        pidText.remove_suffix(1);
    if (!ToNumber(pidText, st.pid))
        return false;
    st.comm.assign(text.substr(open + 1, close - open - 1));

    std::string_view rest = text.substr(close + 1);
    std::string_view f;
    // Field 3 onwards.
    for (int n = 3;; ++n) {
        if (!NextField(rest, f)) {
            if (n <= 22)
                return false;
            break;
        }
        bool ok = true;
        switch (n) {
        case 3:
            ok = f.size() == 1;
            st.state = f.empty() ? '?' : f.front();
            break;
        case 4: ok = ToNumber(f, st.ppid); break;
        case 9: ok = ToNumber(f, st.flags); break;
        case 14: ok = ToNumber(f, st.utime); break;
        case 15: ok = ToNumber(f, st.stime); break;
        case 18: ok = ToNumber(f, st.priority); break;
        case 19: ok = ToNumber(f, st.nice); break;
        case 20: ok = ToNumber(f, st.numThreads); break;
        case 22: ok = ToNumber(f, st.startTime); break;
        case 40: ok = ToNumber(f, st.rtPriority); break;
        case 41: ok = ToNumber(f, st.policy); break;
        default: break;
        }
        if (!ok)
            return false;
        if (n == 41)
            break;
    }
    out = std::move(st);
    return true;
}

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
            ToNumber(FirstWord(value), st.realUid);
            any = true;
        }
    }
    if (any)
        out = std::move(st);
    return any;
}

std::string_view FirstCmdlineArgument(std::string_view cmdline)
{
    const std::size_t nul = cmdline.find('\0');
    return nul == std::string_view::npos ? cmdline : cmdline.substr(0, nul);
}

std::string_view LinuxFileName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsPidName(const char* name)
{
    if (*name == '\0')
        return false;
    for (; *name; ++name)
        if (*name < '0' || *name > '9')
            return false;
    return true;
}
