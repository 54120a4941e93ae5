#include "tools/tools_window.h"

#include <functional>

#include "core/encoding.h"
#include "core/settings.h"
#include "tools/number_bases.h"
#include "tools/translation.h"

namespace {

using ui::Kind;

const ui::FormDef kToolsWindow{"窗口_常用工具", "常用工具", 741, 463, true, RGB(236, 244, 252)};

// clang-format off
const ui::ControlDef kToolsControls[] = {
    // kind             name                      parent                  place      size      text  flags  page
    {Kind::SkinButton,  "超级按钮_常用工具",       "",                     0, 0,      63, 24,   "", ui::kHidden},
    {Kind::TabControl,  "选择夹1",                "",                     0, 26,     640, 406, "翻译编码\n进制键码\n截图\n图标提取"},
    // Page 1: translation and encodings.
    {Kind::Edit,        "编辑框_欲翻译",           "选择夹1",               4, 0,      630, 130, "", ui::kMultiLine, 0},
    {Kind::PictureBox,  "分组框_翻译_工具条",      "选择夹1",               4, 134,    630, 24,  "", 0, 0},
    {Kind::SkinButton,  "超级按钮_常用_翻译",      "分组框_翻译_工具条",     0, 0,      72, 24,   "", ui::kHidden},
    {Kind::Edit,        "编辑框_翻译结果",         "选择夹1",               4, 162,    630, 148, "", ui::kMultiLine, 0},
    // Page 2: number bases and key codes.
    {Kind::GroupBox,    "分组框_进制键码",         "选择夹1",               1, 0,      638, 340, "", 0, 1},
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
    {Kind::GroupBox,    "分组框_键代码查询",       "分组框_进制键码",        16, 165,   254, 144, "键代码查询"},
    {Kind::Label,       "标签17",                 "分组框_键代码查询",      8, 19,     208, 24,  "把光标放到编辑框里按下键盘上的按键"},
    {Kind::Edit,        "编辑框_键码",             "分组框_键代码查询",      62, 48,    84, 27,   "请点我输入", ui::kReadOnly | ui::kCentered | ui::kWantAllKeys},
    {Kind::Label,       "标签18",                 "分组框_键代码查询",      8, 87,     192, 22,  "键代码            功能键"},
    {Kind::Edit,        "编辑框_键代码",           "分组框_键代码查询",      50, 87,    54, 22},
    {Kind::Edit,        "编辑框_功能键",           "分组框_键代码查询",      157, 87,   54, 22},
    {Kind::GroupBox,    "分组框2",                "分组框_进制键码",        279, 15,   328, 296},
    {Kind::Label,       "标签1",                  "分组框2",               96, 69,    168, 112, "待添加"},
    // Page 3: screen capture.
    {Kind::GroupBox,    "分组框_截图",             "选择夹1",               1, 0,      638, 340, "", 0, 2},
    {Kind::SkinButton,  "超级按钮_截图",           "分组框_截图",           6, 8,      68, 24,   "", ui::kHidden},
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

// The translation settings are read at every use, so a changed settings
// file takes effect at once.
void AppendPinyin(ui::Form& tools, const std::string& text, ui::Control& result, const std::string& settings_file) {
  result.set_text("");
  if (auto pinyin = FetchPinyin(text, ReadTranslationSettings(settings_file)))
    tools.get<ui::Edit>("编辑框_翻译结果").Append(*pinyin + "\r\n");
  else
    ui::ShowMessage(tools.hwnd(), "翻译发生错误，请检查您的网络");
}

void OnTabBarClicked(ui::Form& tools, ui::Control& raised) {
  int n = atoi(raised.tag.c_str());
  if (n >= 1) tools.get<ui::TabControl>("选择夹1").Select(n - 1);
}

void OnToolbarClicked(ui::Form& tools, ui::Control& raised, const std::string& settings_file) {
  ui::Control& source = tools["编辑框_欲翻译"];
  ui::Control& result = tools["编辑框_翻译结果"];
  switch (atoi(raised.tag.c_str())) {
    case 1: {
      const int item = ui::ShowPopupMenuAtMouse(tools.hwnd(), EncodingMenu());
      if (item == kPinyin)
        AppendPinyin(tools, source.text(), result, settings_file);
      else if (auto operation = EncodingOperation(item))
        result.set_text(operation(source.text()));
      break;
    }
    case 2: {
      // "自动" detects the language; the other two translate the named way.
      const int pairs[] = {-1, 0, 2, 1};
      const int item = ui::ShowPopupMenuAtMouse(tools.hwnd(), TranslationMenu());
      if (item >= 1 && item <= 3)
        result.set_text(TranslationClient(ReadTranslationSettings(settings_file)).TranslateYoudao(source.text(), pairs[item]));
      break;
    }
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

// The converter's radio buttons, in the order a text change runs them.
const struct {
  const char* radio;
  std::string (*convert)(const std::string&);
} kConversions[] = {{"单选框_十到十六", DecimalToHex}, {"单选框_八到十", OctalToDecimal},
                    {"单选框_二到十", BinaryToDecimal}, {"单选框_十六到十", HexToDecimal},
                    {"单选框_十到八", DecimalToOctal},  {"单选框_十到二", DecimalToBinary}};

void BindNumberPage(ui::Form& tools) {
  ui::Control& input = tools["编辑框_欲进制"];
  ui::Control& result = tools["编辑框_进制结果"];
  for (const auto& c : kConversions) {
    auto convert = c.convert;
    tools[c.radio].events.clicked = [&input, &result, convert](ui::Control&) { result.set_text(convert(input.text())); };
  }
  input.events.changed = [&tools](ui::Control&) {
    for (const auto& c : kConversions) {
      auto& radio = tools.get<ui::Button>(c.radio);
      if (radio.checked()) radio.events.clicked(radio);
    }
  };
  tools["超级按钮_进制_按钮_复制"].events.clicked = [&tools, &result](ui::Control&) {
    ui::SetClipboardText(tools.hwnd(), result.text());
  };
  tools["超级按钮_进制_按钮_粘贴"].events.clicked = [&input](ui::Control&) { input.set_text(ui::ClipboardText()); };

  auto& keys = tools.get<ui::Edit>("编辑框_键码");
  keys.text_colour = RGB(0, 0, 255);
  keys.events.key_down = [&tools, &keys](ui::Control&, ui::KeyEvent& e) {
    const int code = LookupKeyCode(e.key);
    const int state = ModifierState(e.key, (GetKeyState(VK_CONTROL) & 0x8000) != 0, (GetKeyState(VK_SHIFT) & 0x8000) != 0,
                                    (GetKeyState(VK_MENU) & 0x8000) != 0);
    tools["编辑框_键代码"].set_text(std::to_string(code));
    tools["编辑框_功能键"].set_text(std::to_string(state));
    keys.set_text("");
    keys.set_text(KeyName(code));
  };
}

void OnCreated(ui::Form& tools, const PageContext& context) {
  const SkinImages& skin = *context.skin;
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
    context.button_bars->BuildButtonRow(tools.get<ui::SkinButton>(bar.button_template), bar.captions,
                                            skin.button_normal, skin.button_hot, {}, kBarText, kBarHot, kBarFocus);
}

}  // namespace

ui::Form* LoadToolsWindow(const PageContext& context) {
  auto* tools = new ui::Form(kToolsWindow, kToolsControls);
  tools->get<ui::Edit>("编辑框_翻译结果").text_colour = RGB(50, 112, 35);
  tools->get<ui::Edit>("编辑框_欲翻译").text_colour = RGB(0, 0, 0);
  (*tools)["超级按钮_常用工具"].events.clicked = [tools](ui::Control& c) { OnTabBarClicked(*tools, c); };
  (*tools)["超级按钮_常用_翻译"].events.clicked = [tools, settings_file = StartIniPath(context.program_directory)](
                                                    ui::Control& c) { OnToolbarClicked(*tools, c, settings_file); };
  BindNumberPage(*tools);
  OnCreated(*tools, context);
  return tools;
}
