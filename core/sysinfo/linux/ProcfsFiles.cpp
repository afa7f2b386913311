// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Parsing fdinfo and the net socket tables, and the names of open flags.
#include "sysinfo/linux/ProcfsFiles.h"

#include <arpa/inet.h>
#include <fcntl.h>

#include <charconv>
#include <cstring>
#include <vector>

#include "util/Format.h"

namespace {

// The flag the kernel adds to every file a 64-bit process opens; the C library defines
// O_LARGEFILE as 0 there, so its value is the kernel's (asm/fcntl.h of the architecture).
#if defined(__aarch64__) || defined(__arm__)
constexpr std::uint32_t kKernelLargeFile = 0400000;
#elif defined(__powerpc__)
constexpr std::uint32_t kKernelLargeFile = 0200000;
#else
constexpr std::uint32_t kKernelLargeFile = 0100000;
#endif

std::string_view NextLine(std::string_view& text)
{
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    return line;
}

// The next run of non-blank characters of line, consumed.
std::string_view NextField(std::string_view& line)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t')
        ++j;
    std::string_view field = line.substr(i, j - i);
    line = line.substr(j);
    return field;
}

template <class T>
bool ParseAll(std::string_view text, int base, T& out)
{
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc() && end == text.data() + text.size();
}

// "pos:\t123" -> "123" when line starts with key.
bool ValueOf(std::string_view line, std::string_view key, std::string_view& value)
{
    if (!line.starts_with(key))
        return false;
    value = line.substr(key.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
        value.remove_suffix(1);
    return true;
}

// "0100007F:1F90" of /proc/net/tcp, or the 32 hex digits of tcp6, to "127.0.0.1:8080" or
// "[::1]:8080". The kernel prints each 32-bit word of the address as it lies in memory, read
// as a number of this machine, so the words are put back in memory as numbers of this machine.
bool FormatInetAddress(std::string_view field, bool v4, std::string& out)
{
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view addr = field.substr(0, colon);
    std::uint32_t port = 0;
    if (!ParseAll(field.substr(colon + 1), 16, port) || port > 0xFFFF)
        return false;
    const std::size_t words = v4 ? 1 : 4;
    if (addr.size() != words * 8)
        return false;
    unsigned char bytes[16] = {};
    for (std::size_t w = 0; w < words; ++w) {
        std::uint32_t word = 0;
        if (!ParseAll(addr.substr(w * 8, 8), 16, word))
            return false;
        std::memcpy(bytes + w * 4, &word, 4);
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (::inet_ntop(v4 ? AF_INET : AF_INET6, bytes, text, sizeof text) == nullptr)
        return false;
    out = v4 ? StrFormat("%s:%u", text, port) : StrFormat("[%s]:%u", text, port);
    return true;
}

struct FlagName {
    std::uint32_t bits;
    const char* name;
};

}  // namespace

bool ParseFdInfo(std::string_view text, FdInfo& out)
{
    bool havePos = false;
    bool haveFlags = false;
    while (!text.empty()) {
        const std::string_view line = NextLine(text);
        std::string_view value;
        if (ValueOf(line, "pos:", value))
            havePos = ParseAll(value, 10, out.position);
        else if (ValueOf(line, "flags:", value))
            haveFlags = ParseAll(value, 8, out.flags);
    }
    return havePos && haveFlags;
}

std::uint64_t SocketInodeOfLink(std::string_view link)
{
    constexpr std::string_view prefix = "socket:[";
    if (!link.starts_with(prefix) || !link.ends_with("]"))
        return 0;
    std::uint64_t inode = 0;
    if (!ParseAll(link.substr(prefix.size(), link.size() - prefix.size() - 1), 10, inode))
        return 0;
    return inode;
}

void ParseInetSocketTable(std::string_view text, SocketProtocol protocol, SocketTable& out)
{
    const bool v4 = protocol == SocketProtocol::Tcp || protocol == SocketProtocol::Udp;
    NextLine(text);  // the title line
    while (!text.empty()) {
        std::string_view line = NextLine(text);
        const std::string_view slot = NextField(line);
        if (slot.empty() || slot.back() != ':')
            continue;
        const std::string_view local = NextField(line);
        const std::string_view remote = NextField(line);
        const std::string_view state = NextField(line);
        // tx_queue:rx_queue, tr:tm->when, retrnsmt, uid, timeout, then the inode.
        for (int i = 0; i < 5; ++i)
            NextField(line);
        const std::string_view inodeText = NextField(line);
        SocketInfo info;
        std::uint64_t inode = 0;
        if (!ParseAll(inodeText, 10, inode) || inode == 0 || !ParseAll(state, 16, info.state) ||
            !FormatInetAddress(local, v4, info.local) ||
            !FormatInetAddress(remote, v4, info.remote))
            continue;
        info.protocol = protocol;
        out[inode] = std::move(info);
    }
}

void ParseUnixSocketTable(std::string_view text, SocketTable& out)
{
    // The socket accepts connections (__SO_ACCEPTCON of the kernel).
    constexpr std::uint32_t kAcceptConnections = 0x10000;
    NextLine(text);
    while (!text.empty()) {
        std::string_view line = NextLine(text);
        const std::string_view slot = NextField(line);
        if (slot.empty() || slot.back() != ':')
            continue;
        NextField(line);  // RefCount
        NextField(line);  // Protocol
        const std::string_view flagsText = NextField(line);
        NextField(line);  // Type
        const std::string_view stateText = NextField(line);
        const std::string_view inodeText = NextField(line);
        std::uint32_t flags = 0;
        std::uint64_t inode = 0;
        SocketInfo info;
        if (!ParseAll(flagsText, 16, flags) || !ParseAll(stateText, 16, info.state) ||
            !ParseAll(inodeText, 10, inode) || inode == 0)
            continue;
        if (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        info.protocol = SocketProtocol::Unix;
        info.local = std::string(line);
        info.listening = (flags & kAcceptConnections) != 0;
        out[inode] = std::move(info);
    }
}

std::string OpenFlagsText(std::uint32_t flags)
{
    static const FlagName kNames[] = {
        {O_CREAT, "O_CREAT"},
        {O_EXCL, "O_EXCL"},
        {O_NOCTTY, "O_NOCTTY"},
        {O_TRUNC, "O_TRUNC"},
        {O_APPEND, "O_APPEND"},
        {O_NONBLOCK, "O_NONBLOCK"},
        {O_SYNC, "O_SYNC"},
        {O_DSYNC, "O_DSYNC"},
        {O_ASYNC, "O_ASYNC"},
        {O_DIRECT, "O_DIRECT"},
        {kKernelLargeFile, "O_LARGEFILE"},
        {O_TMPFILE, "O_TMPFILE"},
        {O_DIRECTORY, "O_DIRECTORY"},
        {O_NOFOLLOW, "O_NOFOLLOW"},
        {O_NOATIME, "O_NOATIME"},
        {O_CLOEXEC, "O_CLOEXEC"},
        {O_PATH, "O_PATH"},
    };
    std::string text;
    switch (flags & O_ACCMODE) {
    case O_RDONLY: text = "O_RDONLY"; break;
    case O_WRONLY: text = "O_WRONLY"; break;
    case O_RDWR: text = "O_RDWR"; break;
    default: text = StrFormat("0%o", flags & O_ACCMODE); break;
    }
    // O_SYNC and O_TMPFILE hold the bits of O_DSYNC and O_DIRECTORY: a name is taken only when
    // all its bits are there, and its bits are then spent.
    std::uint32_t rest = flags & ~static_cast<std::uint32_t>(O_ACCMODE);
    for (const FlagName& f : kNames) {
        if (f.bits != 0 && (rest & f.bits) == f.bits) {
            text += '|';
            text += f.name;
            rest &= ~f.bits;
        }
    }
    if (rest != 0)
        text += StrFormat("|0%o", rest);
    return text;
}
