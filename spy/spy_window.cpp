#include "spy/spy_window.h"

#include <commctrl.h>

#include <iterator>

#include "core/numbers.h"
#include "core/settings.h"
#include "spy/code_generator.h"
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

const char* const kDetailBoxes[] = {
    "编辑框_窗口_句柄", "编辑框_窗口_父句柄", "编辑框_窗口_顶级句柄", "编辑框_窗口_进程ID", "编辑框_窗口_线程ID",
    "编辑框_控件ID",    "编辑框_窗口标题",    "编辑框_窗口类名",      "编辑框_控件内容",    "编辑框_窗口横",
    "编辑框_窗口纵",    "编辑框_屏幕横",      "编辑框_屏幕纵",        "编辑框_位置左边",    "编辑框_位置顶边",
    "编辑框_大小宽度",  "编辑框_大小高度",    "编辑框_程序路径"};
const char* const kSkinnedButtons[] = {"超级按钮_标记1",        "超级按钮_标记2",         "超级按钮_标记3",
                                       "超级按钮_线程恢复",     "超级按钮_进程结束",      "超级按钮_窗口_坐标",
                                       "超级按钮_屏幕_坐标",    "超级按钮_窗口_标题",     "超级按钮_窗口_点击按钮",
                                       "超级按钮_窗口_按钮解禁", "超级按钮_窗口_控件内容", "超级按钮_窗口文件定位"};
const char* const kCheckButtons[] = {"图形按钮_选择框", "图形按钮_选择框置顶", "图形按钮_选择框隐藏",
                                     "图形按钮_选择框禁止"};
const UINT_PTR kFrameTimer = 777;
const UINT_PTR kMarkTimer = 778;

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

std::string Box(const ui::Form& spy, const char* name) { return spy[name].text(); }
int BoxNumber(const ui::Form& spy, const char* name) { return core::ReadInt(Box(spy, name)); }
HWND BoxHandle(const ui::Form& spy, const char* name) { return HandleFromText(Box(spy, name)); }

void FillDetails(ui::Form& spy, POINT cursor) {
  WindowDetails d;
  if (!DescribeWindow(Spy().target, cursor, &d)) return;
  const std::pair<const char*, const std::string*> rows[] = {
      {"编辑框_窗口_句柄", &d.handle},       {"编辑框_句柄_消息_句柄", &d.handle}, {"编辑框_窗口标题", &d.title},
      {"编辑框_控件内容", &d.content},       {"编辑框_窗口_父句柄", &d.parent},    {"编辑框_窗口_顶级句柄", &d.root_owner},
      {"编辑框_窗口类名", &d.class_name},    {"编辑框_屏幕横", &d.screen_x},       {"编辑框_屏幕纵", &d.screen_y},
      {"编辑框_位置左边", &d.left},          {"编辑框_位置顶边", &d.top},          {"编辑框_大小宽度", &d.width},
      {"编辑框_大小高度", &d.height},        {"编辑框_控件ID", &d.control_id},     {"编辑框_窗口_进程ID", &d.process_id},
      {"编辑框_窗口_线程ID", &d.thread_id},  {"编辑框_程序路径", &d.path},         {"编辑框_窗口横", &d.client_x},
      {"编辑框_窗口纵", &d.client_y}};
  for (const auto& [box, value] : rows) spy[box].set_text(*value);
}

// Blinks a frame twice around the window whose handle a box holds (an
// empty box: the target): four toggles, the first at once, the others a
// tick of its timer apart; the box is read again before each toggle. A mark
// asked for while one blinks is not started: frames go in pairs.
class Marker {
 public:
  explicit Marker(ui::Form& spy) : spy_(spy) {}

  void Start(const char* box, unsigned pause_ms = 200) {
    if (toggles_left_ > 0) return;
    box_ = box;
    toggles_left_ = 4;
    Tick();
    SetTimer(spy_.hwnd(), kMarkTimer, pause_ms, nullptr);
  }

  void Tick() {
    if (toggles_left_ <= 0) return;
    ToggleFrame(BoxHandle(spy_, box_));
    if (--toggles_left_ == 0) KillTimer(spy_.hwnd(), kMarkTimer);
  }

 private:
  ui::Form& spy_;
  const char* box_ = "";
  int toggles_left_ = 0;
};

// ---- Window tree


// The boxes beside the tree describe the current item, from its text.
void OnTreeItemChanged(ui::Form& spy) {
  const auto& tree = spy.get<ui::TreeView>("树型框1");
  HTREEITEM item = tree.selection();
  TreeItemFields f;
  if (!item || !SplitTreeItemText(tree.item_text(item), &f)) return;
  spy["编辑框_树形_句柄"].set_text(f.handle);
  spy["编辑框_树形_级别"].set_text(core::NumberText(TreeItemDepth(tree, item)));
  spy["编辑框_树形_标题"].set_text(f.title);
  spy["编辑框_树形_类名"].set_text(f.class_name);
  spy["编辑框_树形_控件id"].set_text(f.control_id);
  spy["编辑框_树形_类型"].set_text(WindowKind(Box(spy, "编辑框_树形_类名")));
  const HWND w = HandleFromText(f.handle);
  POINT cursor{};
  GetCursorPos(&cursor);
  RECT r{};
  GetWindowRect(w, &r);
  spy["编辑框_树形_xy"].set_text("X=" + core::NumberText(cursor.x - r.left) + "Y=" + core::NumberText(cursor.y - r.top));
  const POINT in_client = MouseInClient(w, cursor);
  spy["编辑框_树形_wh"].set_text("W=" + core::NumberText(in_client.x) + "H=" + core::NumberText(in_client.y));
}

void OnFindInTree(ui::Form& spy) {
  const std::string part = Box(spy, "编辑框_树形_句柄");
  if (part.empty()) return;
  auto& tree = spy.get<ui::TreeView>("树型框1");
  HTREEITEM item = FindTreeItem(tree, part);
  if (!item) {
    ui::ShowMessage(GetAncestor(spy.hwnd(), GA_ROOT), "很可惜莫有搜索到!", {}, MB_OK | MB_ICONINFORMATION);
    spy["编辑框_树形_句柄"].Focus();
    return;
  }
  // Selecting the current item again raises no change; the boxes are
  // refilled all the same, the search text giving way to the handle.
  if (tree.selection() == item)
    OnTreeItemChanged(spy);
  else
    tree.Select(item);
  TreeView_EnsureVisible(tree.hwnd(), item);
  tree.Focus();
}

// ---- Message sender

void OnPresetChosen(ui::Form& spy) {
  const int i = spy.get<ui::ComboBox>("组合框_句柄_消息_消息").selection();
  if (i < 0 || i >= static_cast<int>(std::size(kMessagePresets))) return;
  spy["编辑框_句柄_消息_消息值"].set_text(kMessagePresets[i].message);
  spy["编辑框_句柄_消息_参1"].set_text(kMessagePresets[i].first);
  spy["编辑框_句柄_消息_参2"].set_text(kMessagePresets[i].second);
}

void OnSendMessage(ui::Form& spy) {
  // Item 0 sends; item 1, or none, posts.
  const bool send = spy.get<ui::ComboBox>("组合框_句柄_消息_发送方式").selection() == 0;
  SendWindowMessage(send ? SendMode::Send : SendMode::Post, BoxHandle(spy, "编辑框_句柄_消息_句柄"),
                    static_cast<UINT>(BoxNumber(spy, "编辑框_句柄_消息_消息值")), BoxNumber(spy, "编辑框_句柄_消息_参1"),
                    Box(spy, "编辑框_句柄_消息_参2"));
}

// ---- Code generator

void RestoreCodeLanguage(ui::Form& spy, const std::wstring& settings_file) {
  auto& languages = spy.get<ui::ComboBox>("组合框_句柄_生成代码_标识");
  const int chosen = core::ReadInt(core::ReadIniValue(settings_file, "窗口探测", "类型"));  // a missing key reads as 0
  languages.Select(chosen >= 0 && chosen < languages.count() ? chosen : -1);
}

void OnCodeAction(ui::Form& spy, const ui::Control& raised) {
  auto& box = spy["编辑框_代码生成"];
  switch (core::ReadInt(raised.tag)) {
    case 1: {
      box.set_text("");
      for (const char* name : {"编辑框_窗口类名", "编辑框_窗口_父句柄", "编辑框_窗口_顶级句柄"}) {
        if (Box(spy, name).empty()) {  // nothing picked yet
          box.set_text(kNoCodeYet);
          return;
        }
      }
      const int language = spy.get<ui::ComboBox>("组合框_句柄_生成代码_标识").selection();
      box.set_text(GenerateFinderCode(language, ReadCodeLevels(LevelChain(Spy().target)),
                                      {Spy().api_way, Spy().special_way}));
      break;
    }
    case 2:
      ui::SetClipboardText(spy.hwnd(), box.text());
      ui::ShowMessage(GetAncestor(spy.hwnd(), GA_ROOT), "已经复制到剪辑板");
      break;
    default:
      break;
  }
}

void BindPages(ui::Form& spy, Marker& marker, WindowTreeRefresh& tree, const std::wstring& settings_file) {
  spy["树型框1"].events.changed = [&spy](ui::Control&) { OnTreeItemChanged(spy); };
  spy["超级按钮_标记4"].events.clicked = [&spy](ui::Control&) { OnFindInTree(spy); };
  spy["超级按钮3"].events.clicked = [&marker](ui::Control&) { marker.Start("编辑框_树形_句柄", 300); };
  spy["超级按钮4"].events.clicked = [&spy, &tree](ui::Control&) { tree.Start(BoxHandle(spy, "编辑框_窗口_顶级句柄")); };

  auto& presets = spy.get<ui::ComboBox>("组合框_句柄_消息_消息");
  for (const MessagePreset& preset : kMessagePresets) presets.AddItem(preset.name);
  presets.events.changed = [&spy](ui::Control&) { OnPresetChosen(spy); };
  spy["超级按钮_句柄_消息_发送"].events.clicked = [&spy](ui::Control&) { OnSendMessage(spy); };

  spy["组合框_句柄_生成代码_标识"].events.changed = [settings_file](ui::Control& languages) {
    core::WriteIniValue(settings_file, "窗口探测", "类型", core::NumberText(static_cast<ui::ComboBox&>(languages).selection()));
  };
  const struct {
    const char* name;
    bool api_way, special_way;
  } ways[] = {{"单选框_句柄_生成_普通1", true, false},
              {"单选框_句柄_生成_特殊1", true, true},
              {"单选框_句柄_生成_普通2", false, false},
              {"单选框_句柄_生成_特色2", false, true}};
  for (const auto& way : ways) {
    spy[way.name].events.clicked = [api = way.api_way, special = way.special_way](ui::Control&) {
      Spy().api_way = api;
      Spy().special_way = special;
    };
  }
  spy["超级按钮_窗口_代码生成"].events.clicked = [&spy](ui::Control& raised) { OnCodeAction(spy, raised); };
}

void MoveMainWindowBy(ui::Form& spy, int dx) {
  if (ui::Form* main = MainWindow(spy)) main->Move(main->left() + dx, main->top(), main->width(), main->height());
}

bool HideWhileDetecting(const ui::Form& spy) { return spy.get<ui::CheckPictureButton>("图形按钮_选择框").on(); }

void OnPickerPressed(ui::Form& spy) {
  auto& picker = spy.get<ui::PictureBox>("图片框_窗口探测");
  Spy().detecting = true;
  picker.cursor = PickerCursor();
  SetCursor(PickerCursor());
  picker.icon = nullptr;
  picker.Redraw();
  UpdateWindow(picker.hwnd());  // the empty picker shows while the cursor carries the cross-hair
  SetCapture(picker.hwnd());
  SetTimer(spy.hwnd(), kFrameTimer, 400, nullptr);
  if (HideWhileDetecting(spy)) MoveMainWindowBy(spy, GetSystemMetrics(SM_CXSCREEN));
}

void OnPickerMoved(ui::Form& spy) {
  if (ui::Form* main = MainWindow(spy)) main->drag_by_background = false;
  if (!Spy().detecting) return;
  SetCursor(PickerCursor());
  POINT cursor{};
  GetCursorPos(&cursor);
  FillDetails(spy, cursor);  // the target as it stood before this move
  HWND candidate = WindowFromPoint(cursor);
  if (!candidate || candidate == Spy().target) return;
  if (Spy().frame_shown) ToggleFrame(Spy().target);
  Spy().target = candidate;
}

void OnPickerReleased(ui::Form& spy, WindowTreeRefresh& tree) {
  auto& picker = spy.get<ui::PictureBox>("图片框_窗口探测");
  Spy().detecting = false;
  picker.icon = PickerCursor();
  picker.cursor = nullptr;
  picker.Redraw();
  KillTimer(spy.hwnd(), kFrameTimer);
  if (Spy().frame_shown) ToggleFrame(Spy().target);
  if (HideWhileDetecting(spy)) MoveMainWindowBy(spy, -GetSystemMetrics(SM_CXSCREEN));
  ReleaseCapture();
  tree.Start(BoxHandle(spy, "编辑框_窗口_顶级句柄"));
}

void OnPauseResume(ui::Form& spy, ui::Control& button) {
  const auto tid = static_cast<DWORD>(BoxNumber(spy, "编辑框_窗口_线程ID"));
  if (button.text() == "暂停") {
    SuspendThreadById(tid);
    button.set_text("恢复");
  } else {
    ResumeThreadById(tid);
    button.set_text("暂停");
  }
}

void BindOperations(ui::Form& spy, Marker& marker) {
  auto on = [&spy](const char* name, std::function<void(ui::Form&)> action) {
    spy[name].events.clicked = [&spy, action](ui::Control&) { action(spy); };
  };
  on("超级按钮_标记1", [&marker](ui::Form&) { marker.Start("编辑框_窗口_句柄"); });
  on("超级按钮_标记2", [&marker](ui::Form&) { marker.Start("编辑框_窗口_父句柄"); });
  on("超级按钮_标记3", [&marker](ui::Form&) { marker.Start("编辑框_窗口_顶级句柄"); });
  on("超级按钮_进程结束", [](ui::Form& s) { EndProcessById(static_cast<DWORD>(BoxNumber(s, "编辑框_窗口_进程ID"))); });
  spy["超级按钮_线程恢复"].events.clicked = [&spy](ui::Control& c) { OnPauseResume(spy, c); };
  on("超级按钮_窗口_标题", [](ui::Form& s) {
    SetForeignWindowText(BoxHandle(s, "编辑框_窗口_句柄"), Box(s, "编辑框_窗口标题"));
  });
  on("超级按钮_窗口_控件内容", [](ui::Form& s) {
    SetForeignWindowText(BoxHandle(s, "编辑框_窗口_句柄"), Box(s, "编辑框_控件内容"));
  });
  on("超级按钮_窗口_坐标", [](ui::Form& s) {
    MoveWindowTo(Spy().target, BoxNumber(s, "编辑框_位置左边"), BoxNumber(s, "编辑框_位置顶边"));
  });
  on("超级按钮_屏幕_坐标", [](ui::Form& s) {
    ResizeWindowTo(Spy().target, BoxNumber(s, "编辑框_大小宽度"), BoxNumber(s, "编辑框_大小高度"));
  });
  on("超级按钮_窗口文件定位", [](ui::Form& s) { ShowFileInExplorer(Box(s, "编辑框_程序路径")); });
  on("超级按钮_窗口_按钮解禁", [](ui::Form&) { EnableWindow(Spy().target, TRUE); });
  on("超级按钮_窗口_点击按钮", [](ui::Form& s) {
    ClickAtPickedPoint(Spy().target, BoxNumber(s, "编辑框_窗口横"), BoxNumber(s, "编辑框_窗口纵"),
                       BoxNumber(s, "编辑框_屏幕横"), BoxNumber(s, "编辑框_屏幕纵"));
  });
  auto check = [&spy](const char* name, std::function<void(bool)> action) {
    spy[name].events.clicked = [action](ui::Control& c) { action(static_cast<ui::CheckPictureButton&>(c).on()); };
  };
  check("图形按钮_选择框置顶", [](bool on) {
    if (on) BringWindowToTop(Spy().target);
  });
  check("图形按钮_选择框隐藏", [](bool on) { ShowWindow(Spy().target, on ? SW_HIDE : SW_SHOWNORMAL); });
  check("图形按钮_选择框禁止", [](bool on) { EnableWindow(Spy().target, on ? FALSE : TRUE); });
}

void OnCreated(ui::Form& spy, const core::PageContext& context) {
  auto& picker = spy.get<ui::PictureBox>("图片框_窗口探测");
  picker.icon = PickerCursor();
  const core::SkinImages& skin = *context.skin;
  for (const char* name : kSkinnedButtons) {
    auto& button = spy.get<ui::SkinButton>(name);
    button.normal_picture = ui::Picture(skin.button_normal);
    button.hot_picture = ui::Picture(skin.button_hot);
  }
  for (const char* name : {"超级按钮_标记1", "超级按钮_标记2", "超级按钮_标记3"}) spy[name].set_text("标记");
  for (const char* name : {"超级按钮_窗口_标题", "超级按钮_屏幕_坐标", "超级按钮_窗口_坐标", "超级按钮_窗口_控件内容"})
    spy[name].set_text("更改");
  spy["编辑框_代码生成"].set_text(kNoCodeYet);
  RestoreCodeLanguage(spy, core::StartIniPath(context.program_directory));
  // The tab bar, and the code generator's action bar in the same look.
  const struct {
    const char* button_template;
    const char* captions;
  } bars[] = {{"超级按钮2", "窗口探测,消息操作,窗口树,代码生成"}, {"超级按钮_窗口_代码生成", "生成代码,复制代码"}};
  for (const auto& bar : bars)
    context.button_bars->BuildButtonRow(spy.get<ui::SkinButton>(bar.button_template), bar.captions,
                                        core::SkinBarStyle(skin));
}

}  // namespace

ui::Form* LoadSpyWindow(const core::PageContext& context) {
  auto* spy = new ui::Form(kSpyWindow, kSpyControls);
  ui::Form& s = *spy;
  for (const char* name : kDetailBoxes) s.get<ui::Edit>(name).text_colour = RGB(0, 162, 0);
  for (const char* name : kCheckButtons)
    s.get<ui::CheckPictureButton>(name).SetCheckPictures(Stored(L"CHECK_OFF"), Stored(L"CHECK_OFF_HOT"),
                                                         Stored(L"CHECK_ON"), Stored(L"CHECK_ON_HOT"));
  s["超级按钮2"].events.clicked = [spy](ui::Control& raised) {
    int n = atoi(raised.tag.c_str());
    if (n >= 1) spy->get<ui::TabControl>("选择夹1").Select(n - 1);
    (*spy)["图片框_窗口探测"].Focus();
  };
  auto& picker = s["图片框_窗口探测"];
  picker.events.mouse_down = [spy](ui::Control&, const ui::MouseEvent& e) {
    if (e.button == 1) OnPickerPressed(*spy);
  };
  picker.events.mouse_move = [spy](ui::Control&, const ui::MouseEvent&) { OnPickerMoved(*spy); };
  auto* tree = new WindowTreeRefresh(s, s.get<ui::TreeView>("树型框1"));
  picker.events.mouse_up = [spy, tree](ui::Control&, const ui::MouseEvent& e) {
    if (e.button == 1 && Spy().detecting) OnPickerReleased(*spy, *tree);
  };
  auto* marker = new Marker(s);
  s.on_destroy = [marker, tree] {
    delete marker;
    delete tree;
  };
  s.on_timer = [marker](UINT_PTR id) {
    if (id == kFrameTimer) ToggleFrame(nullptr);
    if (id == kMarkTimer) marker->Tick();
  };
  BindOperations(s, *marker);
  BindPages(s, *marker, *tree, core::StartIniPath(context.program_directory));
  OnCreated(s, context);
  return spy;
}

}  // namespace spy
