#include "spy/properties_window.h"

#include <cstdio>
#include <string>
#include <utility>

#include "spy/spy_core.h"
#include "spy/window_ops.h"
#include "spy/window_properties.h"
#include "ui/dialogs.h"
#include "ui/form.h"

namespace spy {

namespace {

using ui::Kind;

// A dialog over the spy page: Esc and Alt+F4 close it, Enter presses the
// button with the focus.
const ui::FormDef kPropertiesWindow{"窗口_属性", "窗口属性", 540, 476, false, RGB(255, 255, 255), nullptr, false,
                                    ui::FormKeys::kDialog};

// Must stay equal to the name of the tab control's own row below.
const char kTabs[] = "选择夹_属性";

// clang-format off
const ui::ControlDef kPropertiesControls[] = {
    {Kind::Label,      "标签_属性目标",       "",    8, 10,  516, 16},
    {Kind::TabControl, "选择夹_属性",         "",    8, 32,  516, 372, "样式\n类\n属性表\n进程"},
    {Kind::Label,      "标签_窗口样式值",     kTabs, 4, 6,   246, 16, "", 0, 0},
    {Kind::ListView,   "超级列表框_窗口样式", kTabs, 4, 24,  246, 316, "窗口样式:222", ui::kCheckBoxes, 0},
    {Kind::Label,      "标签_扩展样式值",     kTabs, 258, 6, 246, 16, "", 0, 0},
    {Kind::ListView,   "超级列表框_扩展样式", kTabs, 258, 24, 246, 316, "扩展样式:222", ui::kCheckBoxes, 0},
    {Kind::ListView,   "超级列表框_类",       kTabs, 4, 6,   500, 334, "项目:96\n值:380", 0, 1},
    {Kind::ListView,   "超级列表框_属性表",   kTabs, 4, 6,   500, 334, "名称:250\n值:226", 0, 2},
    {Kind::ListView,   "超级列表框_进程",     kTabs, 4, 6,   500, 334, "项目:96\n值:380", 0, 3},
    {Kind::Button,     "按钮_刷新",           "",    8, 412, 72, 24,  "刷新"},
    {Kind::Label,      "标签_属性状态",       "",    90, 417, 434, 16},
};
// clang-format on

constexpr UINT_PTR kNoAnswerTimer = 1;

struct PropertiesView {
  explicit PropertiesView(ui::Form& f)
      : form(f),
        target(f.get<ui::Label>("标签_属性目标")),
        style_value{&f.get<ui::Label>("标签_窗口样式值"), &f.get<ui::Label>("标签_扩展样式值")},
        styles{&f.get<ui::ListView>("超级列表框_窗口样式"), &f.get<ui::ListView>("超级列表框_扩展样式")},
        window_class(f.get<ui::ListView>("超级列表框_类")),
        properties(f.get<ui::ListView>("超级列表框_属性表")),
        process(f.get<ui::ListView>("超级列表框_进程")),
        refresh(f.get<ui::Button>("按钮_刷新")),
        status(f.get<ui::Label>("标签_属性状态")) {}
  ui::Form& form;
  ui::Label& target;
  // In both arrays, and wherever the page uses a `list` number, 0 is the window style and 1 the
  // extended style.
  ui::Label* style_value[2];  // GWL_STYLE, GWL_EXSTYLE
  ui::ListView* styles[2];
  ui::ListView& window_class;
  ui::ListView& properties;
  ui::ListView& process;
  ui::Button& refresh;
  ui::Label& status;
};

// Redrawing is off while the rows are replaced, so the list does not flicker. Turning it on again
// does not repaint what changed meanwhile, hence the InvalidateRect at the end.
void FillLines(ui::ListView& list, const std::vector<InfoLine>& lines) {
  SendMessageW(list.hwnd(), WM_SETREDRAW, FALSE, 0);
  list.Clear();
  for (const InfoLine& line : lines) list.AddRow({line.label, line.value});
  SendMessageW(list.hwnd(), WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list.hwnd(), nullptr, TRUE);
}

class PropertiesPage {
 public:
  PropertiesPage(ui::Form& form, HWND target, std::wstring program_directory)
      : view_(form),
        target_(target),
        program_directory_(std::move(program_directory)),
        requests_(form, kNoAnswerTimer,
                  [this] { view_.status.set_text("该窗口没有响应：改动在它响应后生效"); }) {}

  PropertiesView& view() { return view_; }

  // Everything read again, on a worker (reading the process may take a
  // moment); the pages are filled when it is back.
  void Refresh() {
    // Each reading carries its number, and only the latest may fill the pages. If Refresh runs
    // twice, the first result returns with 1 while readings_ is 2 and is dropped, even if it comes
    // in last.
    const unsigned reading = ++readings_;
    view_.form.RunInBackground(
        [hwnd = target_, directory = program_directory_] { return ReadWindowFacts(hwnd, directory); },
        [this, reading](WindowFacts facts) {
          if (reading == readings_) Show(facts);  // a later reading is under way
        });
  }

  // A box the user ticked or cleared: the change is a request to the
  // window, since the window's thread handles it and may not answer; the
  // box then shows what the window really took.
  void OnCheck(int list, int row, bool on) {
    if (!facts_.exists || row < 0 || row >= static_cast<int>(boxes_[list].size())) return;
    const StyleKind kind = KindOf(list);
    const StyleName name = boxes_[list][static_cast<size_t>(row)].name;
    const StyleChange change =
        PlanStyleChange(kind, facts_.window_class.name, name, list == 0 ? facts_.style : facts_.ex_style, on);
    view_.status.set_text("");
    requests_.Carry(StyleRequest(target_, change), [this, list, name, on](bool, LRESULT) { Changed(list, name, on); });
  }

  void OnTimer(UINT_PTR id) { requests_.OnTimer(id); }

 private:
  static StyleKind KindOf(int list) { return list == 0 ? StyleKind::kWindow : StyleKind::kExtended; }

  void Changed(int list, const StyleName& name, bool on) {
    if (!IsWindow(target_)) {
      view_.status.set_text("窗口已不存在");
      return;
    }
    // Read here, not taken from the worker: changes may end in another
    // order than they began.
    const auto now = static_cast<uint32_t>(GetWindowLongPtrW(target_, list == 0 ? GWL_STYLE : GWL_EXSTYLE));
    (list == 0 ? facts_.style : facts_.ex_style) = now;
    ShowStyles(list);
    if (StyleHolds(name, now) != on)
      view_.status.set_text(std::string("窗口没有接受这个改动：") + name.name + (on ? " 仍未设置" : " 仍然设置"));
    else
      view_.status.set_text(std::string(on ? "已设置 " : "已清除 ") + name.name);
  }

  void Show(const WindowFacts& facts) {
    facts_ = facts;
    // Tested again because the window may have been destroyed after the worker read it. Clearing
    // `exists` makes OnCheck ignore further ticks.
    if (!facts.exists || !IsWindow(target_)) {
      facts_.exists = false;
      view_.status.set_text("窗口已不存在");
      return;
    }
    // The styles as they are now: a change may have landed while the rest
    // was read (reading them sends the window nothing).
    facts_.style = static_cast<uint32_t>(GetWindowLongPtrW(target_, GWL_STYLE));
    facts_.ex_style = static_cast<uint32_t>(GetWindowLongPtrW(target_, GWL_EXSTYLE));
    char hex[24];
    std::snprintf(hex, sizeof(hex), "0x%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(target_)));
    const std::string title = WindowTitle(target_);
    view_.target.set_text("窗口 " + HandleText(target_) + " (" + hex + ")  " + facts.window_class.name +
                          (title.empty() ? "" : "  “" + title + "”"));
    ShowStyles(0);
    ShowStyles(1);
    FillLines(view_.window_class, ClassLines(facts.window_class, facts.wide_pointers));
    std::vector<InfoLine> properties = PropertyLines(facts.properties, facts.wide_pointers);
    // A placeholder row, so that an empty list is not mistaken for one still being read.
    if (properties.empty()) properties.push_back({"（没有属性）", ""});
    FillLines(view_.properties, properties);
    FillLines(view_.process, ProcessLines(facts.process));
  }

  // The list's boxes as the style holds them. A list of the same names is
  // only ticked again, so that it keeps its place.
  void ShowStyles(int list) {
    const uint32_t style = list == 0 ? facts_.style : facts_.ex_style;
    // Whether the window is a child is recorded only in the window style, so that is tested for
    // the extended list too.
    const std::vector<StyleBox> boxes =
        StyleBoxes(KindOf(list), facts_.window_class.name, style, (facts_.style & WS_CHILD) != 0);
    ui::ListView& view = *view_.styles[list];
    bool same = boxes.size() == boxes_[list].size();
    for (size_t i = 0; same && i < boxes.size(); ++i) same = boxes[i].name.name == boxes_[list][i].name.name;
    if (!same) {
      SendMessageW(view.hwnd(), WM_SETREDRAW, FALSE, 0);
      view.Clear();
      for (const StyleBox& box : boxes) view.AddRow({box.name.name});
      SendMessageW(view.hwnd(), WM_SETREDRAW, TRUE, 0);
    }
    // Runs for a kept list as well as a rebuilt one, so a box whose change was refused goes back
    // to the window's real state.
    for (size_t i = 0; i < boxes.size(); ++i) view.SetChecked(static_cast<int>(i), boxes[i].on);
    InvalidateRect(view.hwnd(), nullptr, TRUE);
    // Stored only after the comparison above, which needs the old boxes. OnCheck finds the style
    // of a row by its position here, so this must match the rows on display.
    boxes_[list] = boxes;
    const DecodedStyle decoded = DecodeStyle(KindOf(list), facts_.window_class.name, style);
    view_.style_value[list]->set_text(StyleValueText(list == 0 ? "GWL_STYLE" : "GWL_EXSTYLE", style, decoded.unknown));
  }

  PropertiesView view_;
  HWND target_;
  std::wstring program_directory_;
  WindowFacts facts_;
  std::vector<StyleBox> boxes_[2];
  unsigned readings_ = 0;  // the number of the last reading asked for
  RequestCarrier requests_;  // the style changes
};

}  // namespace

ui::Form* OpenWindowProperties(HWND owner, HWND target, const std::wstring& program_directory) {
  if (!IsWindow(target)) {
    ui::ShowMessage(owner, "请先用探测器选中一个窗口。", "窗口属性", MB_OK | MB_ICONINFORMATION);
    return nullptr;
  }
  auto* form = new ui::Form(kPropertiesWindow, kPropertiesControls);
  auto* page = new PropertiesPage(*form, target, program_directory);
  // The page belongs to the form's life: the handlers below hold its bare pointer, and it is
  // deleted when the form is destroyed.
  form->on_destroy = [page] { delete page; };
  PropertiesView& view = page->view();
  for (int list = 0; list < 2; ++list)
    view.styles[list]->on_check = [page, list](int row, bool on) { page->OnCheck(list, row, on); };
  view.refresh.events.clicked = [page](ui::Control&) { page->Refresh(); };
  form->on_timer = [page](UINT_PTR id) { page->OnTimer(id); };
  form->ShowCentred();
  // The window is already visible by now and stays empty until the first reading comes back.
  page->Refresh();
  return form;
}

}  // namespace spy
