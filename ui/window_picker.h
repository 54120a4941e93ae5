// The cross-hair a user drags from a picture box onto any window of the
// desktop. Pressed, the box shows empty and the cursor is the cross-hair;
// while the button is held the window under the pointer is outlined by an
// inverted frame that blinks (on a timer of the form's); let go, the pick
// ends with that window. A release the box never heard (the system gave the
// mouse to another window meanwhile) ends the pick at the next blink, as the
// release would have; a capture taken away ends it with nothing picked.
// The spy picks its target with it, the capture page a program to capture.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/controls.h"
#include "ui/form.h"

namespace ui {

// Inverts a frame three pixels wide along the window's edges on the screen;
// the same call again takes it away.
void InvertWindowFrame(HWND hwnd);

class WindowPicker {
 public:
  // `cross_hair` is the box's picture at rest and the cursor while picking;
  // `blink_timer` the form's timer the frame blinks on, 400 ms.
  WindowPicker(Form& form, PictureBox& box, HCURSOR cross_hair, UINT_PTR blink_timer);
  WindowPicker(const WindowPicker&) = delete;
  WindowPicker& operator=(const WindowPicker&) = delete;

  struct Events {
    std::function<void()> pressed;
    // The pointer moved while the button is held: the window under it until
    // this move (before a pick's first move, the last pick's), and where the
    // pointer is now.
    std::function<void(HWND before, POINT cursor)> moved;
    // Let go over `picked` (the window under the pointer at its last move).
    std::function<void(HWND picked)> released;
    // The pick is over, also when the mouse was taken away; the frame is gone.
    std::function<void()> ended;
  };
  Events events;

  bool picking() const { return picking_; }
  // The window under the pointer at its last move, of this pick or the last.
  HWND under() const { return under_; }
  // The form's timer: true when it was the picker's.
  bool OnTimer(UINT_PTR id);

 private:
  void Press();
  void Move();
  void Release();
  // Ends the pick: frame gone, timer stopped, the box at rest. False when
  // none was under way.
  bool End();
  void Blink();

  Form& form_;
  PictureBox& box_;
  HCURSOR cross_hair_;
  UINT_PTR blink_timer_;
  bool picking_ = false;
  HWND under_ = nullptr;
  HWND framed_ = nullptr;  // the window the frame shows on, null when it shows nowhere
};

}  // namespace ui
