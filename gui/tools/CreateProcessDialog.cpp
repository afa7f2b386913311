// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Create Process dialog: the sorted history, Browse, Run, the settings written when it closes.
#include "CreateProcessDialog.h"
#include "DialogDrag.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "FileDialogEx.h"
#include "GuiUtil.h"
#include "Settings.h"
#include "res/StringTable.h"
#include "tools/ProcessLauncher.h"

namespace {

// The drop-down's list keeps its items in case-insensitive order, as a sorted Windows combo box.
void SortComboItems(QComboBox& combo)
{
    // The items are copied out first because the list is rebuilt from scratch below. Items that
    // differ only in case compare equal and keep their order: "b", "A", "a" becomes "A", "a", "b".
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // Clearing an editable combo box empties its text, and filling it again selects the first
    // item, so the user's text is kept aside and put back last.
    const QString text = combo.currentText();
    combo.clear();
    combo.addItems(items);
    combo.setEditText(text);
}

}  // namespace

CCreateProcessDialog::CCreateProcessDialog(QWidget* parent) : QDialog(parent)
{
    new CDialogDragger(this);
    setWindowTitle(tr("Create Process"));
    m_combo = new QComboBox(this);
    m_combo->setEditable(true);
    // Enter in the edit field must not add the typed text to the list, and without a completer the
    // text that runs is exactly what was typed.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setCompleter(nullptr);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(40);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_browse = new QPushButton(QStringLiteral("…"), this);
    // Push buttons in a dialog take over Enter when focused unless this is off; Browse and Close
    // give it up so that Enter stays with Run.
    m_browse->setAutoDefault(false);
    m_browse->setFixedWidth(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("……")) + 12);

    auto* group = new QGroupBox(tr("Create Process"), this);
    m_direct = new QRadioButton(tr("Run the File as a Program"), group);
    m_shell = new QRadioButton(tr("Open with the Default Application"), group);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_direct);
    groupLayout->addWidget(m_shell);

    m_run = new QPushButton(tr("Run"), this);
    m_run->setDefault(true);
    m_close = new QPushButton(tr("Close"), this);
    m_close->setAutoDefault(false);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_run);
    buttons->addWidget(m_close);
    buttons->addStretch();
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_combo, 0, 0);
    layout->addWidget(m_browse, 0, 1);
    layout->addWidget(group, 1, 0, 1, 2);
    layout->addLayout(buttons, 0, 2, 2, 1);

    const CSettings& settings = GetSettings();
    FillComboFromList(*m_combo, settings.processHistory);
    SortComboItems(*m_combo);
    // Filling and sorting can leave a history entry in the field; the dialog opens with no text
    // instead.
    m_combo->setEditText(QString());
    (settings.processCreatingOptions == 1 ? m_shell : m_direct)->setChecked(true);

    connect(m_combo, &QComboBox::editTextChanged, this, &CCreateProcessDialog::OnTextChanged);
    connect(m_browse, &QPushButton::clicked, this, &CCreateProcessDialog::Browse);
    connect(m_run, &QPushButton::clicked, this, [this] { Run(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // The text was set before the signal was connected, so the tooltip and the Run button get
    // their first state here.
    OnTextChanged(m_combo->currentText());
}

CCreateProcessDialog::~CCreateProcessDialog()
{
    // The child widgets still exist here, since the base class deletes them after this body, so
    // their state can be read.
    CSettings& settings = GetSettings();
    settings.processCreatingOptions = static_cast<std::uint32_t>(LaunchWayValue());
    AddComboToList(*m_combo, settings.processHistory);
}

int CCreateProcessDialog::LaunchWayValue() const
{
    // The number is also the stored setting: 1 is the default application, 0 a direct start. The
    // constructor takes any stored value other than 1 as direct.
    return m_shell->isChecked() ? 1 : 0;
}

void CCreateProcessDialog::OnTextChanged(const QString& text)
{
    m_combo->setToolTip(text);
    m_run->setEnabled(!text.isEmpty());
}

bool CCreateProcessDialog::Run()
{
    // Run can be called without the button, so the empty text that disables the button is refused
    // here too.
    const QString text = m_combo->currentText();
    if (text.isEmpty())
        return false;
    const std::string program = text.toStdString();
    const LaunchResult result = LaunchProcess(
        program, LaunchWayValue() == 1 ? LaunchWay::DefaultHandler : LaunchWay::Direct);
    if (result.started) {
        reject();
        return true;
    }
    ShowWarningMessage(this, QString::fromStdString(CreateProcessFailureText(program, result)));
    return false;
}

void CCreateProcessDialog::AddBrowsedPath(const QString& path)
{
    m_combo->addItem(path);
    // Sorting restores the text from before, so the new path becomes the text only afterwards.
    SortComboItems(*m_combo);
    m_combo->setEditText(path);
}

void CCreateProcessDialog::Browse()
{
    const QString path = BrowseForProgram(this, m_combo->currentText());
    // An empty path leaves both list and text as they were.
    if (!path.isEmpty())
        AddBrowsedPath(path);
}
