#include "ui/message_loop.h"

#include <commctrl.h>

#include "ui/form.h"

namespace ui {

namespace {

// The key whose release is dropped: the one that closed a dialog, so that
// its release does not reach the window the focus goes back to.
WPARAM dropped_release = 0;

// A combo box whose list is open, the control with the focus or one it is
// part of (an editable combo box's field); null when there is none.
HWND OpenDropDown(HWND focus) {
  for (HWND w = focus; w && (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD); w = GetParent(w)) {
    wchar_t cls[32] = {};
    GetClassNameW(w, cls, 32);
    if (lstrcmpiW(cls, WC_COMBOBOXW) == 0) return SendMessageW(w, CB_GETDROPPEDSTATE, 0, 0) ? w : nullptr;
  }
  return nullptr;
}

bool IsPushButton(HWND w, UINT code) {
  return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0 && IsWindowEnabled(w);
}

// The keys a dialog takes before its controls (see FormKeys); true when the
// message was taken.
bool TakeDialogKey(Form& form, MSG& msg) {
  HWND focus = GetFocus();
  if (focus && focus != form.hwnd() && !IsChild(form.hwnd(), focus)) focus = nullptr;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
    if (OpenDropDown(focus)) return false;  // it closes its list first
    dropped_release = VK_ESCAPE;
    form.Close();
    return true;
  }
  if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4) {
    // The system's own handling closes the window (it tells the window
    // closing with SC_CLOSE) and so knows the Alt key has been used: taken
    // here, the Alt key's release would open the window menu of the
    // window below.
    dropped_release = VK_F4;
    return false;
  }
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && focus) {
    const auto code = static_cast<UINT>(SendMessageW(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)));
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;  // it takes Enter itself
    HWND button = IsPushButton(focus, code) ? focus : nullptr;
    if (!button) {
      const Control* fallback = form.default_button();
      if (fallback && IsWindowVisible(fallback->hwnd()) && IsWindowEnabled(fallback->hwnd())) button = fallback->hwnd();
    }
    if (!button) return false;  // the dialog manager makes it the form's OK
    dropped_release = VK_RETURN;
    SendMessageW(button, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

void Dispatch(MSG& msg) {
  if (dropped_release) {
    const bool release = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    if (release && msg.wParam == dropped_release) {
      dropped_release = 0;
      return;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) dropped_release = 0;  // another key came first
  }
  // Tab and the arrow keys move between the controls of a form; other
  // windows (the capture overlay) get their keys as they are.
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  Control* control = root ? Control::FromHandle(root) : nullptr;
  if (control && control->kind() == Kind::Form) {
    auto& form = static_cast<Form&>(*control);
    if (form.keys() == FormKeys::kDialog && TakeDialogKey(form, msg)) return;
    if (IsDialogMessageW(root, &msg)) return;
  }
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
