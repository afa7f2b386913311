// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The cells and headers of the modules, threads and files lists, and the bars' captions.
#include "bars/DetailColumns.h"

#include <cerrno>
#include <cinttypes>

#include "res/StringTable.h"
#include "util/Format.h"
#include "util/NumberFormat.h"

// Turns the current module, the current thread or an open file entry into display strings for list
// rows, along with the matching headers and the captions above the lists. Headers and cells are
// separate vectors tied together only by position, so a column added, removed or moved in one
// function needs the same change in its partner. Module and thread rows are read from whichever
// item the enumerator passed in currently stands on, while file rows come from a self-contained
// entry. Labels come from the string table, but socket protocols and states are fixed English
// words.
std::vector<std::string> ModuleColumnHeaders(bool withEntry)
{
    std::vector<std::string> h = {
        LoadString(ids::IDS_COL_MODULE),     LoadString(ids::IDS_COL_PATH),
        LoadString(ids::IDS_COL_EXTENSION),  LoadString(ids::IDS_COL_MODULE_SIZE),
        LoadString(ids::IDS_COL_FILE_SIZE),  LoadString(ids::IDS_COL_GLOBAL_REFS),
        LoadString(ids::IDS_COL_LOCAL_REFS), LoadString(ids::IDS_COL_BASE_ADDRESS)};
    if (withEntry)
        h.push_back(LoadString(ids::IDS_COL_ENTRY_POINT));
    return h;
}

std::vector<std::string> ThreadColumnHeaders()
{
    return {LoadString(ids::IDS_COL_THREAD_BASE_PRIORITY), LoadString(ids::IDS_COL_DELTA_PRIORITY),
            LoadString(ids::IDS_COL_SUSPENDED), LoadString(ids::IDS_COL_THREAD_WINDOWS)};
}

// Returns the extension with its dot, or an empty string if the file name has none. Only the last
// dot counts, so "libc.so.6" gives ".6", and a name such as ".profile" is returned whole.
std::string PathExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // A dot before the file name belongs to a directory. In "/opt/v1.2/tool" the last dot is at 7
    // and the name starts at 10, so the result is empty.
    if (dot == std::string::npos || dot < nameStart)
        return {};
    return path.substr(dot);
}

// Takes no module argument: the enumerator must already stand on the wanted module. withEntry must
// have the same value as in the ModuleColumnHeaders call, or the row and header lengths differ.
std::vector<std::string> ModuleRowCells(CModuleEnum& modules, bool withEntry,
                                        const std::string& fileSizeText)
{
    const std::string path = modules.GetPath();
    std::vector<std::string> cells = {
        modules.GetName(),
        path,
        PathExtension(path),
        FormatNumber(static_cast<std::int64_t>(modules.GetSize())),
        fileSizeText,
        StrFormat("%d", static_cast<int>(modules.GetGlobalRefCount())),
        StrFormat("%d", static_cast<int>(modules.GetLocalRefCount())),
        StrFormat("%" PRIX64, modules.GetBaseAddress())};
    if (withEntry)
        cells.push_back(StrFormat("%" PRIX64, modules.GetEntryPoint()));
    return cells;
}

// The order of the tests decides the text: a thread that is both suspended and stopped by another
// shows as suspended, since the stop is looked at last.
std::string ThreadSuspendedText(CThreadEnum& threads, const ThreadKey& thread, ProcessId self)
{
    // Threads of the process self and threads that can't be opened get the "not defined" text
    // before any suspend state is queried.
    if (thread.pid == self || !threads.CanOpenThread(thread))
        return LoadString(ids::IDS_STATE_NOT_DEFINED);
    if (threads.IsThreadSuspended(thread))
        return LoadString(ids::IDS_YES);
    return LoadString(threads.IsThreadStoppedByOther(thread) ? ids::IDS_THREAD_STOPPED
                                                             : ids::IDS_NO);
}

std::vector<std::string> ThreadRowCells(CThreadEnum& threads, ProcessId self)
{
    const ThreadKey thread = threads.GetThreadKey();
    return {threads.GetBasePriorityText(), StrFormat("%d", threads.GetDeltaPriority()),
            ThreadSuspendedText(threads, thread, self),
            StrFormat("%d", threads.CountThreadWindows(thread.tid))};
}

std::string ThreadsCaption(int rows)
{
    return LoadString(ids::IDS_THREADS_TITLE) + StrFormat(" [%d]", rows);
}

// Adds the sizes first and divides once, so remainders aren't lost per module: three sizes of 1536
// sum to 4608 and show as 4, where dividing each first would give 3. An empty list gives 0 and a
// count of 0.
std::string ModuleSizeSummary(const std::vector<std::uint64_t>& sizes)
{
    std::uint64_t sum = 0;
    for (std::uint64_t s : sizes)
        sum += s;
    // The string table entry serves as the format, so it must take a string first and an int
    // second.
    return StrFormat(LoadString(ids::IDS_MODULES_SIZE_SUMMARY).c_str(),
                     FormatNumber(static_cast<std::int64_t>(sum / 1024)).c_str(),
                     static_cast<int>(sizes.size()));
}

std::vector<std::string> FileColumnHeaders()
{
    return {LoadString(ids::IDS_COL_FD),
            LoadString(ids::IDS_COL_FILE_TYPE),
            LoadString(ids::IDS_COL_TARGET),
            LoadString(ids::IDS_COL_POSITION),
            LoadString(ids::IDS_COL_FLAGS),
            LoadString(ids::IDS_COL_PROTOCOL),
            LoadString(ids::IDS_COL_LOCAL_ADDRESS),
            LoadString(ids::IDS_COL_REMOTE_ADDRESS),
            LoadString(ids::IDS_COL_SOCKET_STATE)};
}

// Other, and a value outside the enum, leave the switch and get the "other" text.
std::string OpenFileTypeText(OpenFileType type)
{
    switch (type) {
    case OpenFileType::File: return LoadString(ids::IDS_FILE_TYPE_FILE);
    case OpenFileType::Directory: return LoadString(ids::IDS_FILE_TYPE_DIRECTORY);
    case OpenFileType::Socket: return LoadString(ids::IDS_FILE_TYPE_SOCKET);
    case OpenFileType::Pipe: return LoadString(ids::IDS_FILE_TYPE_PIPE);
    case OpenFileType::AnonInode: return LoadString(ids::IDS_FILE_TYPE_ANON_INODE);
    case OpenFileType::Device: return LoadString(ids::IDS_FILE_TYPE_DEVICE);
    case OpenFileType::Other: break;
    }
    return LoadString(ids::IDS_FILE_TYPE_OTHER);
}

std::string SocketProtocolText(SocketProtocol protocol)
{
    switch (protocol) {
    case SocketProtocol::Tcp: return "TCP";
    case SocketProtocol::Tcp6: return "TCP6";
    case SocketProtocol::Udp: return "UDP";
    case SocketProtocol::Udp6: return "UDP6";
    case SocketProtocol::Unix: return "UNIX";
    case SocketProtocol::Unknown: break;
    }
    return {};
}

// The meaning of the state number depends on the protocol: 1 is "ESTABLISHED" for TCP but
// "UNCONNECTED" for a unix socket. An unknown protocol gives an empty cell.
std::string SocketStateText(const SocketInfo& socket)
{
    // The states of the kernel's TCP state machine, by their number in the "st" field.
    static const char* const kTcpStates[] = {
        "",      "ESTABLISHED", "SYN_SENT", "SYN_RECV", "FIN_WAIT1", "FIN_WAIT2",   "TIME_WAIT",
        "CLOSE", "CLOSE_WAIT",  "LAST_ACK", "LISTEN",   "CLOSING",   "NEW_SYN_RECV"};
    // A unix socket's state (SS_UNCONNECTED 1 .. SS_DISCONNECTING 4).
    static const char* const kUnixStates[] = {"", "UNCONNECTED", "CONNECTING", "CONNECTED",
                                              "DISCONNECTING"};
    switch (socket.protocol) {
    case SocketProtocol::Tcp:
    case SocketProtocol::Tcp6:
        // The bounds test keeps a number beyond the table from reading past its end. State 10
        // gives "LISTEN", while 13 is shown as the plain number.
        return socket.state < std::size(kTcpStates) ? kTcpStates[socket.state]
                                                    : StrFormat("%u", socket.state);
    case SocketProtocol::Udp:
    case SocketProtocol::Udp6:
        // A datagram socket is "established" once connect() gave it a peer.
        return socket.state == 1 ? "CONNECTED" : "UNCONNECTED";
    case SocketProtocol::Unix:
        // Tested before the state number because the unix table has no entry for listening.
        if (socket.listening)
            return "LISTEN";
        return socket.state < std::size(kUnixStates) ? kUnixStates[socket.state]
                                                     : StrFormat("%u", socket.state);
    case SocketProtocol::Unknown: break;
    }
    return {};
}

// Yields nine cells for each entry, in the order of FileColumnHeaders.
std::vector<std::string> FileRowCells(const OpenFileEntry& entry)
{
    std::vector<std::string> cells = {StrFormat("%d", entry.fd), OpenFileTypeText(entry.type),
                                      entry.target};
    if (entry.hasInfo) {
        cells.push_back(StrFormat("%" PRIu64, entry.position));
        cells.push_back(entry.flagsText);
    } else {
        // Two blanks stand in for position and flags. Without them the protocol and the cells
        // after it would slide two columns to the left.
        cells.insert(cells.end(), 2, std::string());
    }
    cells.push_back(SocketProtocolText(entry.socket.protocol));
    cells.push_back(entry.socket.local);
    cells.push_back(entry.socket.remote);
    cells.push_back(SocketStateText(entry.socket));
    return cells;
}

std::string FilesErrorText(int error)
{
    std::string reason = GetSystemErrorText(error);
    // The fallback also ensures there is a first character for the case change below.
    if (reason.empty())
        reason = StrFormat("error %d", error);
    // The reason is inserted into a longer message, so an ASCII capital at its start is lowered:
    // "Permission denied" becomes "permission denied". Other first characters stay as they are.
    if (reason[0] >= 'A' && reason[0] <= 'Z')
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    return StrFormat(LoadString(ids::IDS_FILES_CANNOT_READ).c_str(), reason.c_str());
}

std::string FilesCaption(int rows, int error)
{
    std::string caption = LoadString(ids::IDS_FILES_TITLE) + StrFormat(" [%d]", rows);
    // ESRCH means that the process no longer exists; the caption then shows just the title and row
    // count, as it does for 0. Other errors add their reason after the count.
    if (error != 0 && error != ESRCH)
        caption += " - " + FilesErrorText(error);
    return caption;
}
