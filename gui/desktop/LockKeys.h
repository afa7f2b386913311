// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The state of Caps Lock, Num Lock and Scroll Lock as the keyboard's indicators show it.
#pragma once

// The state of the lock keys as the keyboard's indicators show it.
struct LockKeyState {
    bool known = false;  // false where the window system cannot tell
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

LockKeyState QueryLockKeys();
