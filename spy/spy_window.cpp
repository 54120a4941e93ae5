#include "spy/spy_window.h"

#include <commctrl.h>

#include <functional>
#include <iterator>
#include <vector>

#include "core/numbers.h"
#include "core/settings.h"
#include "spy/code_generator.h"
#include "spy/message_log_window.h"
#include "spy/message_sender.h"
#include "spy/spy_core.h"
#include "spy/window_ops.h"
#include "spy/window_tree_view.h"
#include "ui/clipboard.h"
#include "ui/dialogs.h"

namespace spy {

namespace {

using ui::Kind;

const ui::FormDef kSpyWindow{"窗口_窗口探测", "窗口探测", 822, 506, true, RGB(236, 244, 252)};

constexpr unsigned kNumber = ui::kCentered;
const char kDetails[] = "分组框_句柄_窗口探测";
const char kMessages[] = "分组框_句柄_消息操作";
const char kTree[] = "分组框_句柄_窗口树";
const char kCode[] = "分组框_句柄_代码生成";
const char kNoCodeYet[] = "如果选择 模块方式 请自行声明API ";

// clang-format off
const ui::ControlDef kSpyControls[] = {
    // kind                     name                      parent          place      size      text  flags  page
    {Kind::PictureBox,          "图片框_窗口探测",         "",             7, 6,      32, 32},
    {Kind::CheckPictureButton,  "图形按钮_选择框",         "",             54, 3,     16, 16},
    {Kind::Label,               "标签12",                 "",             75, 4,     120, 16,  "探测时隐藏窗口"},
    {Kind::SkinButton,          "超级按钮2",               "",             54, 20,    80, 24,   "", ui::kHidden},
    // The tab control and its pages end at the bottom of the 340-pixel page
    // the window is shown in; as designed (312 and 285 high) they would run
    // 20 pixels below it.
    {Kind::TabControl,          "选择夹1",                "",             3, 48,     637, 292, "\n\n\n\n"},
    {Kind::GroupBox,            "分组框_句柄_窗口探测",     "选择夹1",       6, 0,      622, 266, "", 0, 0},
    {Kind::GroupBox,            "分组框_句柄_消息操作",     "选择夹1",       6, 0,      622, 266, "", 0, 1},
    {Kind::GroupBox,            "分组框_句柄_窗口树",       "选择夹1",       6, 0,      622, 266, "", 0, 2},
    {Kind::GroupBox,            "分组框_句柄_代码生成",     "选择夹1",       6, 0,      622, 266, "", 0, 3},
    // Details.
    {Kind::Label,  "标签2",  kDetails, 8, 9,     49, 22,  "窗口句柄"},
    {Kind::Edit,   "编辑框_窗口_句柄",     kDetails, 63, 9,   81, 18, "", kNumber},
    {Kind::Label,  "标签19", kDetails, 201, 8,   38, 22,  "父句柄"},
    {Kind::Edit,   "编辑框_窗口_父句柄",   kDetails, 242, 9,  81, 18, "", kNumber},
    {Kind::Label,  "标签20", kDetails, 373, 8,   49, 22,  "顶级句柄"},
    {Kind::Edit,   "编辑框_窗口_顶级句柄", kDetails, 427, 9,  81, 18, "", kNumber},
    {Kind::Label,  "标签7",  kDetails, 8, 39,    49, 22,  "进程 I D"},
    {Kind::Edit,   "编辑框_窗口_进程ID",   kDetails, 63, 41,  81, 18, "", kNumber},
    {Kind::Label,  "标签9",  kDetails, 190, 39,  49, 22,  "线程 I D"},
    {Kind::Edit,   "编辑框_窗口_线程ID",   kDetails, 242, 41, 81, 18, "", kNumber},
    {Kind::Label,  "标签6",  kDetails, 373, 38,  49, 22,  "控件 I D"},
    {Kind::Edit,   "编辑框_控件ID",        kDetails, 427, 41, 81, 18, "", kNumber},
    {Kind::Label,  "标签4",  kDetails, 8, 69,    49, 22,  "窗口标题"},
    {Kind::Edit,   "编辑框_窗口标题",      kDetails, 63, 73,  81, 18},
    {Kind::Label,  "标签3",  kDetails, 190, 68,  49, 22,  "窗口类名"},
    {Kind::Edit,   "编辑框_窗口类名",      kDetails, 242, 73, 266, 18},
    {Kind::Label,  "标签5",  kDetails, 8, 99,    49, 22,  "控件内容"},
    {Kind::Edit,   "编辑框_控件内容",      kDetails, 63, 102, 399, 18},
    // These labels are a line high (12 pixels), not the designed 11.
    {Kind::Label,  "标签10", kDetails, 8, 149,   264, 12, "鼠标位置 居于窗口 横         纵"},
    {Kind::Edit,   "编辑框_窗口横",        kDetails, 131, 147, 47, 20, "", kNumber},
    {Kind::Edit,   "编辑框_窗口纵",        kDetails, 198, 147, 47, 20, "", kNumber},
    {Kind::Label,  "标签29", kDetails, 8, 179,   264, 12, "鼠标位置 居于屏幕 横         纵"},
    {Kind::Edit,   "编辑框_屏幕横",        kDetails, 131, 176, 47, 20, "", kNumber},
    {Kind::Edit,   "编辑框_屏幕纵",        kDetails, 198, 176, 47, 20, "", kNumber},
    {Kind::Label,  "标签30", kDetails, 254, 149, 264, 17, "窗口位置 左边         顶边"},
    {Kind::Edit,   "编辑框_位置左边",      kDetails, 335, 147, 47, 20, "", kNumber},
    {Kind::Edit,   "编辑框_位置顶边",      kDetails, 414, 147, 47, 20, "", kNumber},
    {Kind::Label,  "标签31", kDetails, 254, 179, 264, 12, "窗口大小 宽度         高度"},
    {Kind::Edit,   "编辑框_大小宽度",      kDetails, 335, 176, 47, 20, "", kNumber},
    {Kind::Edit,   "编辑框_大小高度",      kDetails, 414, 176, 47, 20, "", kNumber},
    {Kind::Label,  "标签8",  kDetails, 8, 206,   48, 16,  "程序路径"},
    {Kind::Edit,   "编辑框_程序路径",      kDetails, 62, 206, 399, 18, "", ui::kReadOnly},
    // Operations.
    {Kind::SkinButton, "超级按钮_标记1",         kDetails, 151, 9,   32, 19},
    {Kind::SkinButton, "超级按钮_标记2",         kDetails, 330, 8,   32, 19},
    {Kind::SkinButton, "超级按钮_标记3",         kDetails, 515, 9,   32, 19},
    {Kind::SkinButton, "超级按钮_进程结束",       kDetails, 151, 41,  32, 19, "结束"},
    {Kind::SkinButton, "超级按钮_线程恢复",       kDetails, 330, 41,  32, 19, "暂停"},
    {Kind::SkinButton, "超级按钮_窗口_标题",      kDetails, 151, 73,  32, 19},
    {Kind::SkinButton, "超级按钮_窗口_控件内容",  kDetails, 468, 102, 32, 19},
    {Kind::SkinButton, "超级按钮_窗口_坐标",      kDetails, 468, 147, 32, 19},
    {Kind::SkinButton, "超级按钮_屏幕_坐标",      kDetails, 468, 176, 32, 19},
    {Kind::SkinButton, "超级按钮_窗口文件定位",   kDetails, 468, 206, 32, 19, "定位"},
    {Kind::SkinButton, "超级按钮_窗口_按钮解禁",  kDetails, 298, 233, 72, 22, "按钮解禁"},
    {Kind::SkinButton, "超级按钮_窗口_点击按钮",  kDetails, 389, 233, 72, 22, "点击按钮"},
    {Kind::SkinButton, "超级按钮_消息记录",       kDetails, 480, 233, 72, 22, "消息记录"},
    {Kind::Label,              "标签11", kDetails, 8, 237,   56, 16, "其他操作"},
    {Kind::CheckPictureButton, "图形按钮_选择框置顶", kDetails, 65, 238, 16, 16},
    {Kind::Label,              "标签13", kDetails, 84, 238,  45, 16, "置顶"},
    {Kind::CheckPictureButton, "图形按钮_选择框隐藏", kDetails, 143, 238, 16, 16},
    {Kind::Label,              "标签14", kDetails, 163, 238, 24, 16, "隐藏"},
    {Kind::CheckPictureButton, "图形按钮_选择框禁止", kDetails, 223, 238, 16, 16},
    {Kind::Label,              "标签15", kDetails, 243, 238, 25, 16, "禁止"},
    // Message sender. The common messages are filled in from kMessagePresets.
    // The label's lines and spaces line up with the boxes in the 12-point font.
    {Kind::Label,      "标签21", kMessages, 8, 16, 500, 167,
     "发送方式                       常用消息\r\n\r\n窗口句柄\r\n\r\n消 息 值\r\n\r\n参 数 一\r\n\r\n参 数 二", ui::kLargeText, -1},
    {Kind::ComboBox,   "组合框_句柄_消息_发送方式", kMessages, 76, 15,  168, 20, "SendMessage\nPostMessage"},
    {Kind::ComboBox,   "组合框_句柄_消息_消息",     kMessages, 328, 15, 208, 20},
    {Kind::Edit,       "编辑框_句柄_消息_句柄",     kMessages, 80, 48,  159, 18},
    {Kind::Edit,       "编辑框_句柄_消息_消息值",   kMessages, 80, 80,  159, 18},
    {Kind::Edit,       "编辑框_句柄_消息_参1",      kMessages, 80, 112, 159, 18},
    {Kind::Edit,       "编辑框_句柄_消息_参2",      kMessages, 80, 144, 159, 18},
    {Kind::SkinButton, "超级按钮_句柄_消息_发送",   kMessages, 8, 176,  532, 24, "发送消息"},
    // Window tree. The rows are 24 pixels apart (two lines of the label)
    // instead of the designed 36, so that the buttons below them show on the
    // 266-pixel page; the designed rows end 20 pixels below it.
    {Kind::Label,      "标签1", kTree, 4, 10, 96, 184,
     "窗口句柄\r\n\r\n窗口级别\r\n\r\n控件  ID\r\n\r\n控件类型\r\n\r\n窗口标题\r\n\r\n窗口类名\r\n\r\n"
     "窗口位置\r\n\r\n窗口大小\r\n", 0, -1},
    {Kind::Edit,       "编辑框_树形_句柄",   kTree, 54, 7,    72, 18},
    {Kind::SkinButton, "超级按钮_标记4",     kTree, 128, 7,   32, 19,  "查找"},
    {Kind::Edit,       "编辑框_树形_级别",   kTree, 54, 31,   106, 18},
    {Kind::Edit,       "编辑框_树形_控件id", kTree, 54, 55,   106, 18},
    {Kind::Edit,       "编辑框_树形_类型",   kTree, 54, 79,   106, 18},
    {Kind::Edit,       "编辑框_树形_标题",   kTree, 54, 103,  106, 18},
    {Kind::Edit,       "编辑框_树形_类名",   kTree, 54, 127,  106, 18},
    {Kind::Edit,       "编辑框_树形_xy",     kTree, 54, 151,  106, 18},
    {Kind::Edit,       "编辑框_树形_wh",     kTree, 54, 175,  106, 18},
    {Kind::SkinButton, "超级按钮3",          kTree, 50, 200,  48, 20,  "标记位置"},
    {Kind::SkinButton, "超级按钮4",          kTree, 108, 200, 48, 20,  "刷新列表"},
    {Kind::TreeView,   "树型框1",            kTree, 164, 9,   452, 252},
    // Code generator: the four radio buttons are one group.
    {Kind::ComboBox,    "组合框_句柄_生成代码_标识", kCode, 12, 19,  104, 20, "易语言\nvisual basic"},
    {Kind::Label,       "标签22",                   kCode, 119, 21, 55, 13,  "API 方式"},
    {Kind::Label,       "标签23",                   kCode, 119, 46, 55, 13,  "模块方式"},
    {Kind::RadioButton, "单选框_句柄_生成_普通1",    kCode, 174, 21, 68, 13,  "普通方式", ui::kGroup},
    {Kind::RadioButton, "单选框_句柄_生成_特殊1",    kCode, 254, 21, 68, 13,  "特殊方式"},
    {Kind::RadioButton, "单选框_句柄_生成_普通2",    kCode, 175, 46, 68, 13,  "普通方式", ui::kChecked},
    {Kind::RadioButton, "单选框_句柄_生成_特色2",    kCode, 255, 46, 68, 13,  "特殊方式"},
    {Kind::SkinButton,  "超级按钮_窗口_代码生成",    kCode, 360, 24, 80, 24,  "", ui::kHidden},
    {Kind::Edit,        "编辑框_代码生成",           kCode, 8, 68,   608, 192, "", ui::kMultiLine},
};
// clang-format on

const UINT_PTR kFrameTimer = 777;
const UINT_PTR kMarkTimer = 778;
const UINT_PTR kNoAnswerTimer = 779;

HCURSOR PickerCursor() {
  static HCURSOR cursor = LoadCursorW(GetModuleHandleW(nullptr), L"PICKER");
  return cursor;
}

ui::Picture Stored(const wchar_t* name) { return ui::Picture(ui::ResourceBytes(name)); }

// The main window the spy window lives in, when it lives in one.
ui::Form* MainWindow(const ui::Form& spy) {
  ui::Control* root = ui::Control::FromHandle(GetAncestor(spy.hwnd(), GA_ROOT));
  return root && root->kind() == Kind::Form && root != &spy ? static_cast<ui::Form*>(root) : nullptr;
}

int Number(const ui::Control& box) { return core::ReadInt(box.text()); }
HWND Handle(const ui::Control& box) { return HandleFromText(box.text()); }

// The spy page's controls, bound once to their form names; nothing else on
// the page looks a control up by its name.
struct SpyView {
  explicit SpyView(ui::Form& form)
      : form(form),
        picker(form.get<ui::PictureBox>("图片框_窗口探测")),
        hide_while_picking(form.get<ui::CheckPictureButton>("图形按钮_选择框")),
        page_bar(form.get<ui::SkinButton>("超级按钮2")),
        tabs(form.get<ui::TabControl>("选择夹1")),
        // details
        handle(form.get<ui::Edit>("编辑框_窗口_句柄")),
        parent(form.get<ui::Edit>("编辑框_窗口_父句柄")),
        root_owner(form.get<ui::Edit>("编辑框_窗口_顶级句柄")),
        process_id(form.get<ui::Edit>("编辑框_窗口_进程ID")),
        thread_id(form.get<ui::Edit>("编辑框_窗口_线程ID")),
        control_id(form.get<ui::Edit>("编辑框_控件ID")),
        title(form.get<ui::Edit>("编辑框_窗口标题")),
        class_name(form.get<ui::Edit>("编辑框_窗口类名")),
        content(form.get<ui::Edit>("编辑框_控件内容")),
        client_x(form.get<ui::Edit>("编辑框_窗口横")),
        client_y(form.get<ui::Edit>("编辑框_窗口纵")),
        screen_x(form.get<ui::Edit>("编辑框_屏幕横")),
        screen_y(form.get<ui::Edit>("编辑框_屏幕纵")),
        left(form.get<ui::Edit>("编辑框_位置左边")),
        top(form.get<ui::Edit>("编辑框_位置顶边")),
        width(form.get<ui::Edit>("编辑框_大小宽度")),
        height(form.get<ui::Edit>("编辑框_大小高度")),
        path(form.get<ui::Edit>("编辑框_程序路径")),
        // operations on the target
        mark_handle(form.get<ui::SkinButton>("超级按钮_标记1")),
        mark_parent(form.get<ui::SkinButton>("超级按钮_标记2")),
        mark_root_owner(form.get<ui::SkinButton>("超级按钮_标记3")),
        end_process(form.get<ui::SkinButton>("超级按钮_进程结束")),
        pause_thread(form.get<ui::SkinButton>("超级按钮_线程恢复")),
        set_title(form.get<ui::SkinButton>("超级按钮_窗口_标题")),
        set_content(form.get<ui::SkinButton>("超级按钮_窗口_控件内容")),
        move_window(form.get<ui::SkinButton>("超级按钮_窗口_坐标")),
        resize_window(form.get<ui::SkinButton>("超级按钮_屏幕_坐标")),
        show_file(form.get<ui::SkinButton>("超级按钮_窗口文件定位")),
        enable_window(form.get<ui::SkinButton>("超级按钮_窗口_按钮解禁")),
        click_window(form.get<ui::SkinButton>("超级按钮_窗口_点击按钮")),
        message_log(form.get<ui::SkinButton>("超级按钮_消息记录")),
        keep_on_top(form.get<ui::CheckPictureButton>("图形按钮_选择框置顶")),
        hide_window(form.get<ui::CheckPictureButton>("图形按钮_选择框隐藏")),
        disable_window(form.get<ui::CheckPictureButton>("图形按钮_选择框禁止")),
        // message sender
        send_mode(form.get<ui::ComboBox>("组合框_句柄_消息_发送方式")),
        message_presets(form.get<ui::ComboBox>("组合框_句柄_消息_消息")),
        message_handle(form.get<ui::Edit>("编辑框_句柄_消息_句柄")),
        message_value(form.get<ui::Edit>("编辑框_句柄_消息_消息值")),
        message_first(form.get<ui::Edit>("编辑框_句柄_消息_参1")),
        message_second(form.get<ui::Edit>("编辑框_句柄_消息_参2")),
        send_button(form.get<ui::SkinButton>("超级按钮_句柄_消息_发送")),
        // window tree
        tree_handle(form.get<ui::Edit>("编辑框_树形_句柄")),
        find_button(form.get<ui::SkinButton>("超级按钮_标记4")),
        tree_depth(form.get<ui::Edit>("编辑框_树形_级别")),
        tree_control_id(form.get<ui::Edit>("编辑框_树形_控件id")),
        tree_kind(form.get<ui::Edit>("编辑框_树形_类型")),
        tree_title(form.get<ui::Edit>("编辑框_树形_标题")),
        tree_class_name(form.get<ui::Edit>("编辑框_树形_类名")),
        tree_xy(form.get<ui::Edit>("编辑框_树形_xy")),
        tree_wh(form.get<ui::Edit>("编辑框_树形_wh")),
        mark_tree_item(form.get<ui::SkinButton>("超级按钮3")),
        refresh_tree(form.get<ui::SkinButton>("超级按钮4")),
        tree(form.get<ui::TreeView>("树型框1")),
        // code generator
        code_language(form.get<ui::ComboBox>("组合框_句柄_生成代码_标识")),
        api_plain(form.get<ui::Button>("单选框_句柄_生成_普通1")),
        api_special(form.get<ui::Button>("单选框_句柄_生成_特殊1")),
        module_plain(form.get<ui::Button>("单选框_句柄_生成_普通2")),
        module_special(form.get<ui::Button>("单选框_句柄_生成_特色2")),
        code_bar(form.get<ui::SkinButton>("超级按钮_窗口_代码生成")),
        code(form.get<ui::Edit>("编辑框_代码生成")) {}

  ui::Form& form;
  ui::PictureBox& picker;
  ui::CheckPictureButton& hide_while_picking;
  ui::SkinButton& page_bar;  // template of the bar that switches the tabs
  ui::TabControl& tabs;
  ui::Edit &handle, &parent, &root_owner, &process_id, &thread_id, &control_id, &title, &class_name, &content;
  ui::Edit &client_x, &client_y, &screen_x, &screen_y, &left, &top, &width, &height, &path;
  ui::SkinButton &mark_handle, &mark_parent, &mark_root_owner, &end_process, &pause_thread, &set_title, &set_content;
  ui::SkinButton &move_window, &resize_window, &show_file, &enable_window, &click_window, &message_log;
  ui::CheckPictureButton &keep_on_top, &hide_window, &disable_window;
  ui::ComboBox& send_mode;
  ui::ComboBox& message_presets;
  ui::Edit &message_handle, &message_value, &message_first, &message_second;
  ui::SkinButton& send_button;
  ui::Edit& tree_handle;
  ui::SkinButton& find_button;
  ui::Edit &tree_depth, &tree_control_id, &tree_kind, &tree_title, &tree_class_name, &tree_xy, &tree_wh;
  ui::SkinButton &mark_tree_item, &refresh_tree;
  ui::TreeView& tree;
  ui::ComboBox& code_language;
  ui::Button &api_plain, &api_special, &module_plain, &module_special;
  ui::SkinButton& code_bar;  // template of generate, copy
  ui::Edit& code;

  std::vector<ui::Edit*> DetailBoxes() const {
    return {&handle,   &parent,   &root_owner, &process_id, &thread_id, &control_id, &title,  &class_name, &content,
            &client_x, &client_y, &screen_x,   &screen_y,   &left,      &top,        &width,  &height,     &path};
  }
  std::vector<ui::SkinButton*> SkinnedButtons() const {
    return {&mark_handle,   &mark_parent, &mark_root_owner, &pause_thread,  &end_process,  &move_window,
            &resize_window, &set_title,   &click_window,    &enable_window, &set_content, &show_file,
            &message_log};
  }
  std::vector<ui::CheckPictureButton*> CheckButtons() const {
    return {&hide_while_picking, &keep_on_top, &hide_window, &disable_window};
  }
};

// Blinks a frame twice around the window whose handle a box holds (an
// empty box: the target): four toggles, the first at once, the others a
// tick of its timer apart; the box is read again before each toggle. A mark
// asked for while one blinks is not started: frames go in pairs.
class Marker {
 public:
  Marker(ui::Form& spy, SpyState& state) : spy_(spy), state_(state) {}

  void Start(const ui::Control& box, unsigned pause_ms = 200) {
    if (toggles_left_ > 0) return;
    box_ = &box;
    toggles_left_ = 4;
    Tick();
    SetTimer(spy_.hwnd(), kMarkTimer, pause_ms, nullptr);
  }

  void Tick() {
    if (toggles_left_ <= 0) return;
    ToggleFrame(state_, Handle(*box_));
    if (--toggles_left_ == 0) KillTimer(spy_.hwnd(), kMarkTimer);
  }

 private:
  ui::Form& spy_;
  SpyState& state_;
  const ui::Control* box_ = nullptr;
  int toggles_left_ = 0;
};

// The spy page: its view, its state (the target, the picker, the frame and
// the code generator's switches) and what its controls do.
class SpyPage {
 public:
  SpyPage(ui::Form& form, const core::PageContext& context)
      : view_(form),
        program_directory_(context.program_directory),
        settings_file_(core::StartIniPath(context.program_directory)),
        marker_(form, state_),
        tree_refresh_(form, view_.tree) {}

  SpyView& view() { return view_; }
  SpyState& state() { return state_; }
  const std::wstring& settings_file() const { return settings_file_; }
  const std::wstring& program_directory() const { return program_directory_; }

  void OnTimer(UINT_PTR id) {
    if (id == kFrameTimer) ToggleFrame(state_, nullptr);
    if (id == kMarkTimer) marker_.Tick();
    if (id == kNoAnswerTimer) TellNoAnswer();
  }

  // ---- Picker

  void OnPickerPressed() {
    state_.detecting = true;
    view_.picker.cursor = PickerCursor();
    SetCursor(PickerCursor());
    view_.picker.icon = nullptr;
    view_.picker.Redraw();
    UpdateWindow(view_.picker.hwnd());  // the empty picker shows while the cursor carries the cross-hair
    SetCapture(view_.picker.hwnd());
    SetTimer(view_.form.hwnd(), kFrameTimer, 400, nullptr);
    if (view_.hide_while_picking.on()) MoveMainWindowBy(GetSystemMetrics(SM_CXSCREEN));
  }

  void OnPickerMoved() {
    if (ui::Form* main = MainWindow(view_.form)) main->drag_by_background = false;
    if (!state_.detecting) return;
    SetCursor(PickerCursor());
    POINT cursor{};
    GetCursorPos(&cursor);
    FillDetails(cursor);  // the target as it stood before this move
    HWND candidate = WindowFromPoint(cursor);
    if (!candidate || candidate == state_.target) return;
    if (state_.frame_shown) ToggleFrame(state_, state_.target);
    state_.target = candidate;
  }

  void OnPickerReleased() {
    if (!EndPicking()) return;
    ReleaseCapture();
    tree_refresh_.Start(Handle(view_.root_owner));
  }

  // The mouse was taken from the picker (another window took it, or the
  // system did): the pick ends where it was, as if released, but nothing
  // new is listed.
  void OnPickerCaptureLost() { EndPicking(); }

  void FillDetails(POINT cursor) {
    WindowDetails d;
    if (!DescribeWindow(state_.target, cursor, &d)) return;
    const std::pair<ui::Edit*, const std::string*> rows[] = {
        {&view_.handle, &d.handle},         {&view_.message_handle, &d.handle}, {&view_.title, &d.title},
        {&view_.content, &d.content},       {&view_.parent, &d.parent},         {&view_.root_owner, &d.root_owner},
        {&view_.class_name, &d.class_name}, {&view_.screen_x, &d.screen_x},     {&view_.screen_y, &d.screen_y},
        {&view_.left, &d.left},             {&view_.top, &d.top},               {&view_.width, &d.width},
        {&view_.height, &d.height},         {&view_.control_id, &d.control_id}, {&view_.process_id, &d.process_id},
        {&view_.thread_id, &d.thread_id},   {&view_.path, &d.path},             {&view_.client_x, &d.client_x},
        {&view_.client_y, &d.client_y}};
    for (const auto& [box, value] : rows) box->set_text(*value);
  }

  // ---- Operations on the target

  void Mark(const ui::Control& box, unsigned pause_ms = 200) { marker_.Start(box, pause_ms); }

  // A request to another program's window: carried out on a worker, since
  // that window's thread may not answer. The page goes on; when a request
  // is still waiting after a few seconds, the user is told, and it takes
  // effect when the window answers again.
  void Request(const WindowRequest& request) {
    if (!request.hwnd) return;
    ++pending_requests_;
    SetTimer(view_.form.hwnd(), kNoAnswerTimer, kNoAnswerNoticeMs, nullptr);
    view_.form.RunInBackground([request] { return CarryOut(request, kRequestLimitMs); },
                               [this](bool) {
                                 if (--pending_requests_ == 0) KillTimer(view_.form.hwnd(), kNoAnswerTimer);
                               });
  }

  void PauseOrResumeThread() {
    const auto tid = static_cast<DWORD>(Number(view_.thread_id));
    if (state_.thread_suspended)
      ResumeThreadById(tid);
    else
      SuspendThreadById(tid);
    state_.thread_suspended = !state_.thread_suspended;
    view_.pause_thread.set_text(state_.thread_suspended ? "恢复" : "暂停");
  }

  void ClickTarget() {
    ClickAtPickedPoint(state_.target, Number(view_.client_x), Number(view_.client_y), Number(view_.screen_x),
                       Number(view_.screen_y));
  }

  // ---- Window tree

  void RefreshTree() { tree_refresh_.Start(Handle(view_.root_owner)); }

  // The boxes beside the tree describe the current item, from its text.
  void OnTreeItemChanged() {
    const ui::TreeView& tree = view_.tree;
    HTREEITEM item = tree.selection();
    TreeItemFields f;
    if (!item || !SplitTreeItemText(tree.item_text(item), &f)) return;
    view_.tree_handle.set_text(f.handle);
    view_.tree_depth.set_text(core::NumberText(TreeItemDepth(tree, item)));
    view_.tree_title.set_text(f.title);
    view_.tree_class_name.set_text(f.class_name);
    view_.tree_control_id.set_text(f.control_id);
    view_.tree_kind.set_text(WindowKind(f.class_name));
    const HWND w = HandleFromText(f.handle);
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT r{};
    GetWindowRect(w, &r);
    view_.tree_xy.set_text("X=" + core::NumberText(cursor.x - r.left) + "Y=" + core::NumberText(cursor.y - r.top));
    const POINT in_client = MouseInClient(w, cursor);
    view_.tree_wh.set_text("W=" + core::NumberText(in_client.x) + "H=" + core::NumberText(in_client.y));
  }

  void FindInTree() {
    const std::string part = view_.tree_handle.text();
    if (part.empty()) return;
    ui::TreeView& tree = view_.tree;
    HTREEITEM item = FindTreeItem(tree, part);
    if (!item) {
      ui::ShowMessage(Owner(), "很可惜莫有搜索到!", {}, MB_OK | MB_ICONINFORMATION);
      view_.tree_handle.Focus();
      return;
    }
    // Selecting the current item again raises no change; the boxes are
    // refilled all the same, the search text giving way to the handle.
    if (tree.selection() == item)
      OnTreeItemChanged();
    else
      tree.Select(item);
    TreeView_EnsureVisible(tree.hwnd(), item);
    tree.Focus();
  }

  // ---- Message sender

  void OnPresetChosen() {
    const int i = view_.message_presets.selection();
    if (i < 0 || i >= static_cast<int>(std::size(kMessagePresets))) return;
    view_.message_value.set_text(kMessagePresets[i].message);
    view_.message_first.set_text(kMessagePresets[i].first);
    view_.message_second.set_text(kMessagePresets[i].second);
  }

  void SendMessageNow() {
    // Item 0 sends; item 1, or none, posts.
    const bool send = view_.send_mode.selection() == 0;
    SendWindowMessage(send ? SendMode::Send : SendMode::Post, Handle(view_.message_handle),
                      static_cast<UINT>(Number(view_.message_value)), Number(view_.message_first),
                      view_.message_second.text());
  }

  // ---- Code generator

  void RestoreCodeLanguage() {
    ui::ComboBox& languages = view_.code_language;
    const int chosen = core::ReadInt(core::ReadIniValue(settings_file_, "窗口探测", "类型"));  // a missing key reads as 0
    languages.Select(chosen >= 0 && chosen < languages.count() ? chosen : -1);
  }

  void GenerateCode() {
    view_.code.set_text("");
    for (const ui::Edit* box : {&view_.class_name, &view_.parent, &view_.root_owner}) {
      if (box->text().empty()) {  // nothing picked yet
        view_.code.set_text(kNoCodeYet);
        return;
      }
    }
    view_.code.set_text(GenerateFinderCode(view_.code_language.selection(), ReadCodeLevels(LevelChain(state_.target)),
                                           {state_.api_way, state_.special_way}));
  }

  void CopyCode() {
    ui::SetClipboardText(view_.form.hwnd(), view_.code.text());
    ui::ShowMessage(Owner(), "已经复制到剪辑板");
  }

 private:
  HWND Owner() const { return GetAncestor(view_.form.hwnd(), GA_ROOT); }
  // Ends a pick: frame gone, timer stopped, main window back in place.
  // False when no pick was under way.
  bool EndPicking() {
    if (!state_.detecting) return false;
    state_.detecting = false;
    view_.picker.icon = PickerCursor();
    view_.picker.cursor = nullptr;
    view_.picker.Redraw();
    KillTimer(view_.form.hwnd(), kFrameTimer);
    if (state_.frame_shown) ToggleFrame(state_, state_.target);
    if (view_.hide_while_picking.on()) MoveMainWindowBy(-GetSystemMetrics(SM_CXSCREEN));
    return true;
  }
  void TellNoAnswer() {
    KillTimer(view_.form.hwnd(), kNoAnswerTimer);
    if (pending_requests_ == 0 || telling_no_answer_) return;
    telling_no_answer_ = true;
    ui::ShowMessage(Owner(), "该窗口没有响应", "窗口探测", MB_OK | MB_ICONWARNING);
    telling_no_answer_ = false;
  }
  void MoveMainWindowBy(int dx) {
    if (ui::Form* main = MainWindow(view_.form)) main->Move(main->left() + dx, main->top(), main->width(), main->height());
  }

  SpyView view_;
  SpyState state_;
  std::wstring program_directory_;
  std::wstring settings_file_;
  Marker marker_;
  WindowTreeRefresh tree_refresh_;
  int pending_requests_ = 0;        // requests to other windows not yet answered
  bool telling_no_answer_ = false;  // the message box says so now
};

void BindPicker(SpyPage& page) {
  SpyView& v = page.view();
  v.picker.events.mouse_down = [&page](ui::Control&, const ui::MouseEvent& e) {
    if (e.button == 1) page.OnPickerPressed();
  };
  v.picker.events.mouse_move = [&page](ui::Control&, const ui::MouseEvent&) { page.OnPickerMoved(); };
  v.picker.events.mouse_up = [&page](ui::Control&, const ui::MouseEvent& e) {
    if (e.button == 1) page.OnPickerReleased();
  };
  v.picker.events.capture_lost = [&page](ui::Control&) { page.OnPickerCaptureLost(); };
}

void BindOperations(SpyPage& page) {
  SpyView& v = page.view();
  SpyState& state = page.state();
  auto on = [](ui::Control& button, std::function<void()> action) {
    button.events.clicked = [action](ui::Control&) { action(); };
  };
  on(v.mark_handle, [&] { page.Mark(v.handle); });
  on(v.mark_parent, [&] { page.Mark(v.parent); });
  on(v.mark_root_owner, [&] { page.Mark(v.root_owner); });
  on(v.end_process, [&] { EndProcessById(static_cast<DWORD>(Number(v.process_id))); });
  on(v.pause_thread, [&] { page.PauseOrResumeThread(); });
  on(v.set_title, [&] { SetForeignWindowText(Handle(v.handle), v.title.text()); });
  on(v.set_content, [&] { SetForeignWindowText(Handle(v.handle), v.content.text()); });
  using Kind = WindowRequest::Kind;
  on(v.move_window, [&] { page.Request(MoveRequest(state.target, Number(v.left), Number(v.top))); });
  on(v.resize_window, [&] { page.Request(ResizeRequest(state.target, Number(v.width), Number(v.height))); });
  on(v.show_file, [&] { ShowFileInExplorer(v.path.text()); });
  on(v.enable_window, [&] { page.Request({Kind::kEnable, state.target}); });
  on(v.click_window, [&] { page.ClickTarget(); });
  on(v.message_log, [&] { OpenMessageLog(v.form.hwnd(), Handle(v.handle), page.program_directory()); });
  on(v.keep_on_top, [&] {
    if (v.keep_on_top.on()) page.Request({Kind::kBringToTop, state.target});
  });
  on(v.hide_window, [&] { page.Request({v.hide_window.on() ? Kind::kHide : Kind::kShow, state.target}); });
  on(v.disable_window, [&] { page.Request({v.disable_window.on() ? Kind::kDisable : Kind::kEnable, state.target}); });
}

void BindPages(SpyPage& page) {
  SpyView& v = page.view();
  v.tree.events.changed = [&page](ui::Control&) { page.OnTreeItemChanged(); };
  v.find_button.events.clicked = [&page](ui::Control&) { page.FindInTree(); };
  v.mark_tree_item.events.clicked = [&page, &v](ui::Control&) { page.Mark(v.tree_handle, 300); };
  v.refresh_tree.events.clicked = [&page](ui::Control&) { page.RefreshTree(); };

  for (const MessagePreset& preset : kMessagePresets) v.message_presets.AddItem(preset.name);
  v.message_presets.events.changed = [&page](ui::Control&) { page.OnPresetChosen(); };
  v.send_button.events.clicked = [&page](ui::Control&) { page.SendMessageNow(); };

  v.code_language.events.changed = [&page, &v](ui::Control&) {
    core::WriteIniValue(page.settings_file(), "窗口探测", "类型", core::NumberText(v.code_language.selection()));
  };
  const struct {
    ui::Button* button;
    bool api_way, special_way;
  } ways[] = {{&v.api_plain, true, false},
              {&v.api_special, true, true},
              {&v.module_plain, false, false},
              {&v.module_special, false, true}};
  for (const auto& way : ways) {
    way.button->events.clicked = [&page, api = way.api_way, special = way.special_way](ui::Control&) {
      page.state().api_way = api;
      page.state().special_way = special;
    };
  }
}

void BuildBars(SpyPage& page, const core::PageContext& context) {
  SpyView& v = page.view();
  const core::SkinImages& skin = *context.skin;
  for (ui::SkinButton* button : v.SkinnedButtons()) {
    button->normal_picture = ui::Picture(skin.button_normal);
    button->hot_picture = ui::Picture(skin.button_hot);
  }
  for (ui::SkinButton* button : {&v.mark_handle, &v.mark_parent, &v.mark_root_owner}) button->set_text("标记");
  for (ui::SkinButton* button : {&v.set_title, &v.resize_window, &v.move_window, &v.set_content})
    button->set_text("更改");
  // The tab bar, and the code generator's action bar in the same look.
  const auto tabs = context.button_bars->BuildButtonRow(v.page_bar, "窗口探测,消息操作,窗口树,代码生成",
                                                        core::SkinBarStyle(skin));
  for (size_t i = 0; i < tabs.size(); ++i) {
    tabs[i]->events.clicked = [&v, i](ui::Control&) {
      v.tabs.Select(static_cast<int>(i));
      v.picker.Focus();
    };
  }
  const auto code = context.button_bars->BuildButtonRow(v.code_bar, "生成代码,复制代码", core::SkinBarStyle(skin));
  code[0]->events.clicked = [&page](ui::Control&) { page.GenerateCode(); };
  code[1]->events.clicked = [&page](ui::Control&) { page.CopyCode(); };
}

}  // namespace

ui::Form* LoadSpyWindow(const core::PageContext& context) {
  auto* form = new ui::Form(kSpyWindow, kSpyControls);
  auto* page = new SpyPage(*form, context);
  form->on_destroy = [page] { delete page; };
  form->on_timer = [page](UINT_PTR id) { page->OnTimer(id); };
  SpyView& v = page->view();
  for (ui::Edit* box : v.DetailBoxes()) box->text_colour = RGB(0, 162, 0);
  for (ui::CheckPictureButton* check : v.CheckButtons())
    check->SetCheckPictures(Stored(L"CHECK_OFF"), Stored(L"CHECK_OFF_HOT"), Stored(L"CHECK_ON"), Stored(L"CHECK_ON_HOT"));
  BindPicker(*page);
  BindOperations(*page);
  BindPages(*page);
  v.picker.icon = PickerCursor();
  v.code.set_text(kNoCodeYet);
  page->RestoreCodeLanguage();
  BuildBars(*page, context);
  return form;
}

}  // namespace spy
