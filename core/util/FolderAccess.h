// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Whether a folder is writable, and the user's configuration folder.
#pragma once

#include <string>

// True when the calling user may create files in the folder (it exists and is writable).
bool IsFolderWritable(const std::string& folder);

// The user's configuration folder, the one Qt gives the settings file: $XDG_CONFIG_HOME when
// it is set and not empty (a relative value counted from the current folder), else
// $HOME/.config; empty when neither is known. Without a trailing separator.
std::string GetUserConfigFolder();
