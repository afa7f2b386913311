// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Keeping a window of a given size wholly on a screen area.
#pragma once

// A top-left corner in screen coordinates.
struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Where a window of width x height goes when it is wanted at p on an area of areaWidth x
// areaHeight (coordinates relative to the area): a negative coordinate becomes 0, then each one
// is lowered so that the whole window stays on the area. A window larger than the area keeps
// its top-left corner at 0.
inline ScreenPoint ClampToArea(ScreenPoint p, int width, int height, int areaWidth, int areaHeight)
{
    auto clamp = [](int v, int size, int area) {
        if (v < 0)
            v = 0;
        if (v > area - size)
            v = area - size;
        return v < 0 ? 0 : v;
    };
    return {clamp(p.x, width, areaWidth), clamp(p.y, height, areaHeight)};
}
