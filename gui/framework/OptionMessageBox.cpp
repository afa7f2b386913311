// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The message box with check boxes: splitting the labels, the layout, the call from other threads.
#include "OptionMessageBox.h"
#include "DialogDrag.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

#include <vector>

#include "util/ScreenPlacement.h"

// Shows a modal message box with optional check boxes and returns the button that closed it.
// OptionMessageBox picks the thread: on the GUI thread it runs the box directly, otherwise it
// queues the work there and blocks. ShowOnThisThread then splits the labels, builds a COptionBox,
// places it if a point was given, runs it, and copies the check states and the answer out. A check
// box is known throughout by its index in the split label list, so the checked and disabled sets
// must use those indices.
QStringList SplitOptionLabels(const QString& options)
{
    QStringList out;
    // Splitting an empty string yields one empty piece, which the loop would keep as a check box
    // without a label.
    if (options.isEmpty())
        return out;
    const QStringList pieces = options.split(QLatin1Char('\n'));
    // Skipped pieces take no index: "A\n\nB\n" gives A as 0 and B as 1, while "\nA" gives an empty
    // label as 0 and A as 1.
    for (int i = 0; i < pieces.size(); ++i)
        if (i == 0 || !pieces[i].isEmpty())
            out.push_back(pieces[i]);
    return out;
}

namespace {

QIcon StandardIcon(QMessageBox::Icon icon)
{
    QStyle* style = QApplication::style();
    switch (icon) {
    case QMessageBox::Information: return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case QMessageBox::Warning: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case QMessageBox::Critical: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case QMessageBox::Question: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    default: return {};
    }
}

// The dialog keeps its answer in its own members instead of the exec() code, because the caller
// needs to know which button was pressed. Read Result and CheckedSet after exec() has returned and
// before the box is destroyed.
class COptionBox : public QDialog {
public:
    COptionBox(QWidget* owner, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
               const QString& text, const QString& caption, const QStringList& labels,
               const std::set<int>& checked, const std::set<int>& disabled)
        : QDialog(owner)
    {
        new CDialogDragger(this);
        setObjectName(QString::fromLatin1(kOptionBoxName));
        setWindowTitle(caption);
        auto* outer = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        if (icon != QMessageBox::NoIcon) {
            auto* iconLabel = new QLabel(this);
            iconLabel->setPixmap(StandardIcon(icon).pixmap(32, 32));
            iconLabel->setAlignment(Qt::AlignTop);
            top->addWidget(iconLabel);
        }
        auto* textLabel = new QLabel(text, this);
        textLabel->setObjectName(QString::fromLatin1(kOptionBoxTextName));
        // Without this the label would guess the format and could render text containing tags as
        // rich text.
        textLabel->setTextFormat(Qt::PlainText);
        // The limit is inclusive: 60 characters are bold, 61 are not.
        if (text.size() <= kOptionBoxBoldTextMax) {
            QFont bold = textLabel->font();
            bold.setWeight(QFont::Bold);
            textLabel->setFont(bold);
        }
        top->addWidget(textLabel, 1);
        outer->addLayout(top);
        for (int i = 0; i < labels.size(); ++i) {
            auto* box = new QCheckBox(labels[i], this);
            box->setObjectName(QStringLiteral("option%1").arg(i));
            // Indices in either set that match no label have no effect.
            box->setChecked(checked.count(i) != 0);
            box->setEnabled(disabled.count(i) == 0);
            outer->addWidget(box);
            m_boxes.push_back(box);
        }
        // The two classes have separate enums with the same values for the standard buttons, so
        // the cast through int keeps the choice.
        auto* row = new QDialogButtonBox(
            QDialogButtonBox::StandardButtons(static_cast<int>(buttons)), this);
        row->setCenterButtons(true);
        connect(row, &QDialogButtonBox::clicked, this, [this, row](QAbstractButton* b) {
            // Recorded before accept(), which ends exec(). Cancel and No also go through accept(),
            // so the dialog code does not tell the buttons apart.
            m_result = static_cast<int>(row->standardButton(b));
            accept();
        });
        outer->addWidget(row);
        // The layout holds the dialog at its size hint, so the user cannot resize it.
        outer->setSizeConstraint(QLayout::SetFixedSize);
        m_result = QMessageBox::NoButton;
        // Esc and the close box answer like the box's escape button would.
        if (buttons & QMessageBox::Cancel)
            m_escape = QMessageBox::Cancel;
        else if (buttons & QMessageBox::No)
            m_escape = QMessageBox::No;
        else if (buttons & QMessageBox::Ok)
            m_escape = QMessageBox::Ok;
    }

    // Closing without a click leaves m_result at NoButton, and the escape answer stands in. Esc on
    // Yes, No and Cancel gives Cancel, on Yes and No gives No, and on Yes alone gives NoButton.
    int Result() const { return m_result == QMessageBox::NoButton ? m_escape : m_result; }

    // Boxes that are disabled but checked are included.
    std::set<int> CheckedSet() const
    {
        std::set<int> out;
        for (std::size_t i = 0; i < m_boxes.size(); ++i)
            if (m_boxes[i]->isChecked())
                out.insert(static_cast<int>(i));
        return out;
    }

private:
    // In label order, so a position here is the option's index. The dialog owns the widgets as
    // their parent.
    std::vector<QCheckBox*> m_boxes;
    int m_result = QMessageBox::NoButton;
    int m_escape = QMessageBox::NoButton;
};

int ShowOnThisThread(QWidget* owner, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                     const QString& text, const QString& caption, const QString& options,
                     std::set<int>& checked, const std::set<int>& disabled, int x, int y)
{
    const QStringList labels = SplitOptionLabels(options);
    COptionBox box(owner, icon, buttons, text, caption, labels, checked, disabled);
    // Gives the box its final size before it is shown, since the clamping below measures it.
    box.adjustSize();
    // Only the pair (-1, -1) means no position; (-1, 50) is a point and is clamped like the
    // others.
    if (x != -1 || y != -1) {
        const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
        const QSize size = box.frameGeometry().size();
        const ScreenPoint p =
            ClampToArea({x, y}, size.width(), size.height(), area.width(), area.height());
        // The clamp knows only the area's width and height, so its result counts from the area's
        // corner. With an area starting at (0, 30), a clamped point of (100, 50) lands at (100,
        // 80).
        box.move(area.left() + p.x, area.top() + p.y);
    }
    box.exec();
    // Written back whichever button closed the box, Cancel included. Without labels the caller's
    // set is kept instead of being emptied.
    if (!labels.isEmpty())
        checked = box.CheckedSet();
    return box.Result();
}

}  // namespace

int OptionMessageBox(QWidget* owner, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                     const QString& text, const QString& caption, const QString& options,
                     std::set<int>& checked, const std::set<int>& disabled, int x, int y)
{
    // Without an application object no widget can exist; checked stays as it was.
    if (!qApp)
        return QMessageBox::NoButton;
    // This case must be taken first: a blocking queued call to one's own thread would deadlock.
    if (QThread::currentThread() == qApp->thread())
        return ShowOnThisThread(owner, icon, buttons, text, caption, options, checked, disabled, x,
                                y);
    int result = QMessageBox::NoButton;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            // The owner is replaced by nullptr, whatever was passed. Capturing by reference works
            // because the caller's frame stays blocked until this has finished, but the GUI thread
            // must be processing events: if it is waiting for the calling thread, neither
            // continues.
            result = ShowOnThisThread(nullptr, icon, buttons, text, caption, options, checked,
                                      disabled, x, y);
        },
        Qt::BlockingQueuedConnection);
    return result;
}
