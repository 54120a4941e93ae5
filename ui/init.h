// Starting the toolkit, once, before the first form.
#pragma once

namespace ui {

// Registers the toolkit's window classes. The common controls start with
// the first control of theirs (StartCommonControls), GDI+ with the first
// picture decoded (StartImaging): a window of the toolkit's own controls
// only (Korrin's main window) shows without either.
void Init();

// Loads and starts the common controls library, once; every common control
// the toolkit makes calls it first.
void StartCommonControls();

}  // namespace ui
