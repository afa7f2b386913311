// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A message box with check boxes below its text, placed at a point, callable from any thread.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <set>

// A message box with check boxes below its text. options holds the check box labels separated
// by "\n": the first label is kept even when empty, later empty ones are skipped; an empty text
// gives no check boxes. checked holds the indices checked on entry and, on return, the indices
// checked when the box closed (left alone without check boxes); disabled the indices whose boxes
// cannot be changed. A text of 60 characters or fewer is shown in bold. The buttons sit centred
// in a row; the box can be dragged by its body. With (x, y) = (-1, -1) the box goes where the
// system puts it (over its owner); otherwise its top-left corner goes to (x, y), kept inside the
// screen. The caption is the given one.
//
// Callable from any thread: off the GUI thread the box is shown on the GUI thread and the call
// blocks until it is closed (the owner must then be nullptr, widgets belong to the GUI thread).
// Returns the button that closed the box (QMessageBox::Ok, ...).
int OptionMessageBox(QWidget* owner, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                     const QString& text, const QString& caption, const QString& options,
                     std::set<int>& checked, const std::set<int>& disabled = {}, int x = -1,
                     int y = -1);

// The check box labels of an options text, by the rule above.
QStringList SplitOptionLabels(const QString& options);

// Texts of this length or shorter are shown in bold.
inline constexpr int kOptionBoxBoldTextMax = 60;

// Object names a test finds the parts of an open box by: the box, its text label, the check
// boxes ("option0", "option1", ...).
inline constexpr const char* kOptionBoxName = "OptionMessageBox";
inline constexpr const char* kOptionBoxTextName = "text";
