#include "tools/tools_window.h"

namespace {

const ui::FormDef kToolsWindow{"窗口_常用工具", "窗口_常用工具", 640, 340, true, RGB(236, 244, 252)};

// The window builds its controls and button bars here, while it is hidden.
void OnCreated(ui::Form&) {}

}  // namespace

ui::Form* LoadToolsWindow() {
  auto* form = new ui::Form(kToolsWindow, nullptr, 0);
  OnCreated(*form);
  return form;
}
