#include "spy/spy_window.h"

namespace {

const ui::FormDef kSpyWindow{"窗口_窗口探测", "窗口_窗口探测", 640, 340, true, RGB(236, 244, 252)};

// The window builds its controls and button bars here, while it is hidden.
void OnCreated(ui::Form&) {}

}  // namespace

ui::Form* LoadSpyWindow() {
  auto* form = new ui::Form(kSpyWindow, nullptr, 0);
  OnCreated(*form);
  return form;
}
