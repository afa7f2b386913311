// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Dragging a dialog by its free area: the window system's move, else following the pointer.
#include "DialogDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

// Moves a window by filtering its own mouse events. A left press first asks the window system to
// take over; only if that fails do the later move and release events do the work, sharing
// m_dragging and m_offset.
CDialogDragger::CDialogDragger(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool CDialogDragger::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        e->accept();
        if (m_window->windowHandle() && m_window->windowHandle()->startSystemMove())
            return true;
        m_dragging = true;
        // Frame coordinates match what move() expects. With the pointer at (500, 300) and the
        // frame at (420, 250) the offset is (80, 50); a pointer at (510, 310) then puts the frame
        // at (430, 260).
        m_offset = e->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_dragging || !(e->buttons() & Qt::LeftButton))
            return false;
        m_window->move(e->globalPosition().toPoint() - m_offset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_dragging) {
            m_dragging = false;
            return true;
        }
        return false;
    default: return false;
    }
}
