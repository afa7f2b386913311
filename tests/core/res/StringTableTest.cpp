// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The string table's translation: asked once per text under "Strings", unsafe formats refused.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "res/StringTable.h"
#include "util/Format.h"

namespace {

struct StringTableTranslation : ::testing::Test {
    void TearDown() override { TranslateStrings(nullptr); }
};

TEST_F(StringTableTranslation, TranslatedOncePerTextWithFormatsKept)
{
    const std::map<std::string, std::string> german = {
        {"Filter (Ctrl+L)", "Filtern (Strg+L)"},
        {"%d of %d processes", "%d von %d Prozessen"},
        // Asks for a text where the program passes a number: refused.
        {"%d processes", "%s Prozesse"},
        {"%s bytes", "%n%s Bytes"},
    };
    int asked = 0;
    TranslateStrings([&](const char* context, const char* source) {
        ++asked;
        EXPECT_STREQ(context, "Strings");
        const auto it = german.find(source);
        return it == german.end() ? std::string() : it->second;
    });
    EXPECT_EQ(asked, static_cast<int>(StringSources().size()));
    EXPECT_EQ(LoadString(ids::IDS_FILTER_PLACEHOLDER), "Filtern (Strg+L)");
    EXPECT_EQ(StrFormat(LoadString(ids::IDS_PROCESS_COUNT_FILTERED).c_str(), 3, 7),
              "3 von 7 Prozessen");
    EXPECT_EQ(LoadString(ids::IDS_PROCESS_COUNT), "%d processes");
    EXPECT_EQ(LoadString(ids::IDS_BYTES_FORMAT), "%s bytes");
    // Without a translation a text keeps its own.
    EXPECT_EQ(LoadString(ids::IDS_COL_PATH), "Path");
    EXPECT_EQ(LoadString(0xFFFFFFFFu), "");

    TranslateStrings(nullptr);
    EXPECT_EQ(LoadString(ids::IDS_FILTER_PLACEHOLDER), "Filter (Ctrl+L)");
    EXPECT_EQ(LoadString(ids::IDS_PROCESS_COUNT_FILTERED), "%d of %d processes");
}

TEST_F(StringTableTranslation, EveryTextHasItsSource)
{
    for (const StringSource& s : StringSources())
        EXPECT_EQ(LoadString(s.id), s.source) << s.id;
}

}  // namespace
