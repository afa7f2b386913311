// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Systems without XDG runtime folders: nothing to provide.
#include "util/RuntimeFolder.h"

std::string EnsureRuntimeFolder()
{
    return {};
}
