// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Text helpers on UTF-8: invariant case mapping, wildcards, comparisons, escapes.
#pragma once

#include <string>
#include <string_view>

// Text helpers on UTF-8. Invalid byte sequences are kept byte for byte and never match a
// valid character.

// Upper-cases every character with the invariant (locale-independent) simple Unicode mapping,
// one character to one character, as the Windows invariant mapping does.
std::string ToUpperInvariant(const std::string& text);
// The same with the simple lower-case mapping: two texts are equal under CompareText with
// ignoreCase, blanks at the ends aside, exactly when their lower-cased copies are equal.
std::string ToLowerInvariant(const std::string& text);

// Whole-text match: "*" any run (also empty), "?" exactly one character, anything else itself.
// With ignoreCase both sides are upper-cased with ToUpperInvariant first.
bool WildcardMatch(const std::string& text, const std::string& pattern, bool ignoreCase);

// -1, 0 or 1 by UTF-16 code units (the order of Windows and of Qt's QString).
// Bytes of invalid sequences sort after every character, so only equal texts compare equal.
int CompareOrdinal(const std::string& a, const std::string& b);

// Without ignoreCase: CompareOrdinal. With it: empty sorts first; otherwise lower-cased copies
// with spaces trimmed from both ends, compared ordinally.
int CompareText(const std::string& a, const std::string& b, bool ignoreCase);

// Space and tab: the blanks around the fields of the line formats the program reads (ini files,
// procfs). The line blanks add carriage return, for files that may come with CRLF line ends
// (os-release, the package database).
inline constexpr std::string_view kBlanks = " \t";
inline constexpr std::string_view kLineBlanks = " \t\r";

// Whether c is one of the blanks.
bool IsBlank(char c, std::string_view blanks = kBlanks);
// The text without the blanks at both ends, or at its start; a view into text.
std::string_view Trim(std::string_view text, std::string_view blanks = kBlanks);
std::string_view TrimLeft(std::string_view text, std::string_view blanks = kBlanks);

// Every "," becomes "." and every " " is removed ("1 234,5" -> "1234.5").
std::string NormalizeNumberText(const std::string& text);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t c);

// Simple Unicode case mapping of one code point (platform part; identity where unknown).
char32_t UpperCaseCodePoint(char32_t c);
char32_t LowerCaseCodePoint(char32_t c);

// How EscapeControlText writes a backslash. Doubled: as \\, so every escape can be told from
// the text and the input's bytes read back from the output; POSIX file names may hold any byte
// but "/" and NUL, a backslash and controls included. Kept: as itself; a Windows path holds one
// as its separator in every name ("C:\Windows\notepad.exe"), so doubling it would show every
// path wrong, while a Windows file name can hold neither a backslash nor a control character
// (0x01-0x1F are refused by the file system). There an escape (\t, \n, \r, \xNN) stands for a
// control character or an invalid byte only where the text is not a path: in a path a
// separator followed by a name starting with "t" or "x41" reads the same, so the output is meant
// for reading, not for getting the bytes back.
enum class BackslashEscape { Doubled, Kept };
// The platform's way: Kept on Windows, Doubled everywhere else (platform part).
BackslashEscape PlatformBackslashEscape();

// The text of a cell in an output that holds one record per line with tab-separated cells (the
// command-line tool's lists, saved and copied lists): everything a terminal or a reader of the
// lines would act on instead of showing is written as a visible escape, so a record stays one
// line with its columns and the result is valid UTF-8. Tab, line feed and carriage return
// become \t, \n and \r; each byte of the other C0 controls, of DEL, of the C1 controls
// (U+0080-U+009F, which terminals may obey too) and of an invalid sequence becomes \xNN (two
// lower-case hex digits); a backslash becomes \\ or stays as it is (BackslashEscape, by
// default the platform's). Every other character stays as it is. With Doubled each \xNN
// stands for one byte of the input, so the input's bytes can be told from the output.
std::string EscapeControlText(const std::string& text);
std::string EscapeControlText(const std::string& text, BackslashEscape backslash);
// EscapeControlText of text appended to out.
void AppendEscapedControlText(std::string& out, const std::string& text);
void AppendEscapedControlText(std::string& out, const std::string& text, BackslashEscape backslash);

// UTF-16 of UTF-8 text that keeps invalid bytes: each byte of an invalid sequence becomes the
// lone low surrogate U+DC00 + byte (U+DC80-U+DCFF), which no valid text holds.
std::u16string Utf16FromBytes(const std::string& text);
// The reverse of Utf16FromBytes: those lone surrogates become their bytes again; any other lone
// surrogate becomes U+FFFD.
std::string BytesFromUtf16(const std::u16string& text);
