// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// No system menu of the program's: the window manager owns the title bar's menu.
#include "SystemMenu.h"

bool AddSystemMenuItems(QWidget*, const std::vector<SystemMenuItem>&,
                        std::function<void(std::uint32_t)>)
{
    return false;
}

bool TakeMinimizeCommand(QWidget*, std::function<bool()>)
{
    return false;
}
