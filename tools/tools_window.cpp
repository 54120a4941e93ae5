#include "tools/tools_window.h"

#include <iterator>

#include "core/settings.h"
#include "tools/icon_page.h"
#include "tools/number_page.h"
#include "tools/screen_capture_page.h"
#include "tools/translation_page.h"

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
    // The result box leaves room below it for the status line (two lines
    // of text), which says what the mojibake repair found and what encoding
    // a file opened in.
    {Kind::Edit,        "编辑框_翻译结果",         "选择夹1",               4, 162,    624, 92,  "", ui::kMultiLine, 0},
    {Kind::Label,       "标签_编码状态",           "选择夹1",               4, 257,    624, 30,  "", 0, 0},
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


// The tools window: the tab bar and the four pages, each in a file of its
// own; the window only holds the tabs.
class ToolsWindow {
 public:
  ToolsWindow(ui::Form& form, const core::PageContext& context)
      : page_bar_(form.get<ui::SkinButton>("超级按钮_常用工具")),
        tabs_(form.get<ui::TabControl>("选择夹1")),
        translation_(form, core::StartIniPath(context.program_directory)),
        numbers_(form),
        capture_(form),
        icons_(form, context.program_directory) {}

  // The skinned buttons' pictures and the four bars: a step each.
  core::PageSteps BuildBars(const core::PageContext& context) {
    const core::SkinImages* skin = context.skin;
    ui::ButtonBarBuilder* bars = context.button_bars;
    return {[this, skin] { core::SkinButtons(*skin, numbers_.SkinnedButtons()); },
            [this, skin, bars] {
              const auto pages = bars->BuildButtonRow(page_bar_, "编码-翻译,进制-键码,截图,图标提取",
                                                      core::SkinBarStyle(*skin));
              for (size_t i = 0; i < pages.size(); ++i)
                pages[i]->events.clicked = [this, i](ui::Control&) { tabs_.Select(static_cast<int>(i)); };
            },
            [this, skin, bars] {
              translation_.Bind(bars->BuildButtonRow(translation_.bar_template(), "编码,翻译语言, 交换↑↓,粘贴,复制,清空",
                                                     core::SkinBarStyle(*skin)));
            },
            [this, skin, bars] {
              icons_.Bind(bars->BuildButtonRow(icons_.bar_template(), "打开文件,保存图标,全部保存", core::SkinBarStyle(*skin)));
            },
            [this, skin, bars] {
              capture_.Bind(bars->BuildButtonRow(capture_.bar_template(), "开始截图,保存图片", core::SkinBarStyle(*skin)));
            }};
  }

 private:
  ui::SkinButton& page_bar_;  // template of the bar that switches the tabs
  ui::TabControl& tabs_;
  TranslationPage translation_;
  NumberPage numbers_;
  ScreenCapturePage capture_;
  IconPage icons_;
};

core::PageSteps FinishToolsWindow(ui::Form& form, const core::PageContext& context) {
  auto* window = new ToolsWindow(form, context);
  form.on_destroy = [window] { delete window; };
  return window->BuildBars(context);
}

}  // namespace

const core::PageRecipe kToolsPage = {&kToolsWindow, kToolsControls, std::size(kToolsControls), FinishToolsWindow};

}  // namespace tools
