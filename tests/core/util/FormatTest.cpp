// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The printf conversions of a format, and which texts may stand in for a format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/Format.h"

namespace {

// A conversion is taken from its percent sign through the flags, width, precision and length to
// the next character, whatever that character is. A doubled percent sign prints itself and yields
// nothing.
TEST(FormatConversionsTest, FindsEachConversionAsWritten)
{
    struct Case {
        const char* format;
        std::vector<std::string> expected;
    };
    // A blank counts as a flag, so "% CPU" gives "% C". In "%1$s" the dollar sign ends the
    // conversion, which leaves "%1$".
    const Case cases[] = {
        {"Filter (Ctrl+L)", {}},
        {"%d of %d processes", {"%d", "%d"}},
        {"CPU %s%%  Memory %s of %s", {"%s", "%s", "%s"}},
        {"%-8.3lu|%#x|%*d", {"%-8.3lu", "%#x", "%*d"}},
        {"100%%", {}},
        {"CPU %", {"%"}},
        {"% CPU", {"% C"}},
        {"%1$s", {"%1$"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatConversions(c.format), c.expected) << c.format;
}

TEST(FormatConversionsTest, StandInNeedsTheSameConversionsAndNoWrite)
{
    struct Case {
        const char* format;
        const char* replacement;
        bool safe;
    };
    // Order matters as well as number: "%s (%u)" against "(%u) %s" would read each argument as the
    // wrong type. "%n" is refused even when both texts hold it, since printf writes through its
    // argument.
    const Case cases[] = {
        {"%d of %d processes", "%d von %d Prozessen", true},
        {"Filter (Ctrl+L)", "Filtern (Strg+L)", true},
        {"CPU %s%%", "Prozessor %s %%", true},
        {"CPU %", "Prozessor %", true},
        {"%d processes", "%s Prozesse", false},
        {"%d of %d processes", "%d Prozesse", false},
        {"%s (%u)", "(%u) %s", false},
        {"Filter (Ctrl+L)", "Filtern %s", false},
        {"%s bytes", "%n%s Bytes", false},
        {"%n", "%n", false},
        {"%u", "%2$u", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeFormatReplacement(c.format, c.replacement), c.safe)
            << c.format << " -> " << c.replacement;
}

}  // namespace
