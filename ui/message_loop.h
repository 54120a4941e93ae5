// The programs' one message loop. There is no other: slow work goes to a
// worker (Form::RunInBackground, ui/background.h), long work to
// Form::RunInSlices, so no handler runs a message loop of its own; modal
// message boxes, menus and file dialogs are the only nested ones.
#pragma once

#include <windows.h>

namespace ui {

// Runs the message loop until WM_QUIT; returns its exit code. Tab and the
// arrow keys move between the controls of a form; a dialog takes Esc,
// Alt+F4 and Enter as dialogs do (FormKeys in ui/form.h).
int RunMessageLoop();

}  // namespace ui
