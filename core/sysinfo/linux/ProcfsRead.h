// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Reading a whole procfs file, by path or relative to a dir fd, into a reused buffer.
#pragma once

#include <string>
#include <string_view>

// Reads a whole file into buf, reusing its storage. procfs files report no size, so they are
// read until the end: a read that returns nothing, or, for the files the kernel makes whole
// before the first read returns (see IsWholeOnFirstRead), a read that leaves room in the
// buffer. False when the file cannot be opened or a read fails.
bool ReadFileAt(int dirFd, const char* name, std::string& buf);
bool ReadWholeFile(const std::string& path, std::string& buf);
// The same for a file already open. fromStart: read from its start whatever was read of it
// before (a procfs file makes its text afresh for a read at offset 0); otherwise on from its
// position (a file just opened, or a pipe). shortReadEnds as IsWholeOnFirstRead says of the
// file's name. False (errno set) when a read fails: for a process's file kept open, ESRCH once
// that process has ended.
bool ReadOpenFile(int fd, bool shortReadEnds, std::string& buf, bool fromStart);

// Whether a procfs file of this name (the last part of a path) is made whole before its first
// read returns, so that a read returning less than was asked for is its end: a process's stat,
// statm, status, comm and cmdline, the system's stat and meminfo. Files made record by record
// (maps, the net tables, fdinfo) come a page at a time, so a short read says nothing there. On
// a regular file (a fixture tree) a short read is the end anyway.
bool IsWholeOnFirstRead(std::string_view name);
