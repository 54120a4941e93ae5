// Painting shared by the controls that draw themselves and by forms: a
// brush for a colour (kept for the run, given back at its end), a fill, a
// paint through an off-screen bitmap, and what lies behind a control.
#pragma once

#include <windows.h>

#include "ui/control.h"
#include "ui/dpi.h"
#include "ui/form.h"
#include "ui/handle.h"

namespace ui {

// A solid brush of the colour, made once for the run and deleted at exit.
HBRUSH SolidBrush(COLORREF colour);

void Fill(HDC dc, const RECT& r, COLORREF colour);

// Paints through an off-screen bitmap so controls do not flicker.
template <typename PaintFn>
void BufferedPaint(HWND hwnd, PaintFn paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  if (client.right > 0 && client.bottom > 0) {
    Bitmap buffer(CreateCompatibleBitmap(dc, client.right, client.bottom));
    MemoryDC memory(dc);
    memory.Select(buffer.get());
    SelectObject(memory.get(), DefaultFont(WindowDpi(hwnd)));
    paint(memory.get(), client);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
  }
  EndPaint(hwnd, &ps);
}

// Paints what lies behind a control: its own colour, or whatever its parent
// shows there when the control has no colour of its own.
void PaintBehind(const Control& control, COLORREF own_colour, HDC dc, const RECT& r);

}  // namespace ui
