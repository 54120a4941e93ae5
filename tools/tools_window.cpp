#include "tools/tools_window.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>

#include "core/encoding.h"
#include "core/key_names.h"
#include "core/settings.h"
#include "tools/capture_overlay.h"
#include "tools/dib.h"
#include "tools/icon_extractor.h"
#include "tools/number_bases.h"
#include "tools/overlay_state.h"
#include "tools/translation.h"
#include "ui/clipboard.h"
#include "ui/dialogs.h"
#include "ui/files.h"
#include "ui/handle.h"
#include "ui/menus.h"

namespace tools {

namespace {

using ui::Kind;

const ui::FormDef kToolsWindow{"窗口_常用工具", "常用工具", 741, 463, true, RGB(236, 244, 252)};

// clang-format off
const ui::ControlDef kToolsControls[] = {
    // kind             name                      parent                  place      size      text  flags  page
    {Kind::SkinButton,  "超级按钮_常用工具",       "",                     0, 0,      63, 24,   "", ui::kHidden},
    // The tab control and its pages end at the bottom of the 340-pixel page
    // the window is shown in; as designed (406 and 340 high) they would run
    // 92 pixels below it, and the designed widths past its right edge.
    {Kind::TabControl,  "选择夹1",                "",                     0, 26,     640, 314, "翻译编码\n进制键码\n截图\n图标提取"},
    // Page 1: translation and encodings.
    {Kind::Edit,        "编辑框_欲翻译",           "选择夹1",               4, 0,      624, 130, "", ui::kMultiLine, 0},
    {Kind::PictureBox,  "分组框_翻译_工具条",      "选择夹1",               4, 134,    624, 24,  "", 0, 0},
    {Kind::SkinButton,  "超级按钮_常用_翻译",      "分组框_翻译_工具条",     0, 0,      72, 24,   "", ui::kHidden},
    {Kind::Edit,        "编辑框_翻译结果",         "选择夹1",               4, 162,    624, 124, "", ui::kMultiLine, 0},
    // Page 2: number bases and key codes.
    {Kind::GroupBox,    "分组框_进制键码",         "选择夹1",               1, 0,      630, 288, "", 0, 1},
    {Kind::GroupBox,    "分组框1",                "分组框_进制键码",        16, 13,    254, 144, "进制转换"},
    {Kind::RadioButton, "单选框_十到十六",         "分组框1",               8, 16,     68, 15,   "十到十六", ui::kGroup | ui::kChecked},
    {Kind::RadioButton, "单选框_八到十",           "分组框1",               96, 16,    68, 15,   "八到十"},
    {Kind::RadioButton, "单选框_二到十",           "分组框1",               184, 16,   68, 15,   "二到十"},
    {Kind::RadioButton, "单选框_十六到十",         "分组框1",               8, 45,     68, 15,   "十六到十"},
    {Kind::RadioButton, "单选框_十到八",           "分组框1",               96, 45,    68, 15,   "十到八"},
    {Kind::RadioButton, "单选框_十到二",           "分组框1",               184, 45,   68, 15,   "十到二"},
    {Kind::Label,       "标签16",                 "分组框1",               8, 79,     48, 56,   "  待转换\r\n\r\n\r\n转换结果"},
    {Kind::Edit,        "编辑框_欲进制",           "分组框1",               59, 75,    128, 24},
    {Kind::Edit,        "编辑框_进制结果",         "分组框1",               59, 109,   128, 24},
    {Kind::SkinButton,  "超级按钮_进制_按钮_粘贴", "分组框1",               192, 75,   40, 24,   "粘贴"},
    {Kind::SkinButton,  "超级按钮_进制_按钮_复制", "分组框1",               192, 109,  40, 24,   "复制"},
    {Kind::GroupBox,    "分组框_键代码查询",       "分组框_进制键码",        16, 161,   254, 124, "键代码查询"},
    {Kind::Label,       "标签17",                 "分组框_键代码查询",      8, 19,     208, 24,  "把光标放到编辑框里按下键盘上的按键"},
    {Kind::Edit,        "编辑框_键码",             "分组框_键代码查询",      62, 48,    84, 27,   "请点我输入", ui::kReadOnly | ui::kCentered | ui::kWantAllKeys},
    {Kind::Label,       "标签18",                 "分组框_键代码查询",      8, 87,     192, 22,  "键代码            功能键"},
    {Kind::Edit,        "编辑框_键代码",           "分组框_键代码查询",      50, 87,    54, 22},
    {Kind::Edit,        "编辑框_功能键",           "分组框_键代码查询",      157, 87,   54, 22},
    {Kind::GroupBox,    "分组框2",                "分组框_进制键码",        279, 15,   328, 270},
    {Kind::Label,       "标签1",                  "分组框2",               96, 69,    168, 112, "待添加"},
    // Page 3: screen capture.
    {Kind::GroupBox,    "分组框_截图",             "选择夹1",               1, 0,      630, 288, "", 0, 2},
    {Kind::SkinButton,  "超级按钮_截图",           "分组框_截图",           6, 8,      68, 24,   "", ui::kHidden},
    {Kind::GroupBox,    "分组框_展示图片",         "分组框_截图",           0, 33,     630, 255},
    {Kind::PictureBox,  "画板1",                  "分组框_展示图片",        1, 7,      64, 48},
    // Page 4: icon extraction.
    {Kind::GroupBox,    "分组框_图标提取",         "选择夹1",               1, 0,      630, 288, "", 0, 3},
    // The list is shorter and the bar higher than designed: the page shows
    // 292 pixels in the main window, and the bar at 280 would be cut off.
    {Kind::ListView,    "超级列表框2",             "分组框_图标提取",        8, 8,      600, 240},
    {Kind::PictureBox,  "画板2",                  "分组框_图标提取",        576, 8,    64, 64,   "", ui::kHidden},
    {Kind::SkinButton,  "超级按钮_图标工具",       "分组框_图标提取",        8, 256,    68, 24,   "", ui::kHidden},
};
// clang-format on


// The menu "编码": each item turns the source text into the result text.
enum EncodingItem {
  kUrlEscape = 1,
  kUrlUnescape,
  kPinyin,
  kToTraditional,
  kToSimplified,
  kBig5ToSimplified,
  kSimplifiedToBig5,
  kUtf8ToGbk,
  kGbkToUtf8,
  kAnsiToUnicode,
  kUnicodeToAnsi,
};

const std::vector<ui::MenuItem>& EncodingMenu() {
  static const std::vector<ui::MenuItem> menu = {
      {"Url加密", kUrlEscape, {}},       {"Url解密", kUrlUnescape, {}},        {"", 0, {}},
      {"中文→拼音", kPinyin, {}},        {"简体→繁体", kToTraditional, {}},    {"繁体→简体", kToSimplified, {}},
      {"", 0, {}},                       {"BIG5→简体", kBig5ToSimplified, {}}, {"简体→BIG5", kSimplifiedToBig5, {}},
      {"", 0, {}},                       {"utf8→gb2312", kUtf8ToGbk, {}},      {"gb2312→utf8", kGbkToUtf8, {}},
      {"", 0, {}},                       {"Ansi→Unicode", kAnsiToUnicode, {}}, {"Unicode→Ansi", kUnicodeToAnsi, {}},
  };
  return menu;
}

// The menu "翻译"; its actions belong to the translation client.
const std::vector<ui::MenuItem>& TranslationMenu() {
  static const std::vector<ui::MenuItem> menu = {{"自动", 1, {}}, {"中文→英文", 2, {}}, {"英文→中文", 3, {}}};
  return menu;
}

// The conversion of a menu item; null for items served elsewhere.
std::function<std::string(const std::string&)> EncodingOperation(int item) {
  switch (item) {
    case kUrlEscape: return [](const std::string& s) { return core::UrlEscapeAll(s); };
    case kUrlUnescape: return [](const std::string& s) { return core::UrlUnescape(s); };
    case kToTraditional: return core::ToTraditional;
    case kToSimplified: return core::ToSimplified;
    case kBig5ToSimplified: return core::Big5ToSimplified;
    case kSimplifiedToBig5: return core::SimplifiedToBig5;
    case kUtf8ToGbk: return core::Utf8ToGbk;
    case kGbkToUtf8: return core::GbkToUtf8;
    case kAnsiToUnicode: return [](const std::string& s) { return core::BytesToText(core::AnsiToUnicodeBytes(s)); };
    case kUnicodeToAnsi: return [](const std::string& s) { return core::UnicodeBytesToAnsi(core::TextToBytes(s)); };
    default: return nullptr;
  }
}

// The tools window's controls, bound once to their form names; nothing
// else in the window looks a control up by its name.
struct ToolsView {
  explicit ToolsView(ui::Form& form)
      : form(form),
        page_bar(form.get<ui::SkinButton>("超级按钮_常用工具")),
        tabs(form.get<ui::TabControl>("选择夹1")),
        source_text(form.get<ui::Edit>("编辑框_欲翻译")),
        translation_bar(form.get<ui::SkinButton>("超级按钮_常用_翻译")),
        result_text(form.get<ui::Edit>("编辑框_翻译结果")),
        decimal_to_hex(form.get<ui::Button>("单选框_十到十六")),
        octal_to_decimal(form.get<ui::Button>("单选框_八到十")),
        binary_to_decimal(form.get<ui::Button>("单选框_二到十")),
        hex_to_decimal(form.get<ui::Button>("单选框_十六到十")),
        decimal_to_octal(form.get<ui::Button>("单选框_十到八")),
        decimal_to_binary(form.get<ui::Button>("单选框_十到二")),
        number_input(form.get<ui::Edit>("编辑框_欲进制")),
        number_result(form.get<ui::Edit>("编辑框_进制结果")),
        paste_number(form.get<ui::SkinButton>("超级按钮_进制_按钮_粘贴")),
        copy_number(form.get<ui::SkinButton>("超级按钮_进制_按钮_复制")),
        key_input(form.get<ui::Edit>("编辑框_键码")),
        key_code(form.get<ui::Edit>("编辑框_键代码")),
        modifier_state(form.get<ui::Edit>("编辑框_功能键")),
        capture_page(form.get<ui::GroupBox>("分组框_截图")),
        capture_bar(form.get<ui::SkinButton>("超级按钮_截图")),
        canvas_frame(form.get<ui::GroupBox>("分组框_展示图片")),
        canvas(form.get<ui::PictureBox>("画板1")),
        icon_list(form.get<ui::ListView>("超级列表框2")),
        icon_bar(form.get<ui::SkinButton>("超级按钮_图标工具")) {}

  ui::Form& form;
  ui::SkinButton& page_bar;  // template of the bar that switches the tabs
  ui::TabControl& tabs;
  ui::Edit& source_text;
  ui::SkinButton& translation_bar;  // template of the translation page's toolbar
  ui::Edit& result_text;
  ui::Button &decimal_to_hex, &octal_to_decimal, &binary_to_decimal, &hex_to_decimal, &decimal_to_octal,
      &decimal_to_binary;
  ui::Edit& number_input;
  ui::Edit& number_result;
  ui::SkinButton& paste_number;
  ui::SkinButton& copy_number;
  ui::Edit& key_input;
  ui::Edit& key_code;
  ui::Edit& modifier_state;
  ui::GroupBox& capture_page;
  ui::SkinButton& capture_bar;  // template of start capture, save picture
  ui::GroupBox& canvas_frame;
  ui::PictureBox& canvas;
  ui::ListView& icon_list;
  ui::SkinButton& icon_bar;  // template of open file, save icon, open folder

  // The converter's radio buttons with their conversions, in the order a
  // text change runs them; asked for on every key typed into the input, so
  // a fixed array, not a list made on the heap.
  using Conversion = std::pair<ui::Button*, std::string (*)(const std::string&)>;
  std::array<Conversion, 6> Conversions() {
    return {{{&decimal_to_hex, DecimalToHex},       {&octal_to_decimal, OctalToDecimal},
             {&binary_to_decimal, BinaryToDecimal}, {&hex_to_decimal, HexToDecimal},
             {&decimal_to_octal, DecimalToOctal},   {&decimal_to_binary, DecimalToBinary}}};
  }
};

// The page "编码-翻译": its toolbar converts, translates and fetches pinyin.
// The translation settings are read at every use, so a changed settings
// file takes effect at once.
class TranslationPage {
 public:
  TranslationPage(ToolsView& view, std::wstring settings_file)
      : view_(view), settings_file_(std::move(settings_file)) {}

  // The toolbar, a handler a button: 编码, 翻译语言, 交换, 粘贴, 复制, 清空.
  void Bind(const std::vector<ui::SkinButton*>& bar) {
    ui::Edit& source = view_.source_text;
    ui::Edit& result = view_.result_text;
    bar[0]->events.clicked = [this](ui::Control& button) { Encode(button); };
    bar[1]->events.clicked = [this](ui::Control& button) { Translate(button); };
    bar[2]->events.clicked = [&source, &result](ui::Control&) {
      std::string upper = source.text();
      source.set_text(result.text());
      result.set_text(upper);
    };
    bar[3]->events.clicked = [&source](ui::Control&) { source.set_text(ui::ClipboardText()); };
    bar[4]->events.clicked = [this](ui::Control&) { ui::SetClipboardText(view_.form.hwnd(), view_.result_text.text()); };
    bar[5]->events.clicked = [&source, &result](ui::Control&) {
      source.set_text("");
      result.set_text("");
    };
  }

 private:
  void Encode(ui::Control& button) {
    const int item = ui::ShowPopupMenuAtMouse(view_.form.hwnd(), EncodingMenu());
    if (item == kPinyin)
      AppendPinyin(button, view_.source_text.text());
    else if (auto operation = EncodingOperation(item))
      view_.result_text.set_text(operation(view_.source_text.text()));
  }

  void Translate(ui::Control& button) {
    // "自动" detects the language; the other two translate the named way.
    const int pairs[] = {-1, 0, 2, 1};
    const int item = ui::ShowPopupMenuAtMouse(view_.form.hwnd(), TranslationMenu());
    if (item < 1 || item > 3) return;
    Request(
        button,
        [text = view_.source_text.text(), pair = pairs[item], settings = ReadTranslationSettings(settings_file_)] {
          return TranslationClient(settings).TranslateYoudao(text, pair);
        },
        [this](const std::string& translated) { view_.result_text.set_text(translated); });
  }

  void AppendPinyin(ui::Control& button, const std::string& text) {
    if (busy_) return;
    view_.result_text.set_text("");
    Request(
        button, [text, settings = ReadTranslationSettings(settings_file_)] { return FetchPinyin(text, settings); },
        [this](const std::optional<std::string>& pinyin) {
          if (pinyin)
            view_.result_text.Append(*pinyin + "\r\n");
          else
            ui::ShowMessage(view_.form.hwnd(), "翻译发生错误，请检查您的网络");
        });
  }

  // A request of the network goes to a worker; the button that asked for it
  // stays disabled until the answer is shown, and no other request starts
  // meanwhile.
  template <typename Work, typename Then>
  void Request(ui::Control& button, Work work, Then then) {
    if (busy_) return;
    busy_ = true;
    button.Enable(false);
    view_.form.RunInBackground(std::move(work), [this, &button, then = std::move(then)](const auto& answer) {
      busy_ = false;
      button.Enable(true);
      then(answer);
    });
  }

  ToolsView& view_;
  std::wstring settings_file_;
  bool busy_ = false;  // a translation or pinyin request is on its way
};

void BindNumberPage(ToolsView& view) {
  ui::Edit& input = view.number_input;
  ui::Edit& result = view.number_result;
  for (const auto& [radio, convert] : view.Conversions())
    radio->events.clicked = [&input, &result, convert = convert](ui::Control&) { result.set_text(convert(input.text())); };
  input.events.changed = [&view](ui::Control&) {
    for (const auto& conversion : view.Conversions()) {
      ui::Button& radio = *conversion.first;
      if (radio.checked()) radio.events.clicked(radio);
    }
  };
  view.copy_number.events.clicked = [&view](ui::Control&) {
    ui::SetClipboardText(view.form.hwnd(), view.number_result.text());
  };
  view.paste_number.events.clicked = [&input](ui::Control&) { input.set_text(ui::ClipboardText()); };

  ui::Edit& keys = view.key_input;
  keys.text_colour = RGB(0, 0, 255);
  keys.events.key_down = [&view](ui::Control&, ui::KeyEvent& e) {
    const int code = LookupKeyCode(e.key);
    const int state = ModifierState(e.key, (GetKeyState(VK_CONTROL) & 0x8000) != 0, (GetKeyState(VK_SHIFT) & 0x8000) != 0,
                                    (GetKeyState(VK_MENU) & 0x8000) != 0);
    view.key_code.set_text(std::to_string(code));
    view.modifier_state.set_text(std::to_string(state));
    view.key_input.set_text("");
    view.key_input.set_text(core::KeyName(code));
  };
}

// ---- Screen capture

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

// The page "截图": the overlay, then the clipboard's bitmap on the canvas.
class ScreenCapturePage {
 public:
  explicit ScreenCapturePage(ToolsView& view) : view_(view) {}

  // The bar: 开始截图, 保存图片.
  void Bind(const std::vector<ui::SkinButton*>& bar) {
    bar[0]->events.clicked = [this](ui::Control&) { StartCapture(); };
    bar[1]->events.clicked = [this](ui::Control&) { SavePicture(); };
    view_.canvas.events.mouse_down = [this](ui::Control&, const ui::MouseEvent& e) { OnCanvasPressed(e); };
  }

  void StartCapture() {
    OpenCaptureOverlay(GetAncestor(view_.form.hwnd(), GA_ROOT), &state_, [this] { ShowCapturedPicture(); });
  }

  // Whatever bitmap the clipboard holds once the overlay closed, also after a cancel.
  void ShowCapturedPicture() {
    ui::PictureBox& canvas = view_.canvas;
    canvas.SetPicture({});
    canvas.SetPicture(ui::Picture(BmpFileFromDib(ui::ClipboardDib(view_.form.hwnd()))));
    canvas.Move(4, 10, canvas.picture.width(), canvas.picture.height());
    // The frame fills the page below the bar, with the margins of its left
    // edge; measured from the bar's bottom instead, it would end 6 pixels
    // below the page.
    const ui::Control& page = view_.capture_page;
    view_.canvas_frame.Move(4, 38, page.width() - 10, page.height() - 38 - 4);
  }

  void SavePicture() {
    const ui::Picture& picture = view_.canvas.picture;
    int chosen = 1;
    const std::wstring path =
        ui::AskSaveFile(GetAncestor(view_.form.hwnd(), GA_ROOT), kPictureFilter, ".jpg", "", &chosen);
    if (path.empty()) return;
    ui::WriteFileBytes(path, ui::EncodeImage(picture.bytes(), SavedFormat(path, chosen)));
  }

  // The canvas dragged about in its frame, or widened at its right edge.
  void OnCanvasPressed(const ui::MouseEvent& e) {
    if (e.button != 1) return;
    const ui::Control& canvas = view_.canvas;
    ReleaseCapture();
    POINT cursor{};
    GetCursorPos(&cursor);
    if (e.x > canvas.width() - 5)
      SendMessageW(canvas.hwnd(), WM_SYSCOMMAND, SC_SIZE | WMSZ_RIGHT, MAKELPARAM(cursor.x, cursor.y));
    else
      SendMessageW(canvas.hwnd(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
  }

 private:
  ToolsView& view_;
  // The selection outlives each overlay: the next one starts where the last one left it.
  OverlayState state_{0, 0};
};

// ---- Icon extraction

constexpr int kIconSize = 64;

// The icon file drawn on a 64 x 64 picture in the window colour.
HBITMAP IconPicture(const std::wstring& ico_path) {
  ui::WindowDC screen(nullptr);
  HBITMAP picture = CreateCompatibleBitmap(screen.get(), kIconSize, kIconSize);
  ui::MemoryDC dc(screen.get());
  dc.Select(picture);
  RECT all{0, 0, kIconSize, kIconSize};
  FillRect(dc.get(), &all, GetSysColorBrush(COLOR_WINDOW));
  if (HICON icon = static_cast<HICON>(
          LoadImageW(nullptr, ico_path.c_str(), IMAGE_ICON, kIconSize, kIconSize, LR_LOADFROMFILE))) {
    DrawIconEx(dc.get(), 0, 0, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
  }
  return picture;
}

class IconPage {
 public:
  IconPage(ToolsView& view, const std::wstring& program_directory)
      : view_(view), folder_(program_directory + L"\\set\\t_lg\\") {}

  // The bar: 打开文件, 保存图标, and the third opens the icon folder.
  void Bind(const std::vector<ui::SkinButton*>& bar) {
    bar[0]->events.clicked = [this](ui::Control&) { ExtractIcons(); };
    bar[1]->events.clicked = [this](ui::Control&) { SaveSelectedIcon(); };
    bar[2]->events.clicked = [this](ui::Control&) { OpenIconFolder(); };
    view_.icon_list.events.double_clicked = [this](ui::Control&) { SaveSelectedIcon(); };
  }

  void ExtractIcons() {
    const std::wstring file =
        ui::AskOpenFile(GetAncestor(view_.form.hwnd(), GA_ROOT), "可执行文件(*.exe)|*.exe|所有文件(*.*)|*.*");
    if (file.empty()) return;
    ui::ListView& list = view_.icon_list;
    std::vector<std::wstring> written;
    for (int n = 1;; ++n) {
      const std::wstring target = folder_ + std::to_wstring(n) + L".ico";
      if (!ExtractIconGroup(file, n, target)) break;
      written.push_back(target);
    }
    std::vector<HBITMAP> pictures;
    for (const std::wstring& target : written) pictures.push_back(IconPicture(target));
    list.ShowLargeIcons(pictures, kIconSize);
    for (HBITMAP p : pictures) DeleteObject(p);
    for (size_t i = 1; i <= written.size(); ++i) list.AddIconItem(std::to_string(i), static_cast<int>(i - 1));
  }

  void SaveSelectedIcon() {
    const int selected = view_.icon_list.selection();
    if (selected < 0) return;  // nothing to save
    const std::string n = std::to_string(selected + 1);
    const std::wstring path = ui::AskSaveFile(GetAncestor(view_.form.hwnd(), GA_ROOT), "ICO图标(*.ico)|*.ico", ".ico", n);
    if (path.empty()) return;
    CopyFileW((folder_ + ui::Wide(n) + L".ico").c_str(), path.c_str(), FALSE);
  }

  // Explorer on the icon folder; the path is quoted without its closing
  // backslash, which would escape the closing quote.
  void OpenIconFolder() {
    std::wstring command = L"explorer \"" + folder_.substr(0, folder_.size() - 1) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }

 private:
  ToolsView& view_;
  std::wstring folder_;
};

// The tools window: its view and the pages that work in it.
struct ToolsWindow {
  ToolsWindow(ui::Form& form, const core::PageContext& context)
      : view(form),
        translation(view, core::StartIniPath(context.program_directory)),
        capture(view),
        icons(view, context.program_directory) {}

  ToolsView view;
  TranslationPage translation;
  ScreenCapturePage capture;
  IconPage icons;
};

void BuildBars(ToolsWindow& window, const core::PageContext& context) {
  ToolsView& view = window.view;
  const core::SkinImages& skin = *context.skin;
  for (ui::SkinButton* button : {&view.paste_number, &view.copy_number}) {
    button->normal_picture = ui::Picture(skin.button_normal);
    button->hot_picture = ui::Picture(skin.button_hot);
  }
  const ui::BarStyle style = core::SkinBarStyle(skin);
  ui::ButtonBarBuilder& bars = *context.button_bars;
  const auto pages = bars.BuildButtonRow(view.page_bar, "编码-翻译,进制-键码,截图,图标提取", style);
  for (size_t i = 0; i < pages.size(); ++i)
    pages[i]->events.clicked = [&view, i](ui::Control&) { view.tabs.Select(static_cast<int>(i)); };
  window.translation.Bind(bars.BuildButtonRow(view.translation_bar, "编码,翻译语言, 交换↑↓,粘贴,复制,清空", style));
  window.icons.Bind(bars.BuildButtonRow(view.icon_bar, "打开文件,保存图标,全部保存", style));
  window.capture.Bind(bars.BuildButtonRow(view.capture_bar, "开始截图,保存图片", style));
}

}  // namespace

ui::Form* LoadToolsWindow(const core::PageContext& context) {
  auto* form = new ui::Form(kToolsWindow, kToolsControls);
  auto* window = new ToolsWindow(*form, context);
  form->on_destroy = [window] { delete window; };
  window->view.result_text.text_colour = RGB(50, 112, 35);
  window->view.source_text.text_colour = RGB(0, 0, 0);
  BindNumberPage(window->view);
  BuildBars(*window, context);
  return form;
}

}  // namespace tools
