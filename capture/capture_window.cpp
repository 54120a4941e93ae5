#include "capture/capture_window.h"

namespace {

const ui::FormDef kCaptureWindow{"窗口_web抓包", "窗口_web抓包", 640, 340, true, RGB(236, 244, 252)};

}  // namespace

ui::Form* LoadCaptureWindow(const PageContext&) { return new ui::Form(kCaptureWindow, nullptr, 0); }
