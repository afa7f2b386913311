// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A program the launch tests start: it writes its working directory and its arguments
// (argv[1] on) to the file named by $KES_ARGV_DUMP, each followed by a NUL byte, then exits.
// The file is written under another name and renamed, so a reader never sees half of it.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* target = std::getenv("KES_ARGV_DUMP");
    if (target == nullptr || target[0] == '\0')
        return 2;
    std::string text;
    char cwd[4096];
    text += ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
    text += '\0';
    for (int i = 1; i < argc; ++i) {
        text += argv[i];
        text += '\0';
    }
    const std::string partial = std::string(target) + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr)
        return 3;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written)
        return 4;
    return std::rename(partial.c_str(), target) == 0 ? 0 : 5;
}
