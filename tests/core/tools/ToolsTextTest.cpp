// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of cell comparison, the frame's title texts, list export formats and the command tables.
#include <gtest/gtest.h>

#include <functional>

#include "processlist/CellCompare.h"
#include "res/MenuTables.h"
#include "res/StringTable.h"
#include "shell/FrameText.h"
#include "tools/ListExport.h"

namespace {

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

TEST(CellCompare, NumbersTextAndDirection)
{
    struct Case {
        const char* a;
        const char* b;
        bool ci;
        int ascending;  // sign of the result for direction 1
    } cases[] = {
        {"1 234", "987", false, 1},  // digits with blanks compare as numbers
        {"9", "10", false, -1},
        {"10", "10", false, 0},
        {"0", "Normal (32)", false, -1},  // mixed: text, "0" before "N"
        {"Normal (32)", "High (128)", false, 1},
        {"Not Defined", "Not Responding", false, -1},
        {"Not Responding", "Running", false, -1},
        {"", "/usr/bin/sleep", true, -1},         // empty path first ascending
        {" /usr/bin/X ", "/USR/BIN/x", true, 0},  // case and outer blanks ignored
        {"b", "A", true, 1},
        {"b", "A", false, 1},            // case-sensitive: 'A' < 'b'
        {"a", "B", false, 1},            // ... and 'B' < 'a'
        {"99999999999", "5", false, 1},  // beyond 32 bits still sorts after
        {" ", "", true, 1},              // ignoring case, emptiness is decided before trimming
        {" ", "a", true, -1},
        {"", "", true, 0},
        {"\xc3\x84" "b", "\xc3\xa4" "A", true, 1},  // non-ASCII letters lower-cased too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(CompareCellTexts(c.a, c.b, 1, c.ci)), c.ascending) << c.a << " / " << c.b;
        EXPECT_EQ(Sign(CompareCellTexts(c.a, c.b, -1, c.ci)), -c.ascending) << c.a << " / " << c.b;
        // The keys a sort makes once per cell compare the same way.
        const CellSortKey ka = MakeCellSortKey(c.a, c.ci);
        const CellSortKey kb = MakeCellSortKey(c.b, c.ci);
        EXPECT_EQ(Sign(CompareCellSortKeys(ka, kb, 1, c.ci)), c.ascending) << c.a << " / " << c.b;
        EXPECT_EQ(Sign(CompareCellSortKeys(ka, kb, -1, c.ci)), -c.ascending) << c.a << " / " << c.b;
    }
}

TEST(FrameText, MainTitle)
{
    const std::string doc = LoadString(ids::IDS_MAIN_DOC_TEMPLATE);
    EXPECT_EQ(MainTitle(doc, false, LoadString(cmd::ID_SHOW_APPS_ONLY)),
              "Kestrum 5.25 - www.kestrum.example");
    EXPECT_EQ(MainTitle(doc, true, LoadString(cmd::ID_SHOW_APPS_ONLY)),
              "Kestrum 5.25 - www.kestrum.example - Applications Only");
    EXPECT_EQ(MainTitle("\nrest", false, ""), "\nrest");  // a break at the start: all of it
    EXPECT_EQ(MainTitle("T", true, "NoBlank"), "T - NoBlank");
}

TEST(FrameText, VersionNumbersAndMail)
{
    int a = -1, b = -1, c = -1, d = -1;
    EXPECT_TRUE(SplitVersionNumbers("5, 2, 5, 459", a, b, c, d));
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({5, 2, 5, 459}));
    a = b = c = d = -1;
    EXPECT_FALSE(SplitVersionNumbers("7.1", a, b, c, d));
    EXPECT_EQ(a, 7);  // found before the failure
    EXPECT_EQ(c, -1);
    EXPECT_FALSE(SplitVersionNumbers("", a, b, c, d));
    EXPECT_EQ(BuildMailUrl("a@b.example", "5, 2, 5, 459", "Windows 10 64x"),
              "mailto:a@b.example?subject=Kestrum5.25build459_Windows_10_64x");
    EXPECT_EQ(BuildMailUrl("a@b.example", "", "Linux 64x"),
              "mailto:a@b.example?subject=Kestrum0.00build0_Linux_64x");
}

TEST(ListExport, Format)
{
    EXPECT_EQ(FormatListText({"A", "B"}, {{"1", "2"}}, "\r\n"), "A\tB\t\r\n----\r\n1\t2\t\r\n");
    EXPECT_EQ(FormatListText({}, {}, "\n"), "\n-\n");
    // The rule counts characters, not bytes.
    EXPECT_EQ(FormatListText({"Ä"}, {}, "\n"), "Ä\t\n--\n");
}

TEST(Resources, CommandStringsAndTables)
{
    EXPECT_EQ(PromptOf(LoadString(cmd::ID_VIEW_MODULES)), "Show modules bar");
    EXPECT_EQ(TipOf(LoadString(cmd::ID_VIEW_MODULES)), "Modules");
    EXPECT_EQ(PromptOf("no break"), "no break");
    EXPECT_EQ(TipOf("no break"), "no break");
    // Every command of every menu and of the toolbar has its string.
    for (std::uint32_t id : {128u, 136u, 137u, 144u, 145u, 146u}) {
        const Menu* menu = FindMenu(id);
        ASSERT_NE(menu, nullptr) << id;
        std::function<void(const std::vector<MenuItem>&)> check = [&](const auto& items) {
            for (const MenuItem& item : items) {
                if (item.kind == MenuItem::Kind::Command) {
                    EXPECT_FALSE(LoadString(item.id).empty()) << item.id;
                }
                check(item.items);
            }
        };
        for (const MenuItem& popup : menu->popups)
            check(popup.items);
    }
    int buttons = 0;
    for (const ToolbarButton& b : MainToolbarButtons()) {
        if (b.id != 0) {
            ++buttons;
            EXPECT_FALSE(TipOf(LoadString(b.id)).empty());
        }
    }
    EXPECT_EQ(buttons, 8);
    EXPECT_EQ(MainToolbarButtons().size(), 11u);
    EXPECT_EQ(ToolbarPictureOf(cmd::ID_FIND_MODULE), 5);
    EXPECT_EQ(ToolbarPictureOf(cmd::ID_VIEW_MODULES), -1);
}

}  // namespace
