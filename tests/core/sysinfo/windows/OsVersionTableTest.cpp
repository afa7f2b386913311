// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Windows version table, row by row.
#include "sysinfo/windows/OsVersionTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Feeds version numbers to DecideOsKind and kinds to OsKindName without asking the running system,
// so the rows give the same result on any Windows. The first test covers the choice of a kind, the
// second its name, and the last chains both calls so that a version without a row ends at the
// unknown name. kKeep is a mark for the expected column alone and is not passed in as a current
// kind.
constexpr std::uint32_t kWin9x = 1;
constexpr std::uint32_t kNt = 2;
constexpr std::uint8_t kWorkstation = 1;
constexpr std::uint8_t kServer = 3;
// Marks the rows that must hand back the current code unchanged.
constexpr OsKind kKeep = INT32_MIN;

struct DecideCase {
    OsVersionNumbers numbers;
    OsKind expected;
};

TEST(OsVersionTest, DecidesKindFromVersionNumbers)
{
    // The product type splits the 6.x and 10.x rows: 6.0 with product 1 gives 6, while 3 and 0
    // both give 7, so a missing product type counts as a server there. The minor number matters
    // for 4.x to 6.x but not for 10, where 10.7 gives 17 just as 10.0 does.
    const DecideCase cases[] = {
        {{3, 51, kNt, kWorkstation}, 3},
        {{3, 10, kNt, kServer}, 3},
        // 4.0 is told apart only by the platform.
        {{4, 0, kWin9x, 0}, 0},
        {{4, 0, kNt, kWorkstation}, 4},
        {{4, 0, kNt, kServer}, 4},
        {{4, 0, 0, 0}, kKeep},
        {{4, 0, 3, 0}, kKeep},
        {{4, 10, kWin9x, 0}, 1},
        {{4, 90, kWin9x, 0}, 2},
        {{4, 1, kWin9x, 0}, kKeep},
        {{5, 0, kNt, kWorkstation}, 5},
        {{5, 1, kNt, kWorkstation}, 9},
        {{5, 2, kNt, kServer}, 10},
        {{5, 3, kNt, kWorkstation}, kKeep},
        {{6, 0, kNt, kWorkstation}, 6},
        {{6, 0, kNt, kServer}, 7},
        {{6, 0, kNt, 0}, 7},
        {{6, 1, kNt, kWorkstation}, 11},
        {{6, 1, kNt, kServer}, 12},
        {{6, 2, kNt, kWorkstation}, 13},
        {{6, 2, kNt, kServer}, 14},
        {{6, 3, kNt, kWorkstation}, 15},
        {{6, 3, kNt, kServer}, 16},
        {{6, 4, kNt, kWorkstation}, kKeep},
        {{10, 0, kNt, kWorkstation}, 17},
        {{10, 0, kNt, kServer}, 18},
        {{10, 7, kNt, kWorkstation}, 17},
        {{11, 0, kNt, kWorkstation}, kKeep},
        {{7, 0, kNt, kWorkstation}, kKeep},
        {{2, 0, kNt, kWorkstation}, kKeep},
        {{0, 0, 0, 0}, kKeep},
    };
    for (const DecideCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.numbers.major << "." << c.numbers.minor << " platform "
                     << c.numbers.platformId << " product " << int(c.numbers.productType));
        // Two current kinds tell a kept code from a fixed answer: 6.4 must return -1 and then 5,
        // while 6.1 on a workstation returns 11 both times.
        for (const OsKind current : {-1, 5}) {
            const OsKind expected = c.expected == kKeep ? current : c.expected;
            EXPECT_EQ(DecideOsKind(c.numbers, current), expected) << "current " << current;
        }
    }
}

TEST(OsVersionTest, NamesEveryKind)
{
    // The unknown rows sit at the edges: 8 is a gap between two named kinds, -2 and 19 lie just
    // outside the range, and the two extremes would show an index computed without a range check.
    const struct {
        OsKind kind;
        const char* name;
    } cases[] = {
        {0, "Windows 95"},
        {1, "Windows 98"},
        {2, "Windows ME"},
        {3, "Windows NT 3.51"},
        {4, "Windows NT 4.0"},
        {5, "Windows 2000"},
        {6, "Windows Vista"},
        {7, "Windows Server 2008"},
        {9, "Windows XP"},
        {10, "Windows Server 2003"},
        {11, "Windows 7"},
        {12, "Windows Server 2008 R2"},
        {13, "Windows 8"},
        {14, "Windows Server 2012"},
        {15, "Windows 8.1"},
        {16, "Windows Server 2012 R2"},
        {17, "Windows 10"},
        {18, "Windows Server 2016"},
        {-1, "Unknown Windows"},
        {8, "Unknown Windows"},
        {19, "Unknown Windows"},
        {-2, "Unknown Windows"},
        {INT32_MAX, "Unknown Windows"},
        {INT32_MIN, "Unknown Windows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(OsKindName(c.kind), c.name);
    }
}

TEST(OsVersionTest, VersionsOutsideTheTableStayUnknown)
{
    EXPECT_EQ(OsKindName(DecideOsKind({10, 0, kNt, kWorkstation}, -1)),
              "Windows 10");  // also Windows 11
    // The numbers carry no build, so later server releases that still report 10.0 share this name.
    EXPECT_EQ(OsKindName(DecideOsKind({10, 0, kNt, kServer}, -1)), "Windows Server 2016");
    // The current kind -1 is kept for a version without a row, and -1 has no name of its own.
    EXPECT_EQ(OsKindName(DecideOsKind({11, 0, kNt, kWorkstation}, -1)), "Unknown Windows");
    EXPECT_EQ(OsKindName(DecideOsKind({6, 4, kNt, kWorkstation}, -1)), "Unknown Windows");
}

}  // namespace
