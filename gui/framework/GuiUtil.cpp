// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Small GUI services: the clipboard, the main window, the program's message boxes, the beep.
#include "GuiUtil.h"

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QThread>

#include <mutex>

#include "res/StringTable.h"

bool SetClipboardText(const QString& text)
{
    // The clipboard belongs to the GUI thread; another thread would race the platform's own.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    auto* data = new QMimeData;
    data->setText(text);
    clipboard->setMimeData(data, QClipboard::Clipboard);
    // QClipboard's setter returns nothing, and ownsClipboard() is no answer either: on X11 it
    // stays true when the server ignored the request (Qt only logs "Cannot set X11 selection
    // owner"). What Qt does report is the data the clipboard holds now: our own object exactly
    // when the platform took it (on X11, Qt asks the server who owns CLIPBOARD, one round
    // trip, and gives another owner's data otherwise). The object is compared, never read.
    return clipboard->mimeData(QClipboard::Clipboard) == data;
}

QWidget* GetMainWindow()
{
    if (!qApp || QThread::currentThread() != qApp->thread())
        return nullptr;
    QWidget* first = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow*>(w))
            continue;
        if (w->isVisible())
            return w;
        if (!first)
            first = w;
    }
    return first;
}

namespace {

void ShowMessage(QWidget* owner, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, QString::fromStdString(LoadString(ids::IDS_APP_TITLE)), text,
                    QMessageBox::Ok, owner);
    box.exec();
}

}  // namespace

void ShowWarningMessage(QWidget* owner, const QString& text)
{
    ShowMessage(owner, QMessageBox::Warning, text);
}

void ShowInformationMessage(QWidget* owner, const QString& text)
{
    ShowMessage(owner, QMessageBox::Information, text);
}

namespace {

std::mutex& BeepMutex()
{
    static std::mutex m;
    return m;
}

std::function<void()>& BeepHandler()
{
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void SetBeepHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(BeepMutex());
    BeepHandler() = std::move(handler);
}

void MessageBeep()
{
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(BeepMutex());
        handler = BeepHandler();
    }
    if (handler) {
        handler();
        return;
    }
    if (!qApp)
        return;
    if (QThread::currentThread() == qApp->thread())
        QApplication::beep();
    else
        QMetaObject::invokeMethod(
            qApp, [] { QApplication::beep(); }, Qt::QueuedConnection);
}
