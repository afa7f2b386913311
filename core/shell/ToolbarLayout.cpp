// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The toolbar layout's stored form, its context menu's Remove item and the customize edits.
#include "shell/ToolbarLayout.h"

#include <algorithm>
#include <charconv>

namespace {

// Converts a toolbar layout between a list of command ids and its stored text, and applies the
// customize edits to such a list. Throughout, 0 is a separator and may repeat, while decoding and
// inserting let any other id in only if it is known and not yet present. ToolbarLayoutEdit holds
// the full set of buttons, which its edits leave alone, and the current layout, from which
// Available works out what is left to offer.
bool Contains(const std::vector<std::uint32_t>& v, std::uint32_t id)
{
    return std::find(v.begin(), v.end(), id) != v.end();
}

}  // namespace

std::string EncodeToolbarLayout(const std::vector<std::uint32_t>& layout)
{
    std::string s;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (i)
            s += ',';
        s += std::to_string(layout[i]);
    }
    return s;
}

std::optional<std::vector<std::uint32_t>>
DecodeToolbarLayout(const std::string& text, const std::vector<std::uint32_t>& available)
{
    std::vector<std::uint32_t> layout;
    if (text.empty())
        return layout;
    // At most every available button once and as many separators: the layout stays as small
    // as the toolbar whatever the text holds, so each step below costs a bounded time and the
    // whole text is read in linear time.
    const std::size_t buttons = static_cast<std::size_t>(std::count_if(
        available.begin(), available.end(), [](std::uint32_t id) { return id != 0; }));
    std::size_t separators = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (true) {
        std::uint32_t id = 0;
        // For an unsigned number from_chars accepts neither blanks nor a sign, and it reports
        // overflow, so "1, 2", "-1" and "4294967296" all make the whole text invalid.
        const auto [next, ec] = std::from_chars(p, end, id);
        if (ec != std::errc() || next == p)
            return std::nullopt;
        if (id == 0) {
            // With three available buttons a fourth separator is dropped, but reading goes on, and
            // a later syntax error still rejects the text.
            if (separators < buttons) {
                ++separators;
                layout.push_back(id);
            }
        } else if (Contains(available, id) && !Contains(layout, id)) {
            layout.push_back(id);
        }
        p = next;
        if (p == end)
            break;
        // Steps over the comma and refuses one at the very end, so "5," is invalid; "5,,6" fails
        // at the next number instead.
        if (*p != ',' || ++p == end)
            return std::nullopt;
    }
    return layout;
}

std::uint32_t RemoveItemId(const std::vector<std::uint32_t>& itemIds)
{
    // Starting from 0 gives an empty menu the id 1.
    std::uint32_t largest = 0;
    for (std::uint32_t id : itemIds)
        largest = std::max(largest, id);
    return largest + 1u;  // wraps to 0 with a submenu item
}

std::string RemoveItemText(const std::string& removeText, const std::string& commandString)
{
    const std::size_t nl = commandString.find('\n');
    const std::string tip =
        nl == std::string::npos || nl == 0 ? commandString : commandString.substr(nl + 1);
    // A command string that ends with its only line break has an empty tip and so gets no
    // brackets.
    return tip.empty() ? removeText : removeText + " [" + tip + "]";
}

ToolbarLayoutEdit::ToolbarLayoutEdit(std::vector<std::uint32_t> resource,
                                     std::vector<std::uint32_t> current)
    : m_resource(std::move(resource)), m_current(std::move(current))
{}

std::vector<std::uint32_t> ToolbarLayoutEdit::Available() const
{
    std::vector<std::uint32_t> offered{0};
    for (std::uint32_t id : m_resource)
        if (id != 0 && !Contains(m_current, id))
            offered.push_back(id);
    return offered;
}

bool ToolbarLayoutEdit::Insert(std::size_t position, std::uint32_t id)
{
    // A separator skips both checks. A refusal comes before any change to the layout.
    if (id != 0 && (!Contains(m_resource, id) || Contains(m_current, id)))
        return false;
    position = std::min(position, m_current.size());
    m_current.insert(m_current.begin() + static_cast<std::ptrdiff_t>(position), id);
    return true;
}

bool ToolbarLayoutEdit::Remove(std::size_t position)
{
    if (position >= m_current.size())
        return false;
    m_current.erase(m_current.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

bool ToolbarLayoutEdit::Move(std::size_t position, int by)
{
    if (position >= m_current.size() || (by != -1 && by != 1))
        return false;
    if ((by < 0 && position == 0) || (by > 0 && position + 1 >= m_current.size()))
        return false;
    // Adding -1 to the unsigned position wraps around to position - 1; the checks above ensure
    // that both places exist.
    std::swap(m_current[position], m_current[position + by]);
    return true;
}
