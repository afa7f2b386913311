// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Configure External Viewers dialog: editing entries, the macro picker, Browse, saving on OK.
#include "ViewersDialog.h"
#include "DialogDrag.h"

#include <cerrno>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "FileDialogEx.h"
#include "res/StringTable.h"
#include "util/Format.h"
#include "util/NumberFormat.h"

namespace {

// The picker's actions carry this base plus the macro's index as their data. An action without
// data reads as 0, which falls below the range PickMacro accepts.
constexpr int kFirstMacroId = 1000;

// The order is the picker's order and the index that MacroText and InsertMacro take, so a new
// macro needs a matching kMacroCount.
const char* const kMacros[CViewersDialog::kMacroCount] = {
    "%PATH%", "%SHORTPATH%", "%LONGPATH%", "%PID%", "%TID%", "%PITID%",
};

QString ToQt(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

// The dialog keeps a reference to the caller's list, which must outlive it. Edits go into that
// list as they are typed, not on OK, so a caller that wants Cancel to undo them must pass a copy.
CViewersDialog::CViewersDialog(ViewerList& list, QWidget* parent) : QDialog(parent), m_list(list)
{
    new CDialogDragger(this);
    setWindowTitle(tr("Configure External Viewers"));
    m_combo = new QComboBox(this);
    m_combo->setEditable(true);
    // Enter in an editable combo would otherwise add an item that has no list entry behind it, and
    // item k would no longer stand for entry k.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    // The default completer would fill in another viewer's name while the user types a new one.
    m_combo->setCompleter(nullptr);
    m_combo->setMinimumContentsLength(30);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_path = new QLineEdit(this);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_commandLine = new QLineEdit(this);
    m_macros = new QPushButton(QStringLiteral("..."), this);
    // Clicking the picker leaves the focus, and so the selection, in the command line.
    m_macros->setFocusPolicy(Qt::NoFocus);
    m_add = new QPushButton(tr("Add"), this);
    m_remove = new QPushButton(tr("Remove"), this);
    m_ok = new QPushButton(tr("OK"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    // Push buttons in a dialog are auto-default, so the focused one would take Enter. With that
    // off, Enter goes to OK.
    for (QPushButton* button : {m_browse, m_macros, m_add, m_remove, m_cancel})
        button->setAutoDefault(false);
    m_ok->setDefault(true);
    const int narrow = m_browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12;
    m_browse->setFixedWidth(narrow);
    m_macros->setFixedWidth(narrow);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Command"), this), 0, 0);
    grid->addWidget(m_combo, 1, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Application Path"), this), 2, 0);
    grid->addWidget(m_path, 3, 0);
    grid->addWidget(m_browse, 3, 1);
    grid->addWidget(new QLabel(tr("Command Line"), this), 4, 0);
    grid->addWidget(m_commandLine, 5, 0);
    grid->addWidget(m_macros, 5, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 0, 2, 6, 1);

    // activated fires only for the user's choice. Code that calls setCurrentIndex must call
    // ShowEntry itself to load the two fields.
    connect(m_combo, &QComboBox::activated, this, [this](int index) { ShowEntry(index); });
    // textEdited leaves out text set by code, so filling the combo or changing its index renames
    // nothing.
    connect(m_combo->lineEdit(), &QLineEdit::textEdited, this, &CViewersDialog::OnNameEdited);
    // textChanged also reports setText, which is how a browsed path gets into the entry. Loading
    // an entry fires it too, hence m_loading.
    connect(m_path, &QLineEdit::textChanged, this, &CViewersDialog::OnPathChanged);
    connect(m_commandLine, &QLineEdit::textChanged, this, &CViewersDialog::OnCommandLineChanged);
    // Changes without the focus are ignored, so the user's last selection survives a move to
    // another control. With "12" selected in "-p 12" it stores start 3 and length 2; with only a
    // caret, its position and length 0.
    auto rememberSelection = [this] {
        if (!m_commandLine->hasFocus())
            return;
        if (m_commandLine->hasSelectedText()) {
            m_selectionStart = m_commandLine->selectionStart();
            m_selectionLength = m_commandLine->selectionLength();
        } else {
            m_selectionStart = m_commandLine->cursorPosition();
            m_selectionLength = 0;
        }
    };
    connect(m_commandLine, &QLineEdit::selectionChanged, this, rememberSelection);
    connect(m_commandLine, &QLineEdit::cursorPositionChanged, this, rememberSelection);
    connect(m_browse, &QPushButton::clicked, this, &CViewersDialog::BrowseApplication);
    connect(m_macros, &QPushButton::clicked, this, &CViewersDialog::PickMacro);
    connect(m_add, &QPushButton::clicked, this, &CViewersDialog::AddViewer);
    connect(m_remove, &QPushButton::clicked, this, &CViewersDialog::RemoveViewer);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    FillCombo();
    m_combo->setCurrentIndex(0);
    ShowEntry(0);
    UpdateControls();
}

QString CViewersDialog::MacroText(int index)
{
    return index >= 0 && index < kMacroCount ? QString::fromLatin1(kMacros[index]) : QString();
}

// Rebuilds all items from the list. Clearing loses the current index, so callers select a row
// afterwards. The controls are updated only once the items are back: a combo disabled in between
// would lose the focus in the middle of a rename.
void CViewersDialog::FillCombo()
{
    m_combo->clear();
    for (const ViewerEntry& entry : m_list.entries)
        m_combo->addItem(ToQt(entry.EffectiveMenuText()));
    UpdateControls();
}

// Returns -1 when nothing is selected or the combo's index has no entry in the list; callers must
// test for it before indexing.
int CViewersDialog::SelectedEntry() const
{
    const int index = m_combo->currentIndex();
    return index >= 0 && static_cast<std::size_t>(index) < m_list.Size() ? index : -1;
}

void CViewersDialog::ShowEntry(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_list.Size())
        return;
    // Both setText calls emit textChanged. The flag keeps the handlers from writing the loaded
    // text back into the selected entry.
    m_loading = true;
    m_path->setText(ToQt(m_list.entries[index].applicationPath));
    m_commandLine->setText(ToQt(m_list.entries[index].commandLine));
    m_loading = false;
}

void CViewersDialog::UpdateControls()
{
    const bool any = m_combo->count() > 0;
    // Add, OK and Cancel are not in this group, so an empty list can still be extended, saved or
    // left.
    for (QWidget* w : std::initializer_list<QWidget*>{m_combo, m_path, m_browse, m_remove,
                                                      m_commandLine, m_macros})
        w->setEnabled(any);
}

void CViewersDialog::OnNameEdited(const QString& text)
{
    const int index = SelectedEntry();
    if (m_combo->count() == 0 || index < 0)
        return;
    m_list.entries[index].menuText = text.toStdString();
    // The item's text is refreshed once the edit is through, as a posted message would be.
    QTimer::singleShot(0, this, [this, index] { OnRenamed(index); });
}

// Selecting the item again replaces the edit's text and moves the caret to its end. A user typing
// after the fourth letter of "Notepad" would jump from 4 to 7 at each key, so the position is
// saved first and put back last.
void CViewersDialog::OnRenamed(int index)
{
    const int start = m_combo->lineEdit()->hasSelectedText()
                          ? m_combo->lineEdit()->selectionStart()
                          : m_combo->lineEdit()->cursorPosition();
    FillCombo();
    m_combo->setCurrentIndex(index);
    m_combo->lineEdit()->setCursorPosition(start);
}

void CViewersDialog::OnPathChanged(const QString& text)
{
    const int index = SelectedEntry();
    if (m_loading || index < 0)
        return;
    m_list.entries[index].applicationPath = text.toStdString();
}

void CViewersDialog::OnCommandLineChanged(const QString& text)
{
    const int index = SelectedEntry();
    if (m_loading || index < 0)
        return;
    m_list.entries[index].commandLine = text.toStdString();
}

void CViewersDialog::AddViewer()
{
    const std::string name = tr("Menu Command").toStdString();
    // The entry goes in before its combo item, so SelectedEntry finds the new index inside the
    // list.
    m_list.entries.push_back({std::string(), name, std::string()});
    m_combo->addItem(ToQt(name));
    m_combo->setCurrentIndex(m_combo->count() - 1);
    ShowEntry(m_combo->count() - 1);
    UpdateControls();
}

void CViewersDialog::RemoveViewer()
{
    const int index = SelectedEntry();
    if (index < 0)
        return;
    const QString prompt = ToQt(StrFormat(LoadString(ids::IDS_REMOVE_HANDLER_PROMPT).c_str(),
                                          m_combo->itemText(index).toStdString().c_str()));
    QMessageBox box(QMessageBox::Question, ToQt(LoadString(ids::IDS_APP_TITLE)), prompt,
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    if (box.exec() != QMessageBox::Ok)
        return;
    // Later entries move down by one, entry 2 becoming entry 1 when entry 1 goes, so the combo is
    // rebuilt and the first viewer selected.
    m_list.entries.erase(m_list.entries.begin() + index);
    FillCombo();
    m_combo->setCurrentIndex(0);
    ShowEntry(0);
}

void CViewersDialog::InsertMacro(int index)
{
    const QString macro = MacroText(index);
    if (macro.isEmpty())
        return;
    const int length = static_cast<int>(m_commandLine->text().size());
    // The text may have become shorter since the selection was remembered, so both values are
    // clamped. Start 10 and length 4 on a text of 6 characters become 6 and 0, and the macro is
    // appended.
    const int start = std::min(m_selectionStart, length);
    m_commandLine->setSelection(start, std::min(m_selectionLength, length - start));
    m_commandLine->insert(macro);
    m_commandLine->setFocus();
}

void CViewersDialog::PickMacro()
{
    // Below the command line, under the end of its selection.
    const QRect caret = m_commandLine->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint at = m_commandLine->mapToGlobal(QPoint(caret.left(), m_commandLine->height()));
    QMenu menu(m_commandLine);
    for (int k = 0; k < kMacroCount; ++k)
        menu.addAction(MacroText(k))->setData(kFirstMacroId + k);
    const QAction* chosen = menu.exec(at);
    if (chosen == nullptr)
        return;
    const int id = chosen->data().toInt();
    // The third item, for example, carries 1002 and gives index 2, "%LONGPATH%".
    if (id >= kFirstMacroId && id < kFirstMacroId + kMacroCount)
        InsertMacro(id - kFirstMacroId);
}

void CViewersDialog::BrowseApplication()
{
    const QString path = BrowseForProgram(this, m_path->text());
    // An empty result keeps the present path. A new one reaches the list entry through
    // OnPathChanged.
    if (!path.isEmpty())
        m_path->setText(path);
}

int ConfigureViewers(QWidget* parent)
{
    // The dialog edits a copy: the list in memory is kept between menus, so a cancelled
    // dialog must leave it as the file has it.
    ViewerList edited = GetViewerList();
    CViewersDialog dialog(edited, parent);
    const int result = dialog.exec();
    if (result != QDialog::Accepted)
        return result;
    const std::string path = GetViewersSavePath();
    // Cleared so that a failure which sets no errno is not reported with the reason of some
    // earlier call.
    errno = 0;
    if (!SaveViewers(edited, path)) {
        // Saved at once, because loading strings and building the message box can change errno.
        const int error = errno;
        QMessageBox box(QMessageBox::Warning, ToQt(LoadString(ids::IDS_APP_TITLE)),
                        ToQt(StrFormat(LoadString(ids::IDS_CANNOT_WRITE).c_str(), path.c_str(),
                                       GetSystemErrorText(error).c_str())),
                        QMessageBox::Ok, parent);
        box.exec();
    }
    // Read back from the file, which a successful save has replaced.
    GetViewerList();
    // Still Accepted after a failed save; the message box is the only sign of the failure.
    return result;
}
