#include "spy/spy_window.h"

#include <commctrl.h>

#include <exception>
#include <iterator>

#include "core/settings.h"
#include "spy/code_page.h"
#include "spy/details_page.h"
#include "spy/message_sender_page.h"
#include "spy/picker_reads.h"
#include "spy/spy_core.h"
#include "spy/window_ops.h"
#include "spy/window_tree_page.h"
#include "ui/dialogs.h"
#include "ui/monitors.h"
#include "ui/window_picker.h"

namespace spy {

namespace {

using ui::Kind;

const ui::FormDef kSpyWindow{"窗口_窗口探测", "窗口探测", 822, 506, true, RGB(236, 244, 252)};

constexpr unsigned kNumber = ui::kCentered;
const char kDetails[] = "分组框_句柄_窗口探测";
const char kMessages[] = "分组框_句柄_消息操作";
const char kTree[] = "分组框_句柄_窗口树";
const char kCode[] = "分组框_句柄_代码生成";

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
    // One line each, centred where the design's line lies (12 high at 149
    // and 179), in a label of 16: in some faces a line is higher than the
    // font (20 pixels for the 18 of 150% in the Western locale).
    {Kind::Label,  "标签10", kDetails, 8, 147,   264, 16, "鼠标位置 居于窗口 横         纵"},
    {Kind::Edit,   "编辑框_窗口横",        kDetails, 131, 147, 47, 20, "", kNumber},
    {Kind::Edit,   "编辑框_窗口纵",        kDetails, 198, 147, 47, 20, "", kNumber},
    {Kind::Label,  "标签29", kDetails, 8, 177,   264, 16, "鼠标位置 居于屏幕 横         纵"},
    {Kind::Edit,   "编辑框_屏幕横",        kDetails, 131, 176, 47, 20, "", kNumber},
    {Kind::Edit,   "编辑框_屏幕纵",        kDetails, 198, 176, 47, 20, "", kNumber},
    {Kind::Label,  "标签30", kDetails, 254, 149, 264, 17, "窗口位置 左边         顶边"},
    {Kind::Edit,   "编辑框_位置左边",      kDetails, 335, 147, 47, 20, "", kNumber},
    {Kind::Edit,   "编辑框_位置顶边",      kDetails, 414, 147, 47, 20, "", kNumber},
    {Kind::Label,  "标签31", kDetails, 254, 177, 264, 16, "窗口大小 宽度         高度"},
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
    {Kind::SkinButton, "超级按钮_属性",           kDetails, 558, 233, 56, 22, "属性"},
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
    {Kind::Label,      "标签_消息结果",             kMessages, 8, 206,  532, 16},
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
    {Kind::ComboBox,    "组合框_句柄_生成代码_标识", kCode, 12, 19,  104, 20, "易语言\nvisual basic\nC++\nC#\nPython"},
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
const UINT_PTR kNoAnswerTimer = 779;  // the details page's mark blinks on 778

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

// The spy window: the picker above the tabs, the tab bar, and the four
// tabs, each a page of its own (spy/details_page.h, message_sender_page.h,
// window_tree_page.h, code_page.h). The picker fills the details and the
// message sender's handle as it moves, when a worker has read the window
// (spy/picker_reads.h), and lists the tree when released.
class SpyWindow {
 public:
  SpyWindow(ui::Form& form, const core::PageContext& context)
      : form_(form),
        picker_box_(form.get<ui::PictureBox>("图片框_窗口探测")),
        picker_(form, picker_box_, PickerCursor(), kFrameTimer),
        hide_while_picking_(form.get<ui::CheckPictureButton>("图形按钮_选择框")),
        page_bar_(form.get<ui::SkinButton>("超级按钮2")),
        tabs_(form.get<ui::TabControl>("选择夹1")),
        requests_(form, kNoAnswerTimer,
                  [&form] {
                    ui::ShowMessage(GetAncestor(form.hwnd(), GA_ROOT), "该窗口没有响应", "窗口探测",
                                    MB_OK | MB_ICONWARNING);
                  }),
        details_(form, state_, requests_, context.program_directory),
        sender_(form, requests_),
        tree_(form, details_),
        code_(form, state_, details_, core::StartIniPath(context.program_directory)) {
    picker_.events.pressed = [this] { OnPickerPressed(); };
    picker_.events.moved = [this](HWND, POINT cursor) { OnPickerMoved(cursor); };
    picker_.events.released = [this](HWND) { OnPickerReleased(); };
    picker_.events.ended = [this] { EndPicking(); };
    std::vector<ui::CheckPictureButton*> checks = details_.CheckButtons();
    checks.push_back(&hide_while_picking_);
    // Decoded once, shared by every check button.
    const ui::Picture off = Stored(L"CHECK_OFF"), off_hot = Stored(L"CHECK_OFF_HOT"), on = Stored(L"CHECK_ON"),
                      on_hot = Stored(L"CHECK_ON_HOT");
    for (ui::CheckPictureButton* check : checks) check->SetCheckPictures(off, off_hot, on, on_hot);
  }

  void OnTimer(UINT_PTR id) {
    if (picker_.OnTimer(id)) return;
    requests_.OnTimer(id);
    details_.OnTimer(id);
  }

  // The skinned buttons' pictures, the tab bar, and the code generator's
  // action bar in the same look: a step each.
  core::PageSteps BuildBars(const core::PageContext& context) {
    const core::SkinImages* skin = context.skin;
    ui::ButtonBarBuilder* bars = context.button_bars;
    return {[this, skin] { core::SkinButtons(*skin, details_.SkinnedButtons()); },
            [this, skin, bars] {
              const auto tabs =
                  bars->BuildButtonRow(page_bar_, "窗口探测,消息操作,窗口树,代码生成", core::SkinBarStyle(*skin));
              for (size_t i = 0; i < tabs.size(); ++i) {
                tabs[i]->events.clicked = [this, i](ui::Control&) {
                  tabs_.Select(static_cast<int>(i));
                  picker_box_.Focus();
                };
              }
            },
            [this, skin, bars] {
              code_.Bind(bars->BuildButtonRow(code_.bar_template(), "生成代码,复制代码", core::SkinBarStyle(*skin)));
            }};
  }

 private:
  void OnPickerPressed() {
    state_.detecting = true;
    state_.text_reads.silent_thread = 0;  // asked again in a new pick
    ++picks_;
    reads_.Pressed();
    if (hide_while_picking_.on()) {
      // Out past the right edge of every monitor: the virtual screen's width
      // to the right, from anywhere on it.
      const RECT screen = ui::VirtualScreen();
      hidden_by_ = screen.right - screen.left;
      MoveMainWindowBy(hidden_by_);
    }
  }

  // The details describe the target as it stood before this move; the
  // target is then the window under the pointer.
  void OnPickerMoved(POINT cursor) {
    if (ui::Form* main = MainWindow(form_)) main->drag_by_background = false;
    Describe(state_.target, cursor);
    if (picker_.under()) state_.target = picker_.under();
  }

  void OnPickerReleased() {
    if (reads_.Released()) tree_.Refresh(details_.root_owner());
  }

  // A window of this thread is read here and now (its answers are calls on
  // this thread); any other on a worker, as it may be slow to answer.
  void Describe(HWND hwnd, POINT cursor) {
    if (!IsWindow(hwnd)) return;
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) {
      reads_.AnsweredHere();
      WindowDetails d;
      if (DescribeWindow(hwnd, cursor, &state_.text_reads, &d)) Show(d);
      return;
    }
    PickerReads::Question question;
    if (reads_.Ask(hwnd, cursor, &question)) Send(question);
  }

  struct Described {
    unsigned number = 0;
    bool exists = false;
    WindowDetails details;
    TextReads text_reads;
  };

  void Send(const PickerReads::Question& question) {
    try {
      form_.RunInBackground(
          [question, text_reads = state_.text_reads] {
            Described out;
            out.number = question.number;
            out.text_reads = text_reads;
            try {
              out.exists = DescribeWindow(question.hwnd, question.cursor, &out.text_reads, &out.details);
            } catch (const std::exception&) {
              out.exists = false;  // no room for the answer: the boxes stay
            }
            return out;
          },
          [this, pick = picks_](const Described& out) { OnDescribed(out, pick); });
    } catch (const std::exception&) {
      // No worker could be had: the question counts as answered with nothing.
      Described none;
      none.number = question.number;
      OnDescribed(none, 0);
    }
  }

  void OnDescribed(const Described& out, unsigned pick) {
    const PickerReads::AfterAnswer after = reads_.Answered(out.number);
    if (after.show && out.exists) {
      Show(out.details);
      if (pick == picks_) state_.text_reads = out.text_reads;
    }
    if (after.send) Send(after.question);
    if (after.list_tree) tree_.Refresh(details_.root_owner());
  }

  void Show(const WindowDetails& d) {
    details_.Fill(d);
    sender_.SetHandle(d.handle);
  }

  // A pick ended: the main window back in place. The mouse taken from the
  // picker (another window took it, or the system did) ends it here too,
  // as if released, but nothing new is listed.
  void EndPicking() {
    state_.detecting = false;
    MoveMainWindowBy(-hidden_by_);
    hidden_by_ = 0;
  }

  void MoveMainWindowBy(int dx) {
    if (!dx) return;
    if (ui::Form* main = MainWindow(form_)) main->Move(main->left() + dx, main->top(), main->width(), main->height());
  }

  ui::Form& form_;
  ui::PictureBox& picker_box_;
  ui::WindowPicker picker_;
  ui::CheckPictureButton& hide_while_picking_;
  ui::SkinButton& page_bar_;  // template of the bar that switches the tabs
  ui::TabControl& tabs_;
  SpyState state_;
  int hidden_by_ = 0;  // how far the main window went right for the pick under way
  PickerReads reads_;
  unsigned picks_ = 0;  // the number of the pick under way, or of the last
  // Every request of the spy's pages to another program's window.
  RequestCarrier requests_;
  DetailsPage details_;
  MessageSenderPage sender_;
  WindowTreePage tree_;
  CodePage code_;
};

core::PageSteps FinishSpyWindow(ui::Form& form, const core::PageContext& context) {
  auto* window = new SpyWindow(form, context);
  form.on_destroy = [window] { delete window; };
  form.on_timer = [window](UINT_PTR id) { window->OnTimer(id); };
  return window->BuildBars(context);
}

}  // namespace

const core::PageRecipe kSpyPage = {&kSpyWindow, kSpyControls, std::size(kSpyControls), FinishSpyWindow};

}  // namespace spy
