// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The offered signals' names and labels, and the parser of a signal's name or number.
#include "sysinfo/ProcessSignals.h"

#include "util/Format.h"

namespace {

// Looks signals up in the table of offered ones, by number for names and labels and by text for
// the parser. The number check, the name and the label share one search, and the parser puts a
// typed number through that same check, so a signal missing from the table is refused everywhere.
// Nothing here sends a signal or keeps state.
const SignalEntry* FindSignal(int number)
{
    for (const SignalEntry& e : kOfferedSignals)
        if (e.number == number)
            return &e;
    // A found entry points into the constant table, so it stays valid; null means not offered.
    return nullptr;
}

char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

}  // namespace

bool IsOfferedSignal(int number)
{
    return FindSignal(number) != nullptr;
}

std::string SupportedSignalNames()
{
    std::string names;
    for (const SignalEntry& e : kOfferedSignals) {
        if (!IsSignalSupported(e.number))
            continue;
        if (!names.empty())
            names += ", ";
        names += e.name;
    }
    return names;
}

std::string SignalName(int number)
{
    const SignalEntry* e = FindSignal(number);
    return e ? e->name : std::string();
}

std::string SignalLabel(int number)
{
    const SignalEntry* e = FindSignal(number);
    return e ? StrFormat("%s (%d)", e->name, e->number) : std::string();
}

std::optional<int> ParseSignal(std::string_view text)
{
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    if (text[0] >= '0' && text[0] <= '9') {
        // Every offered number has at most two digits; more would only be leading zeros.
        if (text.size() > 3)
            return std::nullopt;
        int value = 0;
        for (char c : text) {
            if (c < '0' || c > '9')
                return std::nullopt;
            // At most three digits get here, so the value cannot overflow: "015" gives 1, then 15,
            // and is accepted as TERM.
            value = value * 10 + (c - '0');
        }
        if (IsOfferedSignal(value))
            return value;
        return std::nullopt;
    }
    std::string_view name = text;
    // The prefix is dropped once and only when something follows it: "sigterm" leaves "term",
    // while a bare "SIG" stays whole and matches no entry.
    if (name.size() > 3 && EqualsNoCase(name.substr(0, 3), "SIG"))
        name.remove_prefix(3);
    for (const SignalEntry& e : kOfferedSignals)
        if (EqualsNoCase(name, e.name))
            return e.number;
    return std::nullopt;
}
