// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// UTF-8 <-> UTF-16 at the Win32 calls, Win32 error codes as errno values and as the system's text.
#pragma once

#include <windows.h>

#include <string>

// The core's texts are UTF-8; Win32 takes UTF-16. Invalid bytes survive the round trip as lone
// surrogates (Utf16FromBytes), so a name the system gave us reaches it again unchanged.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const wchar_t* text, std::size_t length);
std::string Utf8FromWide(const std::wstring& text);
// A NUL-terminated buffer filled by the system (a fixed-size record field).
std::string Utf8FromWideZ(const wchar_t* text, std::size_t capacity);

// Whether a path holds a NUL: such a path cannot name a file, and passed on it would name a
// shorter one.
bool HasEmbeddedNul(const std::string& text);

// The errno value the core reports for a Win32 error code (ERROR_ACCESS_DENIED -> EACCES,
// ERROR_INVALID_PARAMETER of a gone process id -> ESRCH, ...).
int ErrnoFromWin32(DWORD error);
// Sets errno from GetLastError(); returns false for the caller's convenience.
bool FailWithLastError();

// The system's message text for a Win32 error code (FormatMessageW, inserts ignored, default
// language), without the line break and the final period the system ends it with; empty when
// the system has none.
std::string GetWin32ErrorText(DWORD error);
