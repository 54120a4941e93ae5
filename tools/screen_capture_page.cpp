#include "tools/screen_capture_page.h"

#include "tools/capture_overlay.h"
#include "tools/dib.h"
#include "ui/clipboard.h"
#include "ui/dialogs.h"
#include "ui/files.h"

namespace tools {

namespace {

const char kPictureFilter[] = "图片文件(*.jpg)|*.jpg|动画(*.gif)|*.gif|图片文件(*.png)|*.png|位图(*.bmp)|*.bmp";

// The file format a saved picture gets: the one its file name's extension
// names, else the one of the file type chosen in the dialog.
ui::ImageFormat SavedFormat(const std::wstring& path, int chosen_filter) {
  const struct {
    const wchar_t* extension;
    ui::ImageFormat format;
  } kExtensions[] = {{L"jpg", ui::ImageFormat::kJpeg}, {L"jpeg", ui::ImageFormat::kJpeg}, {L"gif", ui::ImageFormat::kGif},
                     {L"png", ui::ImageFormat::kPng},  {L"bmp", ui::ImageFormat::kBmp}};
  const std::wstring extension = ui::LowerExtension(path);
  for (const auto& e : kExtensions)
    if (extension == e.extension) return e.format;
  const ui::ImageFormat by_filter[] = {ui::ImageFormat::kJpeg, ui::ImageFormat::kGif, ui::ImageFormat::kPng,
                                       ui::ImageFormat::kBmp};
  return chosen_filter >= 1 && chosen_filter <= 4 ? by_filter[chosen_filter - 1] : ui::ImageFormat::kJpeg;
}

}  // namespace

ScreenCapturePage::ScreenCapturePage(ui::Form& form)
    : form_(form),
      page_(form.get<ui::GroupBox>("分组框_截图")),
      bar_template_(form.get<ui::SkinButton>("超级按钮_截图")),
      canvas_frame_(form.get<ui::GroupBox>("分组框_展示图片")),
      canvas_(form.get<ui::PictureBox>("画板1")) {}

void ScreenCapturePage::Bind(const std::vector<ui::SkinButton*>& bar) {
  bar[0]->events.clicked = [this](ui::Control&) { StartCapture(); };
  bar[1]->events.clicked = [this](ui::Control&) { SavePicture(); };
  canvas_.actual_pixels = true;
  canvas_.events.mouse_down = [this](ui::Control&, const ui::MouseEvent& e) { OnCanvasPressed(e); };
}

void ScreenCapturePage::StartCapture() {
  OpenCaptureOverlay(GetAncestor(form_.hwnd(), GA_ROOT), &state_, [this] { ShowCapturedPicture(); });
}

// Whatever bitmap the clipboard holds once the overlay closed, also after a
// cancel. A colour copied in the overlay took the bitmap's place there: the
// picture shown then stays, not lost for a line of text.
void ScreenCapturePage::ShowCapturedPicture() {
  const ui::Bytes dib = ui::ClipboardDib(form_.hwnd());
  if (dib.empty() && state_.colour_copied()) return;
  canvas_.SetPicture({});
  canvas_.SetPicture(ui::Picture(BmpFileFromDib(dib)));
  // The screen's pixels, one for one at any DPI.
  canvas_.Move(form_.Scale(4), form_.Scale(10), canvas_.picture.width(), canvas_.picture.height());
  // The frame fills the page below the bar, with the margins of its left
  // edge; measured from the bar's bottom instead, it would end 6 pixels
  // below the page.
  canvas_frame_.Move(form_.Scale(4), form_.Scale(38), page_.width() - form_.Scale(10),
                     page_.height() - form_.Scale(38 + 4));
}

void ScreenCapturePage::SavePicture() {
  const ui::Picture& picture = canvas_.picture;
  int chosen = 1;
  const std::wstring path = ui::AskSaveFile(GetAncestor(form_.hwnd(), GA_ROOT), kPictureFilter, ".jpg", "", &chosen);
  if (path.empty()) return;
  ui::WriteFileBytes(path, ui::EncodeImage(picture.bytes(), SavedFormat(path, chosen)));
}

// The canvas dragged about in its frame, or widened at its right edge.
void ScreenCapturePage::OnCanvasPressed(const ui::MouseEvent& e) {
  if (e.button != 1) return;
  ReleaseCapture();
  POINT cursor{};
  GetCursorPos(&cursor);
  if (e.x > canvas_.width() - form_.Scale(5))
    SendMessageW(canvas_.hwnd(), WM_SYSCOMMAND, SC_SIZE | WMSZ_RIGHT, MAKELPARAM(cursor.x, cursor.y));
  else
    SendMessageW(canvas_.hwnd(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
}

}  // namespace tools
