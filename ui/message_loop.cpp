#include "ui/message_loop.h"

#include "ui/control.h"

namespace ui {

namespace {

void Dispatch(MSG& msg) {
  // Tab and the arrow keys move between the controls of a form; other
  // windows (the capture overlay) get their keys as they are.
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  const Control* form = root ? Control::FromHandle(root) : nullptr;
  if (form && form->kind() == Kind::Form && IsDialogMessageW(root, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace

int RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
  return static_cast<int>(msg.wParam);
}

}  // namespace ui
