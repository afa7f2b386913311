// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The main window's title, the split of a version text and the support mail's address.
#include "shell/FrameText.h"

#include <cstdlib>

#include "util/Format.h"
#include "util/TextUtil.h"

// Builds three texts from strings the caller passes in and keeps no state between calls. MainTitle
// cuts its inputs at line breaks and blanks. BuildMailUrl takes its numbers from
// SplitVersionNumbers and puts them into a subject without blanks.
std::string MainTitle(const std::string& documentString, bool appsOnly,
                      const std::string& appsOnlyCommandString)
{
    const std::size_t nl = documentString.find('\n');
    std::string title =
        (nl == std::string::npos || nl == 0) ? documentString : documentString.substr(0, nl);
    if (appsOnly) {
        std::string s = appsOnlyCommandString;
        const std::size_t brk = s.find('\n');
        if (brk != std::string::npos && brk > 0)
            s = s.substr(brk + 1);
        // Drops the first word: "Show Applications Only" gives "Applications Only", and a text
        // without a blank is used whole.
        const std::size_t blank = s.find(' ');
        if (blank != std::string::npos)
            s = s.substr(blank + 1);
        title += " - " + s;
    }
    return title;
}

bool SplitVersionNumbers(const std::string& versionText, int& major, int& minor, int& build,
                         int& revision)
{
    const std::string v = NormalizeNumberText(versionText);
    // atoi stops at the first character that is no digit, so the parts need not be cut out first.
    auto number = [&](std::size_t from) { return std::atoi(v.c_str() + from); };
    const std::size_t d1 = v.find('.');
    if (d1 == std::string::npos)
        return false;
    // Stored before the next dot is looked for: "5.2" sets major to 5, then fails and leaves
    // minor, build and revision untouched.
    major = number(0);
    const std::size_t d2 = v.find('.', d1 + 1);
    if (d2 == std::string::npos)
        return false;
    minor = number(d1 + 1);
    const std::size_t d3 = v.find('.', d2 + 1);
    if (d3 == std::string::npos)
        return false;
    build = number(d2 + 1);
    revision = number(d3 + 1);
    return true;
}

std::string BuildMailUrl(const std::string& address, const std::string& fileVersion,
                         const std::string& osNameWithBitness)
{
    // The zeros matter because the result of the split is ignored: "5.2" yields
    // "Kestrum5.00build0".
    int major = 0, minor = 0, build = 0, revision = 0;
    SplitVersionNumbers(fileVersion, major, minor, build, revision);
    std::string subject =
        StrFormat("Kestrum%d.%d%dbuild%d", major, minor, build, revision) + " " + osNameWithBitness;
    for (char& c : subject)
        if (c == ' ')
            c = '_';
    return "mailto:" + address + "?subject=" + subject;
}
