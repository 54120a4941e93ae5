#include "tools/tools_window.h"

#include <functional>

#include "shell/app_state.h"
#include "tools/encoding.h"

namespace {

using ui::Kind;

const ui::FormDef kToolsWindow{"窗口_常用工具", "常用工具", 741, 463, true, RGB(236, 244, 252)};

// clang-format off
const ui::ControlDef kToolsControls[] = {
    // kind             name                      parent                  place      size      text  flags  page
    {Kind::SkinButton,  "超级按钮_常用工具",       "",                     0, 0,      63, 24,   "", ui::kHidden, -1},
    {Kind::TabControl,  "选择夹1",                "",                     0, 26,     640, 406, "翻译编码\n进制键码\n截图\n图标提取", 0, -1},
    // Page 1: translation and encodings.
    {Kind::Edit,        "编辑框_欲翻译",           "选择夹1",               4, 0,      630, 130, "", ui::kMultiLine, 0},
    {Kind::PictureBox,  "分组框_翻译_工具条",      "选择夹1",               4, 134,    630, 24,  "", 0, 0},
    {Kind::SkinButton,  "超级按钮_常用_翻译",      "分组框_翻译_工具条",     0, 0,      72, 24,   "", ui::kHidden, -1},
    {Kind::Edit,        "编辑框_翻译结果",         "选择夹1",               4, 162,    630, 148, "", ui::kMultiLine, 0},
    // Page 2: number bases and key codes.
    {Kind::GroupBox,    "分组框_进制键码",         "选择夹1",               1, 0,      638, 340, "", 0, 1},
    {Kind::SkinButton,  "超级按钮_进制_按钮_粘贴", "分组框_进制键码",        192, 75,   40, 24,   "粘贴", 0, -1},
    {Kind::SkinButton,  "超级按钮_进制_按钮_复制", "分组框_进制键码",        192, 109,  40, 24,   "复制", 0, -1},
    // Page 3: screen capture.
    {Kind::GroupBox,    "分组框_截图",             "选择夹1",               1, 0,      638, 340, "", 0, 2},
    {Kind::SkinButton,  "超级按钮_截图",           "分组框_截图",           6, 8,      68, 24,   "", ui::kHidden, -1},
    // Page 4: icon extraction.
    {Kind::SkinButton,  "超级按钮_图标工具",       "选择夹1",               8, 280,    68, 24,   "", ui::kHidden, 3},
};
// clang-format on

const COLORREF kBarText = RGB(54, 110, 156), kBarHot = RGB(255, 0, 0), kBarFocus = RGB(255, 0, 0);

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
  const auto keep_window_alive = [] { ui::KeepResponsive(); };
  switch (item) {
    case kUrlEscape: return [=](const std::string& s) { return UrlEscapeAll(s, keep_window_alive); };
    case kUrlUnescape: return [=](const std::string& s) { return UrlUnescape(s, keep_window_alive); };
    case kToTraditional: return ToTraditional;
    case kToSimplified: return ToSimplified;
    case kBig5ToSimplified: return Big5ToSimplified;
    case kSimplifiedToBig5: return SimplifiedToBig5;
    case kUtf8ToGbk: return Utf8ToGbk;
    case kGbkToUtf8: return GbkToUtf8;
    case kAnsiToUnicode: return [](const std::string& s) { return BytesToText(AnsiToUnicodeBytes(s)); };
    case kUnicodeToAnsi: return [](const std::string& s) { return UnicodeBytesToAnsi(TextToBytes(s)); };
    default: return nullptr;
  }
}

void OnTabBarClicked(ui::Form& tools, ui::Control& raised) {
  int n = atoi(raised.tag.c_str());
  if (n >= 1) tools.get<ui::TabControl>("选择夹1").Select(n - 1);
}

void OnToolbarClicked(ui::Form& tools, ui::Control& raised) {
  ui::Control& source = tools["编辑框_欲翻译"];
  ui::Control& result = tools["编辑框_翻译结果"];
  switch (atoi(raised.tag.c_str())) {
    case 1:
      if (auto operation = EncodingOperation(ui::ShowPopupMenuAtMouse(tools.hwnd(), EncodingMenu())))
        result.set_text(operation(source.text()));
      break;
    case 2:
      ui::ShowPopupMenuAtMouse(tools.hwnd(), TranslationMenu());
      break;
    case 3: {
      std::string upper = source.text();
      source.set_text(result.text());
      result.set_text(upper);
      break;
    }
    case 4:
      source.set_text(ui::ClipboardText());
      break;
    case 5:
      ui::SetClipboardText(tools.hwnd(), result.text());
      break;
    case 6:
      source.set_text("");
      result.set_text("");
      break;
    default:
      break;
  }
}

void OnCreated(ui::Form& tools) {
  const SkinImages& skin = App().skin;
  for (const char* name : {"超级按钮_进制_按钮_粘贴", "超级按钮_进制_按钮_复制"}) {
    auto& button = tools.get<ui::SkinButton>(name);
    button.normal_picture = ui::Picture(skin.button_normal);
    button.hot_picture = ui::Picture(skin.button_hot);
  }
  const struct {
    const char* button_template;
    const char* captions;
  } bars[] = {{"超级按钮_常用工具", "编码-翻译,进制-键码,截图,图标提取"},
              {"超级按钮_常用_翻译", "编码,翻译语言, 交换↑↓,粘贴,复制,清空"},
              {"超级按钮_图标工具", "打开文件,保存图标,全部保存"},
              {"超级按钮_截图", "开始截图,保存图片"}};
  for (const auto& bar : bars)
    App().button_bar_builder.BuildButtonRow(tools.get<ui::SkinButton>(bar.button_template), bar.captions,
                                            skin.button_normal, skin.button_hot, {}, kBarText, kBarHot, kBarFocus);
}

}  // namespace

ui::Form* LoadToolsWindow() {
  auto* tools = new ui::Form(kToolsWindow, kToolsControls);
  tools->get<ui::Edit>("编辑框_翻译结果").text_colour = RGB(50, 112, 35);
  tools->get<ui::Edit>("编辑框_欲翻译").text_colour = RGB(0, 0, 0);
  (*tools)["超级按钮_常用工具"].events.clicked = [tools](ui::Control& c) { OnTabBarClicked(*tools, c); };
  (*tools)["超级按钮_常用_翻译"].events.clicked = [tools](ui::Control& c) { OnToolbarClicked(*tools, c); };
  OnCreated(*tools);
  return tools;
}
