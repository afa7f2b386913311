// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Menu, tray and Alt+Tab texts cut by characters, menu tip texts and where tips and menus go.
#include "shell/MenuText.h"

#include <cstddef>

namespace {

// The byte offset where the character number `count` starts; the text's size when it has no
// more characters.
std::size_t OffsetOfCharacter(const std::string& s, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t n = 0; i < s.size() && n < count; ++n) {
        ++i;
        // Bytes of the form 10xxxxxx continue the character begun before them, so the offset stops
        // only where a character starts. For the bytes C3 A9 41 and a count of 1, i goes to 1 and
        // then past A9 to 2.
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

std::string CutTo(const std::string& s, std::size_t keep, const char* mark)
{
    const std::size_t at = OffsetOfCharacter(s, keep);
    // Reaching the end means the text has at most keep characters, so it gets no mark. The mark is
    // added on top of keep: a title of 98 characters becomes 97 plus the mark.
    if (at >= s.size())
        return s;
    return s.substr(0, at) + mark;
}

// Decodes one UTF-8 character at i; an invalid byte stands for itself.
char32_t Decode(const std::string& s, std::size_t i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow. A stray continuation byte (0x80 to 0xBF) gets 0
    // and is returned as it is.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= s.size())
            return b;
        // Each following byte adds six bits: D0 90 gives (0x10 << 6) | 0x10 = 0x410.
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    return c;
}

char32_t Lower(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c - U'A' + U'a';
    // 0xD7 is the multiplication sign, not a letter, and adding 0x20 would turn it into the
    // division sign. Letters outside these ranges are compared as they stand.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;  // Latin-1 and Cyrillic capitals
    return c;
}

}  // namespace

std::string CutMenuTipTitle(const std::string& title)
{
    return CutTo(title, 97, "\xE2\x80\xA6");
}

std::string CutMenuItemText(const std::string& text)
{
    return CutTo(text, 99, "...");
}

std::string CutTrayTip(const std::string& tip)
{
    return CutTo(tip, 127, "");
}

std::string AltTabTitle(const std::string& caption, const std::string& titleOverride,
                        const std::string& suffix)
{
    std::string title = titleOverride.empty() ? caption : titleOverride;
    if (!suffix.empty())
        title += " " + suffix;
    return title;
}

MenuTipTexts SplitMenuTipString(const std::string& s)
{
    const std::size_t nl = s.find('\n');
    if (nl == std::string::npos || nl == 0)
        return {s, {}};
    return {s.substr(0, nl), s.substr(nl + 1)};
}

bool IsExcludedMenuTipCommand(std::uint32_t id)
{
    switch (id) {
    case 0xF000:  // size
    case 0xF010:  // move
    case 0xF020:  // minimize
    case 0xF030:  // maximize
    case 0xF060:  // close
    case 0xF120:  // restore
        return true;
    default: return false;
    }
}

TipPoint PlaceMenuTip(const TipRect& item, int tipWidth, int tipHeight, const TipRect& screen,
                      int border)
{
    TipPoint p;
    p.y = item.top + border;
    const int width = screen.right - screen.left;
    // The division comes first and is in integers: a width of 1920 gives 640 * 2 = 1280, so an
    // item ending at 1279 has its tip on the right and one ending at 1280 on the left. Adding
    // screen.left keeps this right for a screen that does not start at 0.
    if (item.right < screen.left + width / 3 * 2)
        p.x = item.right + border;
    else
        p.x = item.left - tipWidth - border;
    if (p.y + tipHeight > screen.bottom)
        p.y = item.bottom - tipHeight - border;
    return p;
}

TipPoint PlaceDropDownMenu(const TipRect& button, const TipRect& screen, int itemCount,
                           int menuBarHeight)
{
    TipPoint p;
    p.x = button.left >= screen.right - 40 ? button.right : button.left;
    // With 10 items of 20 pixels and a screen bottom of 1080, the limit is 880: a button ending
    // there or lower gives its top.
    p.y = button.bottom >= screen.bottom - itemCount * menuBarHeight ? button.top : button.bottom;
    return p;
}

int FindMnemonicItem(const std::vector<std::string>& texts, char32_t typed)
{
    const char32_t want = Lower(typed);
    // Runs from the last item to the first, so of two items with the same mnemonic the one with
    // the higher index wins. Testing before the decrement keeps the unsigned index from wrapping,
    // also for an empty list.
    for (std::size_t i = texts.size(); i-- > 0;) {
        const std::string& t = texts[i];
        const std::size_t amp = t.find('&');
        if (amp == std::string::npos || amp + 1 >= t.size())
            continue;
        if (Lower(Decode(t, amp + 1)) == want)
            return static_cast<int>(i);
    }
    return -1;
}
