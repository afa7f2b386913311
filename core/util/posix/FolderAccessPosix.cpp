// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Folder writability through access(2), and the XDG configuration folder.
#include "util/FolderAccess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsFolderWritable(const std::string& folder)
{
    if (folder.empty())
        return false;
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string GetUserConfigFolder()
{
    // As Qt takes it for the settings file (QStandardPaths, Qt 6): any non-empty value, a
    // relative one counted from the current folder, so the two files share one folder.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/')
        return configHome;
    if (configHome != nullptr && configHome[0] != '\0') {
        std::string current(256, '\0');
        while (::getcwd(current.data(), current.size()) == nullptr) {
            if (errno != ERANGE)
                return configHome;
            current.resize(current.size() * 2);
        }
        current.resize(std::strlen(current.c_str()));
        return (current == "/" ? current : current + "/") + configHome;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] == '\0')
        return {};
    std::string folder = home;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + "/.config";
}
