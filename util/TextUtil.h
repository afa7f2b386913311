// Kestrum - process viewer and task manager.
#pragma once

#include <string>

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

// Every "," becomes "." and every " " is removed ("1 234,5" -> "1234.5").
std::string NormalizeNumberText(const std::string& text);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t c);

// Simple Unicode case mapping of one code point (platform part; identity where unknown).
char32_t UpperCaseCodePoint(char32_t c);
char32_t LowerCaseCodePoint(char32_t c);
