// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The columns of the modules, threads and files lists: headers, row cells, captions, size summary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sysinfo/FileEnum.h"
#include "sysinfo/ModuleEnum.h"
#include "sysinfo/ThreadEnum.h"

// The columns of the modules and threads lists and the texts of their cells, shared by the
// detail bars and the command-line tool.

enum class ModuleColumn : int {
    ColModuleName = 0,
    ColModulePath,
    ColModuleExtension,
    ColModuleSize,
    ColModuleFileSize,
    ColModuleGlobalRefs,
    ColModuleLocalRefs,
    ColModuleBase,
    ColModuleEntry,
};

enum class ThreadColumn : int {
    ColThreadBase = 0,
    ColThreadDelta,
    ColThreadSuspended,
    ColThreadWindows,
    ThreadColumnCount
};

// The model column index of a column id.
constexpr int ColumnIndex(ModuleColumn column)
{
    return static_cast<int>(column);
}
constexpr int ColumnIndex(ThreadColumn column)
{
    return static_cast<int>(column);
}

enum class FileColumn : int {
    ColFileFd = 0,
    ColFileType,
    ColFileTarget,
    ColFilePosition,
    ColFileFlags,
    ColFileProtocol,
    ColFileLocal,
    ColFileRemote,
    ColFileSocketState,
    FileColumnCount
};
constexpr int ColumnIndex(FileColumn column)
{
    return static_cast<int>(column);
}

// Headers in column order; the "Entry Point" column only withEntry.
std::vector<std::string> ModuleColumnHeaders(bool withEntry);
std::vector<std::string> ThreadColumnHeaders();

// The extension of a path's file name with its dot ("libc.so.6" -> ".6"); empty without one.
std::string PathExtension(const std::string& path);

// The cells of the module under the enumerator's cursor; the File Size cell is fileSizeText.
std::vector<std::string> ModuleRowCells(CModuleEnum& modules, bool withEntry,
                                        const std::string& fileSizeText);
// "Yes" (suspended by us), "Stopped" (by a signal from elsewhere), "No" or "Not Defined":
// threads of our own process and threads that cannot be opened read "Not Defined".
std::string ThreadSuspendedText(CThreadEnum& threads, const ThreadKey& thread, ProcessId self);
// The cells of the thread under the enumerator's cursor.
std::vector<std::string> ThreadRowCells(CThreadEnum& threads, ProcessId self);
// "Threads [12]".
std::string ThreadsCaption(int rows);
// "Size: 1 234 kb\nModules: 5" of the sum of module sizes, in 64 bits.
std::string ModuleSizeSummary(const std::vector<std::uint64_t>& sizes);

// The files list: "FD", "Type", "Target", "Position", "Flags", "Protocol", "Local Address",
// "Remote Address", "Socket State".
std::vector<std::string> FileColumnHeaders();
// "File", "Directory", "Socket", "Pipe", "Anon Inode", "Device", "Other".
std::string OpenFileTypeText(OpenFileType type);
// "TCP", "TCP6", "UDP", "UDP6", "UNIX"; empty for a socket in none of the tables.
std::string SocketProtocolText(SocketProtocol protocol);
// "LISTEN", "ESTABLISHED", ... of a TCP socket (the kernel's names); "CONNECTED" or
// "UNCONNECTED" of a UDP socket; "LISTEN", "CONNECTED", "UNCONNECTED", ... of a unix socket.
std::string SocketStateText(const SocketInfo& socket);
// The cells of one descriptor, as they are (the link text may hold any bytes: an output escapes
// them). Position and Flags are empty when fdinfo could not be read; the socket columns are
// empty for other descriptors.
std::vector<std::string> FileRowCells(const OpenFileEntry& entry);
// "Files [12]"; for a list that could not be read (error not 0 and not ESRCH, a process that is
// gone or another one): "Files [0] - cannot read the open files: permission denied".
std::string FilesCaption(int rows, int error);
// "cannot read the open files: permission denied" of an error of CFileEnum::LastError.
std::string FilesErrorText(int error);
