// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Dragging a dialog by a press anywhere on its free area.
#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Lets the user move a window by pressing the left button anywhere on its free area (where no
// control takes the press), as every dialog of the program moves. The window system moves it
// as for a drag by the title bar; where it cannot (offscreen, some Wayland compositors), the
// window follows the pointer. Owned by the window.
class CDialogDragger : public QObject {
    Q_OBJECT
public:
    explicit CDialogDragger(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    bool m_dragging = false;
    QPoint m_offset;  // from the frame's top-left corner to the pointer, global pixels
};
