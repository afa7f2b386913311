// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Building a Windows command line whose words the new program's runtime splits back unchanged.
#pragma once

#include <string>
#include <vector>

// One argument quoted so that the C runtime's (and CommandLineToArgvW's) splitting gives it back
// as it stands: quotes around it when it is empty or holds a blank or a quote, each quote
// escaped, backslashes doubled where they precede a quote.
std::wstring QuoteWindowsArgument(const std::wstring& argument);
// The whole command line: the program, then each argument, separated by one space.
std::wstring BuildWindowsCommandLine(const std::wstring& program,
                                     const std::vector<std::wstring>& arguments);
