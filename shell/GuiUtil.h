// Kestrum - process viewer and task manager.
#pragma once

#include <QString>

#include <functional>

class QWidget;

// Puts the text on the clipboard as plain (Unicode) text; true when it was placed. An empty
// text places an empty text. On the GUI thread only.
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
