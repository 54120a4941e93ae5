// sievo's window: the toolbar, the address box, the tab strip with one
// browser per tab, the status bar and the menu 文件(&F). Its rules are the
// tab model's; the window only carries them out on its controls.
#pragma once

#include "ui/form.h"

namespace browser {

// Creates the browser window (class "mzqrsievo") hidden, with its toolbar
// built and the start address opened. The program ends when it goes.
ui::Form* LoadBrowserWindow();

}  // namespace browser
