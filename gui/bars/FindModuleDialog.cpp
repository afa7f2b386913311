// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Find Module dialog: the field's focus, the drop-down on request, the history kept at close.
#include "FindModuleDialog.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "DialogDrag.h"
#include "Settings.h"
#include "res/StringTable.h"

CFindModuleDialog::CFindModuleDialog(HistoryList& history, QWidget* parent)
    : QDialog(parent), m_history(history)
{
    new CDialogDragger(this);
    setWindowTitle(QString::fromStdString(LoadString(ids::IDS_FIND_MODULE_TITLE)));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QString::fromStdString(LoadString(ids::IDS_FIND_MODULE_PROMPT)), this));
    m_combo = new QComboBox(this);
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    // No inline completion: it would fill the field with a history entry while the user types,
    // and Enter would then search for that entry instead of what was typed.
    m_combo->setCompleter(nullptr);
    m_combo->setMinimumWidth(260);
    FillComboFromList(*m_combo, history);
    // The drop-down's list is sorted alphabetically, as users read it: without regard to case.
    QStringList entries;
    for (int i = 0; i < m_combo->count(); ++i)
        entries << m_combo->itemText(i);
    std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    m_combo->clear();
    m_combo->addItems(entries);
    m_combo->setEditText(QString());
    m_combo->installEventFilter(this);
    m_combo->lineEdit()->installEventFilter(this);
    layout->addWidget(m_combo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

CFindModuleDialog::~CFindModuleDialog()
{
    AddComboToList(*m_combo, m_history);
}

void CFindModuleDialog::accept()
{
    m_template = m_combo->currentText();
    QDialog::accept();
}

void CFindModuleDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_focusPosted)
        return;
    m_focusPosted = true;
    QTimer::singleShot(0, this, [this] { m_combo->setFocus(); });
}

bool CFindModuleDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Down opens the history rather than stepping the field through its entries.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (key->key() == Qt::Key_Down && plain && m_combo->count() > 0) {
            m_combo->showPopup();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
