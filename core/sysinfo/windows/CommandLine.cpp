// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Quoting arguments for a Windows command line by the runtime's splitting rules.
#include "sysinfo/windows/CommandLine.h"

std::wstring QuoteWindowsArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // Backslashes before a quote are escapes: double them, then escape the quote.
            out.append(backslashes * 2 + 1, L'\\');
            out += L'"';
        } else {
            out.append(backslashes, L'\\');
            out += c;
        }
        backslashes = 0;
    }
    // Backslashes before the closing quote would escape it.
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

std::wstring BuildWindowsCommandLine(const std::wstring& program,
                                     const std::vector<std::wstring>& arguments)
{
    // The runtime reads the program's own name up to the next quote, without escapes; a name
    // cannot hold a quote.
    std::wstring line = L"\"" + program + L"\"";
    for (const std::wstring& argument : arguments) {
        line += L' ';
        line += QuoteWindowsArgument(argument);
    }
    return line;
}
