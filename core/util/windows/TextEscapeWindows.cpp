// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// How escaped text writes a backslash on Windows, where it is the path separator.
#include "util/TextUtil.h"

BackslashEscape PlatformBackslashEscape()
{
    return BackslashEscape::Kept;
}
