// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The external viewers in a context menu: their items, and running the chosen one.
#pragma once

#include "res/CommandIds.h"
#include "tools/Viewers.h"

class QMenu;
class QWidget;

// Appends the viewers of GetViewerList() to a context menu: a separator, then one item per
// viewer with the command id firstId + index (tagged with SetCommandOf) and its effective menu
// text. An empty list appends nothing, not even the separator. Items whose id lies above
// lastId, beyond the range the hosts handle, are shown disabled.
void AppendViewerMenu(QMenu* menu, cmd::Id firstId = cmd::ID_VIEWER_FIRST,
                      cmd::Id lastId = cmd::ID_VIEWER_LAST);

// Runs the viewer behind a command id a context menu returned (index id - firstId of a fresh
// GetViewerList()), and reports a failure in the program's message box. True when the id was a
// viewer's (started or not); a stale or foreign id does nothing.
bool RunViewerCommand(cmd::Id id, const ViewerContext& context, QWidget* owner = nullptr,
                      cmd::Id firstId = cmd::ID_VIEWER_FIRST);
