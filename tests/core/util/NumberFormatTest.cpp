// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of number grouping and of system error texts.
#include "util/NumberFormat.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>

namespace {

// Checks two independent helpers, FormatNumber through a table of values and texts and
// GetSystemErrorText through direct calls. Digits are grouped in threes from the right, and a
// negative number is put in parentheses without a minus sign, so -1234 gives "(1 234)".
TEST(NumberFormatTest, FormatsGroupsAndNegatives)
{
    const struct {
        std::int64_t value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {1, "1"},
        {999, "999"},
        {1000, "1 000"},
        {100000, "100 000"},
        {999999, "999 999"},
        {1200000, "1 200 000"},
        {-1, "(1)"},
        {-1000, "(1 000)"},
        {-1234, "(1 234)"},
        {INT32_MAX, "2 147 483 647"},
        {INT32_MIN, "(2 147 483 648)"},
        {5368709243, "5 368 709 243"},
        {INT64_MAX, "9 223 372 036 854 775 807"},
        {INT64_MIN, "(9 223 372 036 854 775 808)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The magnitude of INT64_MIN does not fit in a signed 64-bit value, so a plain negation
        // before formatting would overflow on that row.
        EXPECT_EQ(FormatNumber(c.value), c.expected);
    }
}

TEST(NumberFormatTest, SystemErrorTextOnlyForKnownCodes)
{
    EXPECT_EQ(GetSystemErrorText(ENOENT), "No such file or directory");
    EXPECT_FALSE(GetSystemErrorText(EACCES).empty());
    EXPECT_NE(GetSystemErrorText(EACCES), GetSystemErrorText(EPERM));
    // Unknown codes must give an empty text, not the C library's own "Unknown error" wording.
    EXPECT_EQ(GetSystemErrorText(-1), "");
    EXPECT_EQ(GetSystemErrorText(99999), "");
    EXPECT_EQ(GetSystemErrorText(INT_MAX), "");
}

}
