#include "ui/init.h"

#include <windows.h>
#include <commctrl.h>

#include "ui/control_kinds.h"
#include "ui/later_libraries.h"

namespace ui {

void Init() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterControlClasses();
}

void StartCommonControls() {
  // Once, whichever thread makes the first common control.
  static const bool started = [] {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                              ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES |
                                              ICC_TREEVIEW_CLASSES};
    auto start = later::InitCommonControlsEx.get();
    return start && start(&icc);
  }();
  (void)started;
}

}  // namespace ui
