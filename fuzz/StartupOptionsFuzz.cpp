// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the reading of kestrum's start-up options from an arbitrary command line.
#include "shell/StartupOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The input is the arguments after the program name, separated by NULs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> words{"kestrum"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    const StartupAction action = ParseStartupOptions(static_cast<int>(argv.size()), argv.data());

    // Whatever it says follows from the words: the first option before "--" decides.
    StartupAction expected = StartupAction::RunWindow;
    for (std::size_t i = 1; i < words.size() && words[i] != "--"; ++i) {
        if (words[i] == "--help" || words[i] == "-h") {
            expected = StartupAction::PrintHelp;
            break;
        }
        if (words[i] == "--version" || words[i] == "-v") {
            expected = StartupAction::PrintVersion;
            break;
        }
    }
    if (action != expected)
        std::abort();
    return 0;
}
