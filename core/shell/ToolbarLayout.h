// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The customizable toolbar's layout: stored form, context-menu rules, the customize edits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The layout of the customizable toolbar as the ordered command ids of its buttons, 0 for a
// separator, and the rules of its context menu.

// The stored form: the ids in decimal, separated by commas ("32774,32775,0,32780").
std::string EncodeToolbarLayout(const std::vector<std::uint32_t>& layout);
// Reads a stored layout. Ids that are not among the available buttons, a second copy of a
// button, and separators beyond as many as there are available buttons are dropped, so the
// result holds at most twice the buttons; a text that is not such a list gives nothing, and the
// toolbar keeps the layout it has. An empty text is an empty toolbar. Linear in the text.
std::optional<std::vector<std::uint32_t>>
DecodeToolbarLayout(const std::string& text, const std::vector<std::uint32_t>& available);

// The id of the item that removes a button from the toolbar's context menu: one more than the
// largest item id (separators 0, submenus 0xFFFFFFFF, unsigned); 0, meaning no item, when that
// wraps around.
inline constexpr std::uint32_t kSubmenuItemId = 0xFFFFFFFFu;
std::uint32_t RemoveItemId(const std::vector<std::uint32_t>& itemIds);
// The text of that item: removeText, then " [tip]" when the command has a tip. The tip is the
// part of the command string after its first line break when that break is not at the very
// start, else the whole string.
std::string RemoveItemText(const std::string& removeText, const std::string& commandString);

// The customize dialog's state: the buttons on the toolbar in order, and the ones it offers.
class ToolbarLayoutEdit {
public:
    // resource: every button of the toolbar resource in order (0 for separators).
    ToolbarLayoutEdit(std::vector<std::uint32_t> resource, std::vector<std::uint32_t> current);

    const std::vector<std::uint32_t>& Current() const { return m_current; }
    // A separator first, then the resource buttons that are not on the toolbar, in resource
    // order.
    std::vector<std::uint32_t> Available() const;
    // Inserts before position (at the end when position is past it); a button that is on the
    // toolbar already, or that the resource does not have, is refused.
    bool Insert(std::size_t position, std::uint32_t id);
    bool Remove(std::size_t position);
    // Moves the button at position one place up (-1) or down (+1).
    bool Move(std::size_t position, int by);
    void Reset(std::vector<std::uint32_t> layout) { m_current = std::move(layout); }

private:
    std::vector<std::uint32_t> m_resource;
    std::vector<std::uint32_t> m_current;
};
