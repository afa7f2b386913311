// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of menu texts and placement (cuts, tips, drop-downs, mnemonics) and of the toolbar
// layout's encoding and editing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/MenuText.h"
#include "shell/ToolbarLayout.h"

namespace {

// n counts units, not bytes: 130 times a two-byte character makes a string of 260 bytes.
std::string Repeat(const std::string& unit, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += unit;
    return s;
}

// The UTF-8 form of the single character U+2026: three bytes, but one character in the counts
// below.
const std::string kEllipsis = "\xE2\x80\xA6";

TEST(MenuText, CutsCountCharactersAndNeverSplitOne)
{
    // A title keeps 97 characters, and from 98 on an ellipsis follows them. An item text of 99 is
    // still whole, while one of 120 becomes its first 99 plus three dots. A tray tip of 120 is
    // whole, and one of 128 is cut to 127 with no mark.
    struct Case {
        std::string in, title, item, tray;
    } cases[] = {
        {"", "", "", ""},
        {Repeat("a", 97), Repeat("a", 97), Repeat("a", 97), Repeat("a", 97)},
        {Repeat("a", 98), Repeat("a", 97) + kEllipsis, Repeat("a", 98), Repeat("a", 98)},
        {Repeat("a", 99), Repeat("a", 97) + kEllipsis, Repeat("a", 99), Repeat("a", 99)},
        {Repeat("a", 120), Repeat("a", 97) + kEllipsis, Repeat("a", 99) + "...", Repeat("a", 120)},
        {Repeat("a", 128), Repeat("a", 97) + kEllipsis, Repeat("a", 99) + "...", Repeat("a", 127)},
        // Two-byte characters: the counts are of characters, not bytes.
        {Repeat("\xC3\xA9", 130), Repeat("\xC3\xA9", 97) + kEllipsis,
         Repeat("\xC3\xA9", 99) + "...", Repeat("\xC3\xA9", 127)},
    };
    for (const Case& c : cases) {
        // The message shows the length in bytes, so the two-byte case reports 260 rather than 130.
        EXPECT_EQ(CutMenuTipTitle(c.in), c.title) << c.in.size();
        EXPECT_EQ(CutMenuItemText(c.in), c.item) << c.in.size();
        EXPECT_EQ(CutTrayTip(c.in), c.tray) << c.in.size();
    }
}

TEST(MenuText, AltTabTitleHasTwoBlanksBeforeTheDash)
{
    // One blank is put between the title and the last argument, which here begins with a blank of
    // its own, hence two. A second argument that is not empty replaces the first, and an empty
    // last argument adds no blank.
    EXPECT_EQ(AltTabTitle("Kestrum 5.25", "", " - Press ENTER"), "Kestrum 5.25  - Press ENTER");
    EXPECT_EQ(AltTabTitle("Kestrum 5.25", "Other", "x"), "Other x");
    EXPECT_EQ(AltTabTitle("Kestrum 5.25", "", ""), "Kestrum 5.25");
}

TEST(MenuText, TipTextsSplitAfterTheFirstCharacter)
{
    // The search for the line break begins at the second character, so a leading break does not
    // split and the whole text stays the body. Only the first break found splits: "a\nb\nc" keeps
    // "b\nc" as its title.
    struct Case {
        std::string in, body, title;
    } cases[] = {
        {"Show modules bar\nModules", "Show modules bar", "Modules"},
        {"No title here", "No title here", ""},
        {"\nLeading break", "\nLeading break", ""},
        {"a\nb\nc", "a", "b\nc"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const MenuTipTexts t = SplitMenuTipString(c.in);
        EXPECT_EQ(t.body, c.body) << c.in;
        EXPECT_EQ(t.title, c.title) << c.in;
    }
}

TEST(MenuText, SystemWindowCommandsHaveNoTip)
{
    for (std::uint32_t id : {0xF000u, 0xF010u, 0xF020u, 0xF030u, 0xF060u, 0xF120u})
        EXPECT_TRUE(IsExcludedMenuTipCommand(id)) << id;
    // 0xF100 lies among the excluded values and still has a tip, so the exclusion goes by single
    // commands and not by a range.
    for (std::uint32_t id : {32772u, 0xF100u, 0u})
        EXPECT_FALSE(IsExcludedMenuTipCommand(id)) << id;
}

// The usual place is one pixel right of the item and one below its top. An item whose right edge
// reaches two thirds of the screen width, 800 of 1200, gets its tip on the left.
TEST(MenuText, TipGoesRightOfTheItemUnlessInTheRightThirdAndStaysOnScreen)
{
    const TipRect screen{0, 0, 1200, 900};
    struct Case {
        TipRect item;
        int x, y;
    } cases[] = {
        {{100, 200, 300, 220}, 301, 201},  // right of the item
        {{600, 200, 799, 220}, 800, 201},  // right edge just left of two thirds (800)
        {{600, 200, 800, 220}, 449, 201},  // in the right third: left of the item
        {{100, 850, 300, 870}, 301, 789},  // would leave the bottom: ends at the item bottom
        {{0, 0, 0, 0}, 1, 1},              // no rectangle: near the top-left corner
    };
    for (const Case& c : cases) {
        // The tip is 150 wide and 80 high. On the left side x is 600 - 150 - 1 = 449. Near the
        // bottom 851 + 80 = 931 would pass 900, so y becomes 870 - 80 - 1 = 789.
        const TipPoint p = PlaceMenuTip(c.item, 150, 80, screen);
        EXPECT_EQ(p.x, c.x) << c.item.left << "," << c.item.top;
        EXPECT_EQ(p.y, c.y) << c.item.left << "," << c.item.top;
    }
}

TEST(MenuText, DropDownOpensBelowAtLeftEdgeExceptNearTheScreenEnds)
{
    const TipRect screen{0, 0, 1200, 900};
    struct Case {
        TipRect button;
        int x, y;
    } cases[] = {
        {{100, 30, 124, 52}, 100, 52},
        {{1160, 30, 1184, 52}, 1184, 52},  // left edge within 40 pixels of the right end
        {{1159, 30, 1183, 52}, 1159, 52},
        {{100, 700, 124, 760}, 100, 700},  // 7 items of 20 pixels do not fit below 760
        {{100, 700, 124, 759}, 100, 759},
    };
    for (const Case& c : cases) {
        // Seven items of 20 pixels need 140. From 760 they would reach 900, which already counts
        // as not fitting, so the menu opens at the button's top, 700; from 759 they end at 899 and
        // fit. Likewise 1200 - 1160 = 40 moves x to the button's right edge, while 41 does not.
        const TipPoint p = PlaceDropDownMenu(c.button, screen, 7, 20);
        EXPECT_EQ(p.x, c.x) << c.button.left;
        EXPECT_EQ(p.y, c.y) << c.button.bottom;
    }
}

TEST(MenuText, SharedMnemonicPicksTheLowestItem)
{
    const std::vector<std::string> items = {"&File", "", "E&xit", "&Find", "Fo&rum", "&find me"};
    // Items 0, 3 and 5 share the letter. The lowest on the menu is the one with the highest index,
    // and case counts neither in the item nor in the key.
    EXPECT_EQ(FindMnemonicItem(items, U'f'), 5);
    EXPECT_EQ(FindMnemonicItem(items, U'F'), 5);
    EXPECT_EQ(FindMnemonicItem(items, U'x'), 2);
    EXPECT_EQ(FindMnemonicItem(items, U'r'), 4);
    EXPECT_EQ(FindMnemonicItem(items, U'q'), -1);
    // An ampersand with no character after it marks no mnemonic, not even for the ampersand key.
    EXPECT_EQ(FindMnemonicItem({"Trailing&"}, U'&'), -1);
}

// Eight buttons and three separators, written as 0. The tests use it both as the set of buttons a
// layout may name and as a complete layout.
const std::vector<std::uint32_t> kResource = {32774, 32775, 0, 32780, 32786, 0,
                                              32804, 32782, 0, 32800, 57664};

TEST(ToolbarLayout, EncodesAndDecodesTheOrderedIds)
{
    const std::vector<std::uint32_t> layout = {32775, 0, 32774, 57664};
    EXPECT_EQ(EncodeToolbarLayout(layout), "32775,0,32774,57664");
    // The order of the saved layout survives, although the resource lists 32774 before 32775: the
    // resource decides which buttons are valid, not where they stand.
    EXPECT_EQ(DecodeToolbarLayout(EncodeToolbarLayout(layout), kResource), layout);
    EXPECT_EQ(DecodeToolbarLayout(EncodeToolbarLayout(kResource), kResource), kResource);
    // An empty text is a valid layout without buttons. The comparison would fail if decoding had
    // returned no value.
    EXPECT_EQ(DecodeToolbarLayout("", kResource), std::vector<std::uint32_t>{});
}

TEST(ToolbarLayout, DecodingDropsUnknownAndRepeatedButtonsAndRefusesGarbage)
{
    // The unknown 99999 and the second 32774 are left out and the rest is kept. Separators may
    // repeat, so both zeros stay.
    EXPECT_EQ(DecodeToolbarLayout("32774,99999,32774,0,0,32775", kResource),
              (std::vector<std::uint32_t>{32774, 0, 0, 32775}));
    // Text that is not a plain list of numbers is refused as a whole, with no partial result:
    // empty fields, another separator, a sign, a blank, or a number too large for the ID type.
    for (const char* bad :
         {",", "32774,", ",32774", "32774;32775", "abc", "-1", "32774 ", "99999999999999999999"})
        EXPECT_FALSE(DecodeToolbarLayout(bad, kResource).has_value()) << bad;
}

// A damaged value (hundreds of thousands of separators, a button named again and again) gives
// at most the resource's buttons, each once, and as many separators: the first ones, in order.
TEST(ToolbarLayout, DecodingKeepsAtMostTheButtonsAndAsManySeparators)
{
    std::string text;
    for (int i = 0; i < 500000; ++i)
        text += "0,32774,";
    text += "32775,0,57664";
    const auto decoded = DecodeToolbarLayout(text, kResource);
    ASSERT_TRUE(decoded.has_value());
    // The resource has eight buttons, so eight separators are kept: one before 32774 and the next
    // seven after it. Later ones are dropped, but reading goes on, so 32775 and 57664 at the very
    // end are still found.
    EXPECT_EQ(*decoded, (std::vector<std::uint32_t>{0, 32774, 0, 0, 0, 0, 0, 0, 0, 32775, 57664}));
    // Ten separators are cut to the first eight, and the button behind them is kept.
    EXPECT_EQ(DecodeToolbarLayout("0,0,0,0,0,0,0,0,0,0,32774", kResource),
              (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 32774}));
}

TEST(ToolbarLayout, RemoveItemIdAndText)
{
    // The ID is one above the highest in the menu, 32798 + 1, wherever that one stands. An empty
    // menu gives 1, and a menu with kSubmenuItemId gives 0.
    EXPECT_EQ(RemoveItemId({32798, 0, 32772, 32773}), 32799u);
    EXPECT_EQ(RemoveItemId({}), 1u);
    EXPECT_EQ(RemoveItemId({32798, kSubmenuItemId}), 0u);
    // The part after the line break goes into the brackets, or the whole text when there is no
    // break after the first character. An empty text adds no brackets.
    EXPECT_EQ(RemoveItemText("Remove From ToolBar", "Update list automatically\nAuto Update"),
              "Remove From ToolBar [Auto Update]");
    EXPECT_EQ(RemoveItemText("Remove From ToolBar", ""), "Remove From ToolBar");
    EXPECT_EQ(RemoveItemText("Remove From ToolBar", "Whole"), "Remove From ToolBar [Whole]");
    EXPECT_EQ(RemoveItemText("Remove From ToolBar", "\nLeading"),
              "Remove From ToolBar [\nLeading]");
}

TEST(ToolbarLayout, EditOffersEveryMissingButtonAndRefusesDoubles)
{
    ToolbarLayoutEdit edit(kResource, {32774, 0, 32780});
    // The separator comes first and is offered even though the layout has one already. The missing
    // buttons follow in the resource's order.
    EXPECT_EQ(edit.Available(),
              (std::vector<std::uint32_t>{0, 32775, 32786, 32804, 32782, 32800, 57664}));
    EXPECT_FALSE(edit.Insert(0, 32774));  // on the toolbar already
    EXPECT_FALSE(edit.Insert(0, 12345));  // not a button of the resource
    EXPECT_TRUE(edit.Insert(1, 32775));
    // An index past the end is taken as the end, so the separator becomes the fifth entry.
    EXPECT_TRUE(edit.Insert(99, 0));  // a separator, at the end
    EXPECT_EQ(edit.Current(), (std::vector<std::uint32_t>{32774, 32775, 0, 32780, 0}));
    // Moves the entry at index 0 one place down, which swaps 32774 and 32775. The next two moves
    // would leave the list at either end and are refused.
    EXPECT_TRUE(edit.Move(0, 1));
    EXPECT_FALSE(edit.Move(0, -1));
    EXPECT_FALSE(edit.Move(4, 1));
    EXPECT_TRUE(edit.Remove(4));
    // The list is down to four entries after the first removal, so index 4 no longer exists.
    EXPECT_FALSE(edit.Remove(4));
    EXPECT_EQ(edit.Current(), (std::vector<std::uint32_t>{32775, 32774, 0, 32780}));
    edit.Reset(kResource);
    // With every button of the resource on the toolbar, the separator is all that is left to
    // offer.
    EXPECT_EQ(edit.Available(), std::vector<std::uint32_t>{0});
}

}  // namespace
