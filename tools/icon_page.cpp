/*
 * Extracts a chosen program's icons into the icon folder as 1.ico, 2.ico and so on, and lists a
 * picture of each. Row, label and file name share one numbering: row i is labelled i + 1 and
 * stands for the file of that number. Saving relies on this, as it rebuilds the source path from
 * the selected row alone.
 */
#include "tools/icon_page.h"

#include "core/start_program.h"
#include "tools/icon_extractor.h"
#include "ui/dialogs.h"
#include "ui/handle.h"

namespace tools {

namespace {

constexpr int kIconSize = 64;

// The icon file drawn on a 64 x 64 picture in the window colour.
HBITMAP IconPicture(const std::wstring& ico_path) {
  // The bitmap is made compatible with the screen, not with the memory DC, which starts out with a
  // monochrome bitmap and would give a monochrome picture.
  ui::WindowDC screen(nullptr);
  HBITMAP picture = CreateCompatibleBitmap(screen.get(), kIconSize, kIconSize);
  ui::MemoryDC dc(screen.get());
  dc.Select(picture);
  RECT all{0, 0, kIconSize, kIconSize};
  FillRect(dc.get(), &all, GetSysColorBrush(COLOR_WINDOW));
  // An icon that fails to load leaves the plain background, and a picture is still returned, so
  // later pictures keep their place in the list. The caller owns the bitmap.
  if (HICON icon = static_cast<HICON>(
          LoadImageW(nullptr, ico_path.c_str(), IMAGE_ICON, kIconSize, kIconSize, LR_LOADFROMFILE))) {
    DrawIconEx(dc.get(), 0, 0, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
  }
  return picture;
}

}  // namespace

IconPage::IconPage(ui::Form& form, const std::wstring& program_directory)
    : form_(form),
      list_(form.get<ui::ListView>("超级列表框2")),
      bar_template_(form.get<ui::SkinButton>("超级按钮_图标工具")),
      folder_(program_directory + L"\\set\\t_lg\\") {}

// `bar` must hold at least three buttons in this order. The handlers keep `this`, so the page has
// to outlive their use.
void IconPage::Bind(const std::vector<ui::SkinButton*>& bar) {
  bar[0]->events.clicked = [this](ui::Control&) { ExtractIcons(); };
  bar[1]->events.clicked = [this](ui::Control&) { SaveSelectedIcon(); };
  bar[2]->events.clicked = [this](ui::Control&) { OpenIconFolder(); };
  list_.events.double_clicked = [this](ui::Control&) { SaveSelectedIcon(); };
}

void IconPage::ExtractIcons() {
  const std::wstring file =
      ui::AskOpenFile(GetAncestor(form_.hwnd(), GA_ROOT), "可执行文件(*.exe)|*.exe|所有文件(*.*)|*.*");
  if (file.empty()) return;
  std::vector<std::wstring> written;
  // The number of icons is not known beforehand; the first failed extraction ends the loop.
  for (int n = 1;; ++n) {
    const std::wstring target = folder_ + std::to_wstring(n) + L".ico";
    if (!ExtractIconGroup(file, n, target)) break;
    written.push_back(target);
  }
  std::vector<HBITMAP> pictures;
  for (const std::wstring& target : written) pictures.push_back(IconPicture(target));
  list_.ShowLargeIcons(pictures, kIconSize);
  for (HBITMAP p : pictures) DeleteObject(p);
  // Labels count from 1 and picture indexes from 0: the row labelled "3" uses picture 2 and stands
  // for 3.ico.
  for (size_t i = 1; i <= written.size(); ++i) list_.AddIconItem(std::to_string(i), static_cast<int>(i - 1));
}

void IconPage::SaveSelectedIcon() {
  const int selected = list_.selection();
  if (selected < 0) return;  // nothing to save
  const std::string n = std::to_string(selected + 1);
  const std::wstring path = ui::AskSaveFile(GetAncestor(form_.hwnd(), GA_ROOT), "ICO图标(*.ico)|*.ico", ".ico", n);
  if (path.empty()) return;
  // FALSE lets the copy replace an existing file at the chosen path.
  CopyFileW((folder_ + ui::Wide(n) + L".ico").c_str(), path.c_str(), FALSE);
}

// Explorer on the icon folder; the path is quoted without its closing
// backslash, which would escape the closing quote.
void IconPage::OpenIconFolder() {
  core::StartProgram({}, L"explorer \"" + folder_.substr(0, folder_.size() - 1) + L"\"");
}

}  // namespace tools
