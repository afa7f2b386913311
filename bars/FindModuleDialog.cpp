// Kestrum - process viewer and task manager.
#include "bars/FindModuleDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "res/StringTable.h"
#include "shell/DialogDrag.h"
#include "shell/Settings.h"

// Builds the prompt around an editable combo box filled from the caller's history, with its text
// field left empty. OK stores the typed text in m_template, which stays empty after a cancel. The
// destructor writes back through the history reference, so that list must outlive the dialog.
CFindModuleDialog::CFindModuleDialog(HistoryList& history, QWidget* parent)
    : QDialog(parent), m_history(history)
{
    new CDialogDragger(this);
    setWindowTitle(QString::fromStdString(LoadString(ids::IDS_FIND_MODULE_TITLE)));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromStdString(LoadString(ids::IDS_FIND_MODULE_PROMPT)), this));
    m_combo = new QComboBox(this);
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setMinimumWidth(260);
    FillComboFromList(*m_combo, history);
    // The drop-down's list is sorted alphabetically.
    m_combo->model()->sort(0);
    m_combo->setEditText(QString());
    layout->addWidget(m_combo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

CFindModuleDialog::~CFindModuleDialog()
{
    // The combo is a child widget, deleted only by the base destructor after this body, so it can
    // still be read here.
    AddComboToList(*m_combo, m_history);
}

void CFindModuleDialog::accept()
{
    // Stored before the base call, whose accepted signal may lead a handler to ask for the text.
    m_template = m_combo->currentText();
    QDialog::accept();
}

void CFindModuleDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_popupPosted)
        return;
    m_popupPosted = true;
    // Runs on the next turn of the event loop, and is dropped if the dialog is deleted first.
    QTimer::singleShot(0, this, [this] {
        m_combo->setFocus();
        if (m_combo->count() > 0)
            m_combo->showPopup();
    });
}
