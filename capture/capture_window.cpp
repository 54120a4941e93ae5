#include "capture/capture_window.h"

namespace {

const ui::FormDef kCaptureWindow{"窗口_web抓包", "窗口_web抓包", 640, 340, true, RGB(236, 244, 252)};

// The window builds its controls and button bars here, while it is hidden.
void OnCreated(ui::Form&) {}

}  // namespace

ui::Form* LoadCaptureWindow() {
  auto* form = new ui::Form(kCaptureWindow, nullptr, 0);
  OnCreated(*form);
  return form;
}
