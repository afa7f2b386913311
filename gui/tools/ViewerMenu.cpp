// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The external viewers in a context menu: their items, and running the chosen one.
#include "ViewerMenu.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>

#include "CommandRouter.h"
#include "res/StringTable.h"

// Numbers the viewers by position so that a menu command can find its way back: an item's id is
// firstId plus its index, and running a command subtracts firstId again. Both functions fetch the
// list anew and the id carries nothing but the position, so they must be given the same firstId.
void AppendViewerMenu(QMenu* menu, cmd::Id firstId, cmd::Id lastId)
{
    if (menu == nullptr)
        return;
    const ViewerList& list = GetViewerList();
    if (list.Empty())
        return;
    menu->addSeparator();
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const cmd::Id id = firstId + static_cast<cmd::Id>(i);
        QAction* action =
            menu->addAction(QString::fromStdString(list.entries[i].EffectiveMenuText()));
        SetCommandOf(action, id);
        action->setEnabled(id <= lastId);
    }
}

bool RunViewerCommand(cmd::Id id, const ViewerContext& context, QWidget* owner, cmd::Id firstId)
{
    // Tested before the subtraction, which would turn an id below firstId into a huge index.
    if (id < firstId)
        return false;
    const ViewerList& list = GetViewerList();
    const std::size_t index = id - firstId;
    if (index >= list.Size())
        return false;
    const ViewerEntry entry = list.entries[index];
    const ViewerLaunch launch = RunViewer(entry, context);
    if (!launch.started) {
        QMessageBox box(
            QMessageBox::Critical, QString::fromStdString(LoadString(ids::IDS_APP_TITLE)),
            QString::fromStdString(ViewerFailureText(entry, launch)), QMessageBox::Ok, owner);
        box.exec();
    }
    return true;
}
