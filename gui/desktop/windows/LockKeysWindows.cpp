// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The lock keys' state on Windows: the toggle bit of each key as the system keeps it.
#include "LockKeys.h"

#include <windows.h>

// GetKeyState's low bit is the key's toggle state, which the keyboard's indicators show.
LockKeyState QueryLockKeys()
{
    LockKeyState state;
    state.known = true;
    state.caps = (::GetKeyState(VK_CAPITAL) & 1) != 0;
    state.num = (::GetKeyState(VK_NUMLOCK) & 1) != 0;
    state.scroll = (::GetKeyState(VK_SCROLL) & 1) != 0;
    return state;
}
