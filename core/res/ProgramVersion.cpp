// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The program's version texts from the project version the build passes in (res/CMakeLists.txt).
#include "res/ProgramVersion.h"

#include "util/Format.h"

#ifndef KES_VERSION_MAJOR
#error "the build defines KES_VERSION_MAJOR, _MINOR, _BUILD and _REVISION"
#endif

ProgramVersionNumbers GetProgramVersionNumbers()
{
    return {KES_VERSION_MAJOR, KES_VERSION_MINOR, KES_VERSION_BUILD, KES_VERSION_REVISION};
}

std::string ProgramVersionText()
{
    const ProgramVersionNumbers v = GetProgramVersionNumbers();
    return StrFormat("%d.%d%d", v.major, v.minor, v.build);
}

std::string ProgramVersionLine()
{
    return StrFormat("Kestrum %s (build %d)", ProgramVersionText().c_str(),
                     GetProgramVersionNumbers().revision);
}
