// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Small GUI services: the clipboard, the main window, the program's message boxes, the beep.
#pragma once

#include <QString>

#include <functional>

class QWidget;

// Puts the text on the clipboard as plain (Unicode) text; true when the clipboard holds it
// afterwards, as Qt reports (false when the platform did not take it, such as an X server
// that kept another client as the owner). An empty text places an empty text. On the GUI
// thread only: false on any other.
bool SetClipboardText(const QString& text);

// The program's main window when the calling thread is the GUI thread and there is one (the
// first visible top-level main window, else the first top-level one); nullptr on any other
// thread, since widgets belong to the GUI thread.
QWidget* GetMainWindow();

// The message boxes of the program: caption "Kestrum", the given text and icon, an OK button.
void ShowWarningMessage(QWidget* owner, const QString& text);
void ShowInformationMessage(QWidget* owner, const QString& text);

// The default beep (a failure that is not reported). A test may install a handler that counts
// beeps instead; an empty handler restores the system's beep. From any thread.
void MessageBeep();
void SetBeepHandler(std::function<void()> handler);
