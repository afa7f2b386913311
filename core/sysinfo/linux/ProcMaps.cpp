// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Parsing one /proc/PID/maps line, and decoding its path and " (deleted)" suffix.
#include "sysinfo/linux/ProcMaps.h"

namespace {

// Turns one line of a maps text into numbers, permission flags and a view of its path, and
// separately turns such a raw path into a file name. The scanning helpers take the text and a
// position and move the position past what they accept, so ParseMapsLine can chain them and stop
// at the first mismatch. Fields read before a mismatch stay written in the output, which therefore
// counts only when the result is true.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A number of at most 16 hex digits (or 20 decimal ones) at pos; advances pos past it.
bool Number(std::string_view s, std::size_t& pos, unsigned base, std::uint64_t& out)
{
    const std::size_t maxDigits = base == 16 ? 16 : 20;
    std::uint64_t v = 0;
    std::size_t n = 0;
    while (pos < s.size()) {
        const int d =
            base == 16 ? HexDigit(s[pos]) : (s[pos] >= '0' && s[pos] <= '9' ? s[pos] - '0' : -1);
        if (d < 0)
            break;
        if (++n > maxDigits)
            return false;
        // Tested before multiplying, so v never wraps: v may be 1844674407370955161 when d is 5,
        // but not when d is 6. Sixteen hex digits fit in 64 bits, so base 16 needs only the digit
        // limit.
        if (base == 10 && v > (UINT64_MAX - static_cast<unsigned>(d)) / 10)
            return false;
        v = v * base + static_cast<unsigned>(d);
        ++pos;
    }
    out = v;
    return n > 0;
}

bool Take(std::string_view s, std::size_t& pos, char c)
{
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

bool Blanks(std::string_view s, std::size_t& pos)
{
    const std::size_t from = pos;
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    return pos > from;
}

}  // namespace

bool ParseMapsLine(std::string_view s, MapsLine& out)
{
    std::size_t p = 0;
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    if (!Number(s, p, 16, out.start) || !Take(s, p, '-') || !Number(s, p, 16, out.end) ||
        out.end < out.start || !Blanks(s, p))
        return false;
    if (s.size() - p < 4)
        return false;
    const std::string_view perms = s.substr(p, 4);
    if ((perms[0] != 'r' && perms[0] != '-') || (perms[1] != 'w' && perms[1] != '-') ||
        (perms[2] != 'x' && perms[2] != '-') || (perms[3] != 'p' && perms[3] != 's'))
        return false;
    out.read = perms[0] == 'r';
    out.write = perms[1] == 'w';
    out.execute = perms[2] == 'x';
    out.shared = perms[3] == 's';
    p += 4;
    // Number accepts up to 16 hex digits, so both device numbers are checked against 32 bits
    // before the casts below narrow them.
    if (!Blanks(s, p) || !Number(s, p, 16, out.offset) || !Blanks(s, p) ||
        !Number(s, p, 16, major) || !Take(s, p, ':') || !Number(s, p, 16, minor) ||
        major > UINT32_MAX || minor > UINT32_MAX || !Blanks(s, p) || !Number(s, p, 10, out.inode))
        return false;
    out.devMajor = static_cast<std::uint32_t>(major);
    out.devMinor = static_cast<std::uint32_t>(minor);
    out.path = {};
    // A line may end right after the inode and then has an empty path. Otherwise a blank must
    // follow, so an inode such as "12a" is refused.
    if (p == s.size())
        return true;
    if (!Blanks(s, p))
        return false;
    // A view into s, still escaped: it is valid only as long as the caller's text.
    out.path = s.substr(p);
    return true;
}

bool CutDeletedSuffix(std::string& path)
{
    if (path.size() < kDeletedSuffix.size() ||
        std::string_view(path).substr(path.size() - kDeletedSuffix.size()) != kDeletedSuffix)
        return false;
    path.resize(path.size() - kDeletedSuffix.size());
    return true;
}

MapsPath DecodeMapsPath(std::string_view raw)
{
    constexpr std::string_view kNewline = "\\012";
    MapsPath out;
    out.path.reserve(raw.size());
    for (std::size_t pos = 0; pos < raw.size();) {
        const std::size_t esc = raw.find(kNewline, pos);
        if (esc == std::string_view::npos) {
            out.path.append(raw.substr(pos));
            break;
        }
        // For "a\012b" the escape is found at 1: "a" and a newline are appended, and the scan goes
        // on at 5 with "b".
        out.path.append(raw.substr(pos, esc - pos));
        out.path += '\n';
        pos = esc + kNewline.size();
    }
    out.deleted = CutDeletedSuffix(out.path);
    return out;
}
