// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the history list: no case-blind duplicates, order, the bound, over-long texts, speed.
#include "util/HistoryList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct AddCase {
    const char* name;
    std::vector<std::string> before;
    std::string text;
    bool appended;
};

void PrintTo(const AddCase& c, std::ostream* out)
{
    *out << c.name;
}

class HistoryListAddUnique : public testing::TestWithParam<AddCase> {};

TEST_P(HistoryListAddUnique, AppendsOnlyTextsNotEqualRegardlessOfCase)
{
    const AddCase& c = GetParam();
    HistoryList list;
    for (const std::string& entry : c.before)
        ASSERT_TRUE(list.AddUnique(entry)) << entry;

    EXPECT_EQ(list.AddUnique(c.text), c.appended);

    std::vector<std::string> expected = c.before;
    if (c.appended)
        expected.push_back(c.text);
    EXPECT_EQ(list.Entries(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryListAddUnique,
    testing::Values(
        AddCase{"IntoEmpty", {}, "notepad.exe", true},
        AddCase{"AsciiCaseDiffers", {"Calc.exe"}, "calc.exe", false},
        AddCase{"AllUpper", {"notepad.exe"}, "NOTEPAD.EXE", false},
        AddCase{"Different", {"calc.exe"}, "notepad.exe", true},
        // U+00C4 / U+00E4 (A and a with diaeresis), U+0416 / U+0436 (Cyrillic Zhe).
        AddCase{"LatinNonAsciiPair", {"\xC3\x84rger.exe"}, "\xC3\xA4RGER.EXE", false},
        AddCase{"CyrillicPair", {"\xD0\x96\xD1\x83\xD0\xBA"}, "\xD0\xB6\xD0\xA3\xD0\x9A", false},
        // U+00C5 is not U+0041 with a ring: no folding beyond case.
        AddCase{"AccentIsNotCase", {"\xC3\x85.exe"}, "a.exe", true},
        AddCase{"PrefixIsNotEqual", {"calc"}, "calc.exe", true},
        AddCase{"LongerIsNotEqual", {"calc.exe"}, "calc", true},
        // Blanks count: the comparison does not trim.
        AddCase{"TrailingBlankCounts", {"calc.exe"}, "calc.exe ", true},
        AddCase{"LeadingBlankCounts", {"calc.exe"}, " calc.exe", true},
        AddCase{"EmptyIsAnEntry", {"calc.exe"}, "", true}, AddCase{"SecondEmpty", {""}, "", false},
        AddCase{"BlankIsNotEmpty", {""}, " ", true},
        // Bytes of an invalid sequence match only themselves.
        AddCase{"InvalidBytesEqual", {"a\xFF"}, "A\xFF", false},
        AddCase{"InvalidBytesDiffer", {"a\xFF"}, "a\xFE", true}),
    [](const testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

TEST(HistoryList, KeepsFirstAddedOrderAndClears)
{
    HistoryList list;
    EXPECT_TRUE(list.AddUnique("b"));
    EXPECT_TRUE(list.AddUnique("a"));
    EXPECT_FALSE(list.AddUnique("B"));
    EXPECT_TRUE(list.AddUnique("c"));
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(list.Size(), 3u);

    list.Clear();
    EXPECT_EQ(list.Size(), 0u);
    EXPECT_TRUE(list.AddUnique("a"));
}

}

namespace {

// A thousand long, distinct entries (a damaged or grown settings file) go in within a moment:
// finding an equal entry does not compare against every entry.
TEST(HistoryList, ManyLongEntriesAddInLinearTime)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < HistoryList::kMaxEntries; ++i)
        texts.push_back(std::to_string(i) + std::string(2048, 'x'));
    const auto start = std::chrono::steady_clock::now();
    HistoryList list;
    for (const std::string& text : texts)
        ASSERT_TRUE(list.AddUnique(text));
    for (const std::string& text : texts)
        ASSERT_FALSE(list.AddUnique(text));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(list.Size(), HistoryList::kMaxEntries);
    EXPECT_LT(took, std::chrono::seconds(2));
}

// The list holds at most kMaxEntries: a new entry then pushes out the oldest one.
TEST(HistoryList, FullListDropsTheOldestEntry)
{
    HistoryList list;
    for (std::size_t i = 0; i < HistoryList::kMaxEntries; ++i)
        ASSERT_TRUE(list.AddUnique("p" + std::to_string(i)));
    EXPECT_FALSE(list.AddUnique("P5"));
    EXPECT_TRUE(list.AddUnique("new"));
    ASSERT_EQ(list.Size(), HistoryList::kMaxEntries);
    EXPECT_EQ(list.Entries().front(), "p1");
    EXPECT_EQ(list.Entries().back(), "new");
    // The dropped entry is no longer there to match.
    EXPECT_TRUE(list.AddUnique("P0"));
    EXPECT_EQ(list.Entries().front(), "p2");
}

// Texts longer than kMaxEntryLength bytes are refused; up to it they are entries.
TEST(HistoryList, OverLongTextIsRefused)
{
    HistoryList list;
    EXPECT_TRUE(list.AddUnique(std::string(HistoryList::kMaxEntryLength, 'a')));
    EXPECT_FALSE(list.AddUnique(std::string(HistoryList::kMaxEntryLength + 1, 'b')));
    EXPECT_EQ(list.Size(), 1u);
}

}  // namespace
