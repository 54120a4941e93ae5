// The controls that draw themselves: labels, picture boxes and group boxes,
// and the drawn buttons (skinned buttons, picture buttons and check picture
// buttons).
#include "ui/controls.h"

#include <windowsx.h>

#include "ui/form.h"
#include "ui/handle.h"
#include "ui/paint.h"

namespace ui {

namespace {

// While the mouse is captured, lp can lie outside the window, so the signed macros matter: 5
// pixels left of the edge reads as -5, not 65531. PtInRect leaves out the right and bottom edges.
bool Inside(HWND hwnd, LPARAM lp) {
  RECT r;
  GetClientRect(hwnd, &r);
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  return PtInRect(&r, p) != FALSE;
}

}  // namespace

// ---- Label

namespace {

// Text with line breaks, one line every `pitch` pixels (the design font's em
// at the window's DPI): forms place the controls beside such a label at the
// line pitch of the design font, and a fallback font with a taller line, or
// a font a pixel smaller than the scale, would drift away from them line by
// line.
void DrawLines(HDC dc, const std::wstring& text, RECT r, UINT format, int pitch) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  int top = r.top;
  // The <= lets an empty last line take its turn. For "a\nb" (size 3) start runs 0, 2, 4 and the
  // loop ends; with no break left, end is the text's size and start passes it by one.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    // Drops the carriage return of a "\r\n" pair. Testing end > start first keeps an empty line
    // from looking at the character before it.
    size_t stop = end > start && text[end - 1] == L'\r' ? end - 1 : end;
    RECT line{r.left, top, r.right, top + metrics.tmHeight};
    // DT_NOCLIP lets a glyph taller than the pitch show whole, overlapping the next line's band.
    DrawTextW(dc, text.c_str() + start, static_cast<int>(stop - start), &line, format | DT_SINGLELINE | DT_NOCLIP);
    top += pitch;
    start = end + 1;
  }
}

}  // namespace

// CLR_INVALID stands for "no colour of its own"; Control::background() then decides.
COLORREF Label::background() const { return back_colour != CLR_INVALID ? back_colour : Control::background(); }

bool Label::OnMessage(UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
  switch (msg) {
    case kPaintBackground: {
      RECT r;
      GetClientRect(hwnd_, &r);
      PaintBehind(*this, back_colour, reinterpret_cast<HDC>(wp), r);
      background_picture.Draw(reinterpret_cast<HDC>(wp), 0, 0, r.right, r.bottom);
      *result = 1;
      return true;
    }
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_SETTEXT:
    case WM_ENABLE:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return false;
    case WM_GETFONT:  // the font it draws with, as standard controls answer
      *result = reinterpret_cast<LRESULT>(large ? LargeFont(dpi()) : DefaultFont(dpi()));
      return true;
    case WM_PAINT:
      BufferedPaint(hwnd_, [this](HDC dc, RECT r) {
        PaintBehind(*this, back_colour, dc, r);
        if (!background_picture.empty()) background_picture.Draw(dc, 0, 0, r.right, r.bottom);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, enabled() ? text_colour : GetSysColor(COLOR_GRAYTEXT));
        if (large) SelectObject(dc, LargeFont(dpi()));
        const std::wstring w = wide_text();
        UINT format = DT_NOPREFIX | (centred ? DT_CENTER : DT_LEFT);
        if (w.find(L'\n') != std::wstring::npos) {
          DrawLines(dc, w, r, format, Scale(large ? 16 : 12));
          return;
        }
        // One line is centred vertically; a text wider than the label wraps
        // from the top.
        RECT measure = r;
        DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &measure, format | DT_SINGLELINE | DT_CALCRECT);
        if (measure.right - measure.left <= r.right)
          format |= DT_SINGLELINE | DT_VCENTER;
        else
          format |= DT_WORDBREAK;
        DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, format);
      });
      *result = 0;
      return true;
    default:
      return false;
  }
}

// ---- Picture box and group box

COLORREF PictureBox::background() const {
  return back_colour != CLR_INVALID ? back_colour : Control::background();
}

void PictureBox::PaintBackground(HDC dc) const {
  RECT r;
  GetClientRect(hwnd_, &r);
  PaintBehind(*this, back_colour, dc, r);
  if (stretch)
    picture.Draw(dc, 0, 0, r.right, r.bottom);
  else if (actual_pixels)
    picture.Draw(dc, 0, 0);
  else if (!picture.empty())
    picture.Draw(dc, 0, 0, Scale(picture.width()), Scale(picture.height()));
  // A stretched box shows its icon at its own size (a cross-hair in a row
  // of text), others at the icon's.
  if (icon) DrawIconEx(dc, 0, 0, icon, stretch ? r.right : 0, stretch ? r.bottom : 0, 0, nullptr, DI_NORMAL);
}

bool PictureBox::OnMessage(UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
  switch (msg) {
    case kPaintBackground:
      PaintBackground(reinterpret_cast<HDC>(wp));
      *result = 1;
      return true;
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_PAINT:
      BufferedPaint(hwnd_, [this](HDC dc, RECT) { PaintBackground(dc); });
      *result = 0;
      return true;
    default:
      return false;
  }
}

COLORREF GroupBox::background() const {
  return back_colour != CLR_INVALID ? back_colour : Control::background();
}

bool GroupBox::OnMessage(UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
  switch (msg) {
    case kPaintBackground: {
      RECT r;
      GetClientRect(hwnd_, &r);
      PaintBehind(*this, back_colour, reinterpret_cast<HDC>(wp), r);
      *result = 1;
      return true;
    }
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_SETTEXT:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return false;
    case WM_GETFONT:
      *result = reinterpret_cast<LRESULT>(DefaultFont(dpi()));
      return true;
    case WM_PAINT:
      BufferedPaint(hwnd_, [this](HDC dc, RECT r) {
        PaintBehind(*this, back_colour, dc, r);
        std::wstring w = Wide(text());
        // Without a caption neither the frame nor the text is drawn, just the background.
        if (w.empty()) return;
        SIZE size{};
        GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
        RECT frame = r;
        // The top edge runs through the middle of the caption: with text 12 pixels high the frame
        // starts at 6.
        frame.top = size.cy / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        RECT caption{Scale(8), 0, Scale(8) + size.cx + Scale(4), size.cy};
        // Wipes the piece of the frame behind the caption. At 96 DPI the gap runs from 8 to 12
        // plus the text width and the text starts at 10, which leaves 2 pixels free on either
        // side.
        Fill(dc, caption, background());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, text_colour);
        TextOutW(dc, Scale(10), 0, w.c_str(), static_cast<int>(w.size()));
      });
      *result = 0;
      return true;
    default:
      return false;
  }
}

// ---- Drawn buttons

bool DrawnButton::OnMessage(UINT msg, WPARAM, LPARAM lp, LRESULT* result) {
  // A press lasts from WM_LBUTTONDOWN until the capture is lost, and pressed_ marks that span.
  // hot_ follows the pointer only while this window holds the capture. Derived buttons pick their
  // look from the two flags and pass on the messages they don't handle themselves.
  switch (msg) {
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_ENABLE:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return false;
    case WM_LBUTTONDOWN:
      pressed_ = true;
      // With the capture, moves and the release arrive here even when the pointer has left the
      // button, so dragging off and letting go cancels the click.
      SetCapture(hwnd_);
      InvalidateRect(hwnd_, nullptr, FALSE);
      *result = 0;
      return true;
    case WM_MOUSEMOVE:
      if (GetCapture() == hwnd_) {
        bool inside = Inside(hwnd_, lp);
        if (inside != hot_) {
          hot_ = inside;
          InvalidateRect(hwnd_, nullptr, FALSE);
        }
      }
      return false;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd_) {
        // Decided before ReleaseCapture, which sends WM_CAPTURECHANGED at once and so clears
        // pressed_; tested afterwards, no release would count as a click.
        bool click = pressed_ && Inside(hwnd_, lp);
        ReleaseCapture();
        // Runs after the capture is given back, so a handler that opens another window doesn't do
        // so with the mouse still held here.
        if (click) Clicked();
      }
      *result = 0;
      return true;
    case WM_CAPTURECHANGED:
      // Also reached when another window takes the capture in mid-press; the later release then
      // brings no click.
      pressed_ = false;
      InvalidateRect(hwnd_, nullptr, FALSE);
      return false;
    case BM_CLICK:
      // A click sent by the program takes the same path as the mouse, without touching pressed_ or
      // the capture.
      Clicked();
      *result = 0;
      return true;
    default:
      return false;
  }
}

// ---- Skinned button

bool SkinButton::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_PAINT:
      BufferedPaint(hwnd_, [this](HDC dc, RECT) { Paint(dc); });
      *result = 0;
      return true;
    case WM_SETTEXT:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Focus matters to the look as well: Paint has a text colour for it.
      InvalidateRect(hwnd_, nullptr, FALSE);
      return false;
    case WM_GETFONT:
      *result = reinterpret_cast<LRESULT>(DefaultFont(dpi()));
      return true;
    case WM_GETDLGCODE: {
      // lp carries the key message being asked about, or null for a general query. Claiming Enter
      // makes dialog key handling deliver it here as WM_KEYDOWN instead of sending it to the
      // default button.
      auto* m = reinterpret_cast<MSG*>(lp);
      *result = DLGC_BUTTON | ((m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) ? DLGC_WANTMESSAGE : 0);
      return true;
    }
    case WM_KEYDOWN:
      if (wp == VK_RETURN || wp == VK_SPACE) {
        // Keys raise the event directly, without the pressed look.
        Fire(&Events::clicked);
        *result = 0;
        return true;
      }
      return false;
    case WM_LBUTTONDOWN:
      // A plain window doesn't take the focus when clicked; without this Enter and Space would
      // still go to the control used before.
      SetFocus(hwnd_);
      return DrawnButton::OnMessage(msg, wp, lp, result);
    default:
      return DrawnButton::OnMessage(msg, wp, lp, result);
  }
}

void SkinButton::Paint(HDC dc) {
  RECT r;
  GetClientRect(hwnd_, &r);
  bool is_enabled = enabled();
  // The normal picture stands in wherever the picture of a state is empty. Pressed has no picture
  // of its own here and shares the hot one.
  const Picture* picture = &normal_picture;
  if (!is_enabled && !disabled_picture.empty())
    picture = &disabled_picture;
  else if (is_enabled && (hot_ || pressed_) && !hot_picture.empty())
    picture = &hot_picture;
  if (!picture->empty()) {
    PaintBehind(*this, CLR_INVALID, dc, r);
    picture->Draw(dc, 0, 0, r.right, r.bottom);
  } else {
    // Without a skin the button still looks like a button.
    Fill(dc, r, GetSysColor(COLOR_BTNFACE));
    // The frame looks pushed only while the pointer is on the button, so it rises again when a
    // press is dragged off.
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed_ && hot_ ? DFCS_PUSHED : 0));
  }
  // The colours rank disabled, hot, focused, normal; a focused button under a press shows the hot
  // colour.
  COLORREF colour = normal_text_colour;
  if (!is_enabled)
    colour = GetSysColor(COLOR_GRAYTEXT);
  else if (hot_)
    colour = hot_text_colour;
  else if (GetFocus() == hwnd_)
    colour = focus_text_colour;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  std::wstring w = Wide(text());
  // Moves the text alone by one pixel, as the picture or frame is already drawn.
  if (pressed_ && hot_) OffsetRect(&r, 1, 1);
  DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// ---- Picture button and check picture button

void PictureButton::SetPictures(Picture normal, Picture hot, Picture pressed, Picture disabled) {
  normal_picture = std::move(normal);
  hot_picture = std::move(hot);
  pressed_picture = std::move(pressed);
  disabled_picture = std::move(disabled);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

bool PictureButton::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_PAINT:
      BufferedPaint(hwnd_, [this](HDC dc, RECT r) {
        PaintBehind(*this, CLR_INVALID, dc, r);
        // The choice goes from specific to general. A press dragged off the button shows the hot
        // picture instead of the pressed one, and a disabled button ignores both flags. An empty
        // picture falls back to a more general one.
        const Picture* p = &normal_picture;
        if (!enabled()) {
          if (!disabled_picture.empty()) p = &disabled_picture;
        } else if (pressed_ && hot_ && !pressed_picture.empty()) {
          p = &pressed_picture;
        } else if ((hot_ || pressed_) && !hot_picture.empty()) {
          p = &hot_picture;
        }
        // Drawn at the picture's designed size for the DPI, not stretched to the window as
        // SkinButton does.
        if (!p->empty()) p->Draw(dc, 0, 0, Scale(p->width()), Scale(p->height()));
      });
      *result = 0;
      return true;
    default:
      return DrawnButton::OnMessage(msg, wp, lp, result);
  }
}

void CheckPictureButton::SetCheckPictures(Picture off_n, Picture off_h, Picture on_n, Picture on_h) {
  off_normal = std::move(off_n);
  off_hot = std::move(off_h);
  on_normal = std::move(on_n);
  on_hot = std::move(on_h);
  // Copies the "off" pair into the pictures that are painted, so giving new pictures also switches
  // the button off.
  SetOn(false);
}

void CheckPictureButton::SetOn(bool is_on) {
  // Copied, not moved, because each pair is needed again at the next switch. With two pictures to
  // a state, pressed shares the hot one.
  normal_picture = is_on ? on_normal : off_normal;
  hot_picture = is_on ? on_hot : off_hot;
  pressed_picture = hot_picture;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void CheckPictureButton::Clicked() {
  // The state changes before the event fires, so a handler runs with the new pictures in place.
  SetOn(!on());
  Fire(&Events::clicked);
}

}  // namespace ui
