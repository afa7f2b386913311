// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the offered signals' table, their labels and the parser of a signal's name or number.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "res/MenuTables.h"
#include "sysinfo/ProcessCommandLine.h"
#include "sysinfo/FileEnum.h"
#include "sysinfo/ProcessSignals.h"

namespace {

// The parser accepts only offered signals, so 11 and SEGV are refused although the system knows
// them. "SIG" is dropped once and only before a name, hence neither "SIGSIGTERM" nor "SIG15"
// passes. Blanks and plus or minus signs are not skipped, and a number too long for an int is
// refused like other bad input.
TEST(ProcessSignals, ParsesNamesWithOrWithoutSigInAnyCaseAndNumbers)
{
    const struct {
        const char* text;
        std::optional<int> signal;
    } cases[] = {
        {"TERM", 15},
        {"SIGTERM", 15},
        {"15", 15},
        {"term", 15},
        {"SigTerm", 15},
        {"HUP", 1},
        {"sighup", 1},
        {"1", 1},
        {"INT", 2},
        {"2", 2},
        {"QUIT", 3},
        {"3", 3},
        {"USR1", 10},
        {"10", 10},
        {"usr2", 12},
        {"SIGUSR2", 12},
        {"12", 12},
        {"STOP", 19},
        {"19", 19},
        {"cont", 18},
        {"18", 18},
        {"KILL", 9},
        {"sigkill", 9},
        {"9", 9},
        {"009", 9},
        {"", std::nullopt},
        {"SIG", std::nullopt},
        {"TERMX", std::nullopt},
        {" TERM", std::nullopt},
        {"TERM ", std::nullopt},
        {"-15", std::nullopt},
        {"+15", std::nullopt},
        {"0", std::nullopt},
        {"11", std::nullopt},
        {"SEGV", std::nullopt},
        {"64", std::nullopt},
        {"0015", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"SIGSIGTERM", std::nullopt},
        {"15x", std::nullopt},
        {"SIG15", std::nullopt},
        {"TE\0RM", std::nullopt},
    };
    // The texts are plain C strings, so "TE\0RM" arrives here as "TE".
    for (const auto& c : cases)
        EXPECT_EQ(ParseSignal(c.text), c.signal) << '"' << c.text << '"';
    // The explicit length carries the NUL into the parser, which must not stop at it and take the
    // text for TERM.
    EXPECT_EQ(ParseSignal(std::string_view("TERM\0", 5)), std::nullopt);
}

TEST(ProcessSignals, TableNamesAndLabels)
{
    std::string order;
    for (const SignalEntry& e : kOfferedSignals) {
        order += std::string(e.name) + " ";
        // Name and number have to lead back to each other for each entry, as the menus work with
        // numbers and users may type names.
        EXPECT_EQ(ParseSignal(e.name), e.number);
        EXPECT_EQ(SignalName(e.number), e.name);
    }
    EXPECT_EQ(order, "TERM HUP INT QUIT USR1 USR2 STOP CONT KILL ");
    EXPECT_EQ(SignalLabel(15), "TERM (15)");
    EXPECT_EQ(SignalLabel(9), "KILL (9)");
    // A signal that isn't offered has an empty label, not a bare number.
    EXPECT_EQ(SignalLabel(11), "");
    EXPECT_EQ(SignalName(0), "");
    EXPECT_FALSE(IsOfferedSignal(0));
    EXPECT_FALSE(IsOfferedSignal(-15));
}

// The Send Signal submenus of the Edit menu and the process list's context menu: every offered
// signal, in the table's order, with its number, each text with its own mnemonic.
TEST(ProcessSignals, SendSignalSubmenus)
{
    const auto signalItems = [](const std::vector<MenuItem>& items) -> const MenuItem* {
        for (const MenuItem& item : items)
            if (item.kind == MenuItem::Kind::Popup && std::string(item.text) == "Send Si&gnal")
                return &item;
        // A menu without the submenu ends up as nullptr, which the ASSERT in the loop below
        // reports before it is used.
        return nullptr;
    };
    const MenuItem* edit = nullptr;
    for (const MenuItem& popup : FindMenu(128)->popups)
        if (std::string(popup.text) == "&Edit")
            edit = signalItems(popup.items);
    const MenuItem* context = signalItems(FindMenu(137)->popups.front().items);
    for (const MenuItem* menu : {edit, context}) {
        ASSERT_NE(menu, nullptr);
        // The sizes must agree first, since the loop indexes the submenu's items by the table's
        // positions.
        ASSERT_EQ(menu->items.size(), kOfferedSignalCount);
        std::string mnemonics;
        for (std::size_t i = 0; i < kOfferedSignalCount; ++i) {
            std::string text = menu->items[i].text;
            const std::size_t amp = text.find('&');
            ASSERT_NE(amp, std::string::npos) << text;
            // The character after '&' is the mnemonic; the '&' is then erased so that "&TERM (15)"
            // can be compared with the label "TERM (15)".
            mnemonics += text[amp + 1];
            text.erase(amp, 1);
            EXPECT_EQ(text, SignalLabel(kOfferedSignals[i].number));
            // The command ids run on from ID_SIGNAL_FIRST in table order, so reordering the table
            // changes which id stands for which signal.
            EXPECT_EQ(menu->items[i].id, cmd::ID_SIGNAL_FIRST + i);
        }
        // Nine different characters in table order; USR1 and USR2 use their digits, as their
        // letters are the same.
        EXPECT_EQ(mnemonics, "THIQ12SCK");
    }
}

// Linux's process control gives every offered signal, so the menus offer them all.
TEST(ProcessSignals, EveryOfferedSignalIsSupportedHere)
{
    for (const SignalEntry& e : kOfferedSignals)
        EXPECT_TRUE(IsSignalSupported(e.number)) << e.name;
    EXPECT_FALSE(IsSignalSupported(7));
    EXPECT_EQ(SupportedSignalNames(), "TERM, HUP, INT, QUIT, USR1, USR2, STOP, CONT, KILL");
    EXPECT_TRUE(HasOpenFileBackend());
    bool files = false;
    // Only the items directly in each popup are looked at, not those in submenus.
    for (const MenuItem& popup : FindMenu(128)->popups)
        for (const MenuItem& item : popup.items)
            files = files || item.id == cmd::ID_VIEW_FILES;
    EXPECT_TRUE(files);
}

TEST(ProcessCommandLine, JoinsTheArgumentsWithBlanks)
{
    using namespace std::string_literals;
    // The literal is split because "\0100" would be read as the octal escape \010 followed by a 0.
    // The s suffix keeps the NULs in the string.
    EXPECT_EQ(JoinCommandLineArguments("/usr/bin/sleep\0"
                                       "100\0"s),
              "/usr/bin/sleep 100");
    // The empty argument between the two NULs is kept and shows as a second blank; only a NUL at
    // the very end is dropped.
    EXPECT_EQ(JoinCommandLineArguments("a\0\0b"s), "a  b");
    EXPECT_EQ(JoinCommandLineArguments("no terminator"), "no terminator");
    EXPECT_EQ(JoinCommandLineArguments(""), "");
    EXPECT_EQ(JoinCommandLineArguments("\0"s), "");
    EXPECT_EQ(JoinCommandLineArguments("tab\there\n\0"s), "tab\there\n");
}

}  // namespace
