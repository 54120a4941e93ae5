#include "ui/window_picker.h"

#include "ui/handle.h"

namespace ui {

namespace {

bool PrimaryButtonDown() {
  return (GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000) != 0;
}

}  // namespace

void InvertWindowFrame(HWND hwnd) {
  RECT r{};
  if (!GetWindowRect(hwnd, &r)) SetRectEmpty(&r);
  DeviceContext display(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
  if (!display || IsRectEmpty(&r)) return;
  const HDC dc = display.get();
  const int w = r.right - r.left, h = r.bottom - r.top;
  PatBlt(dc, r.left, r.top, w, 3, DSTINVERT);
  PatBlt(dc, r.left, r.top + 3, 3, h - 6, DSTINVERT);
  PatBlt(dc, r.right, r.top + 3, -3, h - 6, DSTINVERT);
  PatBlt(dc, r.left, r.bottom, w, -3, DSTINVERT);
}

WindowPicker::WindowPicker(Form& form, PictureBox& box, HCURSOR cross_hair, UINT_PTR blink_timer)
    : form_(form), box_(box), cross_hair_(cross_hair), blink_timer_(blink_timer) {
  box_.icon = cross_hair_;
  box_.events.mouse_down = [this](Control&, const MouseEvent& e) {
    if (e.button == 1) Press();
  };
  box_.events.mouse_move = [this](Control&, const MouseEvent&) { Move(); };
  box_.events.mouse_up = [this](Control&, const MouseEvent& e) {
    if (e.button == 1) Release();
  };
  box_.events.capture_lost = [this](Control&) { End(); };
}

void WindowPicker::Press() {
  picking_ = true;
  box_.cursor = cross_hair_;
  SetCursor(cross_hair_);
  box_.icon = nullptr;
  box_.Redraw();
  UpdateWindow(box_.hwnd());  // the empty box shows while the cursor carries the cross-hair
  SetCapture(box_.hwnd());
  SetTimer(form_.hwnd(), blink_timer_, 400, nullptr);
  if (events.pressed) events.pressed();
}

void WindowPicker::Move() {
  if (!picking_) return;
  SetCursor(cross_hair_);
  POINT cursor{};
  GetCursorPos(&cursor);
  const HWND before = under_;
  HWND candidate = WindowFromPoint(cursor);
  if (candidate && candidate != under_) {
    // The frame moves to the new window at the next blink.
    if (framed_) {
      InvertWindowFrame(framed_);
      framed_ = nullptr;
    }
    under_ = candidate;
  }
  if (events.moved) events.moved(before, cursor);
}

void WindowPicker::Release() {
  if (!End()) return;
  ReleaseCapture();
  if (events.released) events.released(under_);
}

bool WindowPicker::End() {
  if (!picking_) return false;
  picking_ = false;
  box_.icon = cross_hair_;
  box_.cursor = nullptr;
  box_.Redraw();
  KillTimer(form_.hwnd(), blink_timer_);
  if (framed_) {
    InvertWindowFrame(framed_);
    framed_ = nullptr;
  }
  if (events.ended) events.ended();
  return true;
}

void WindowPicker::Blink() {
  if (framed_) {
    InvertWindowFrame(framed_);
    framed_ = nullptr;
  } else if (under_) {
    InvertWindowFrame(under_);
    framed_ = under_;
  }
}

bool WindowPicker::OnTimer(UINT_PTR id) {
  if (id != blink_timer_) return false;
  if (!picking_) return true;
  if (!PrimaryButtonDown())
    Release();
  else
    Blink();
  return true;
}

}  // namespace ui
