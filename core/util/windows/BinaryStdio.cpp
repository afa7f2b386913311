// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Standard output and error in binary mode for a console tool, so its lines end in "\n" alone.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

namespace {

// Linked into a console program (not into the library), it runs before main: the lists keep the
// exact bytes they have on Linux instead of getting "\r\n" from the runtime's text mode.
const bool g_binaryStdio = [] {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    return true;
}();

}  // namespace
