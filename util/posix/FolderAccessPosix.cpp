// Kestrum - process viewer and task manager.
#include "util/FolderAccess.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Checks whether a folder can take new files and finds the user's configuration folder, with an
// empty result when no home is known.
bool IsFolderWritable(const std::string& folder)
{
    if (folder.empty())
        return false;
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Creating an entry needs search permission on the folder as well as write.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string GetUserConfigFolder()
{
    // The XDG base directory rules: a relative XDG_CONFIG_HOME is invalid and ignored.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/')
        return configHome;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        // Without a usable HOME, the password database supplies the home folder.
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] == '\0')
        return {};
    std::string folder = home;
    // Trailing slashes go first, so "/home/u//" gives "/home/u/.config".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + "/.config";
}
