// Starting the toolkit, once, before the first form.
#pragma once

namespace ui {

// Starts common controls and GDI+ and registers the window classes.
void Init();

}  // namespace ui
