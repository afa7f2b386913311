// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process list's filter field: its placeholder, the text it hands the view, its keys.
#include "ProcessFilterEdit.h"

#include <QKeyEvent>

#include "ProcessView.h"
#include "res/StringTable.h"

// Hands every text change to the view through the textChanged connection, so the key handler needs
// no filter call of its own; it only decides which keys end the typing and return the focus to the
// list.
CProcessFilterEdit::CProcessFilterEdit(CProcessView& view, QWidget* parent)
    : QLineEdit(parent), m_view(view)
{
    setObjectName(QStringLiteral("ProcessFilter"));
    setPlaceholderText(QString::fromStdString(LoadString(ids::IDS_FILTER_PLACEHOLDER)));
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, &m_view, &CProcessView::SetFilterText);
    m_view.SetFilterEdit(this);
}

void CProcessFilterEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Clearing non-empty text emits textChanged, so the view drops its filter before it gets
        // the focus.
        clear();
        m_view.setFocus(Qt::ShortcutFocusReason);
        event->accept();
        return;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_view.setFocus(Qt::ShortcutFocusReason);
        event->accept();
        return;
    default: QLineEdit::keyPressEvent(event);
    }
}
