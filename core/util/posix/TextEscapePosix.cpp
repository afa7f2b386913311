// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// How escaped text writes a backslash on POSIX systems, where a file name may hold one.
#include "util/TextUtil.h"

BackslashEscape PlatformBackslashEscape()
{
    return BackslashEscape::Doubled;
}
