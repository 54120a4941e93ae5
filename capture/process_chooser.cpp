#include "capture/process_chooser.h"

#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "core/numbers.h"
#include "ui/controls.h"

namespace capture {

namespace {

using ui::Kind;

const ui::FormDef kChooserWindow{"窗口_选择进程", "选择要抓取的程序", 480, 372, false, RGB(255, 255, 255), nullptr,
                                 false, ui::FormKeys::kDialog};

// clang-format off
const ui::ControlDef kChooserControls[] = {
    // kind          name              parent  place      size       text                                    flags
    {Kind::ListView, "超级列表框_程序", "",     8, 8,      456, 288,  "程序:140\nID:56\n位数:40\n窗口标题:196"},
    {Kind::Label,    "标签_程序状态",   "",     8, 312,    208, 16},
    {Kind::Button,   "按钮_刷新",       "",     224, 306,  72, 24,    "刷新"},
    {Kind::Button,   "按钮_确定",       "",     304, 306,  72, 24,    "确定", ui::kDefault},
    {Kind::Button,   "按钮_取消",       "",     384, 306,  72, 24,    "取消"},
};
// clang-format on

struct ChooserView {
  explicit ChooserView(ui::Form& form)
      : form(form),
        programs(form.get<ui::ListView>("超级列表框_程序")),
        status(form.get<ui::Label>("标签_程序状态")),
        refresh(form.get<ui::Button>("按钮_刷新")),
        ok(form.get<ui::Button>("按钮_确定")),
        cancel(form.get<ui::Button>("按钮_取消")) {}

  ui::Form& form;
  ui::ListView& programs;
  ui::Label& status;
  ui::Button& refresh;
  ui::Button& ok;
  ui::Button& cancel;
};

class ChooserPage {
 public:
  ChooserPage(ui::Form& form, std::function<void(const RunningProcess&)> chosen)
      : view_(form), chosen_(std::move(chosen)) {
    view_.refresh.events.clicked = [this](ui::Control&) { Read(); };
    view_.ok.events.clicked = [this](ui::Control&) { Choose(); };
    view_.cancel.events.clicked = [this](ui::Control&) { view_.form.Close(); };
    view_.programs.events.double_clicked = [this](ui::Control&) { Choose(); };
  }

  // The list read on a worker; a second "刷新" meanwhile starts nothing.
  void Read() {
    if (reading_) return;
    reading_ = true;
    view_.refresh.Enable(false);
    view_.status.set_text("正在读取正在运行的程序…");
    view_.form.RunInBackground([] { return ListRunningProcesses(); },
                               [this](std::vector<RunningProcess> processes) { Show(std::move(processes)); });
  }

 private:
  void Show(std::vector<RunningProcess> processes) {
    reading_ = false;
    view_.refresh.Enable(true);
    processes_ = std::move(processes);
    view_.programs.SetRedraw(false);
    view_.programs.Clear();
    for (size_t i = 0; i < processes_.size(); ++i) {
      const RunningProcess& p = processes_[i];
      view_.programs.AddRow({p.name, core::NumberText(p.id), p.bits ? std::to_string(p.bits) : std::string("?"), p.title},
                            static_cast<LPARAM>(i));
    }
    view_.programs.SetRedraw(true);
    view_.status.set_text("共 " + std::to_string(processes_.size()) + " 个程序");
  }

  void Choose() {
    const int row = view_.programs.selection();
    if (row < 0) {
      view_.status.set_text("请先选中一个程序");
      return;
    }
    const auto index = static_cast<size_t>(view_.programs.row_data(row));
    if (index >= processes_.size()) return;
    const RunningProcess chosen = processes_[index];
    // Told after the window has gone, so that what it starts comes over
    // the page, not under this window.
    auto then = chosen_;
    view_.form.Close();
    if (then) then(chosen);
  }

  ChooserView view_;
  std::function<void(const RunningProcess&)> chosen_;
  std::vector<RunningProcess> processes_;
  bool reading_ = false;
};

}  // namespace

ui::Form* OpenProcessChooser(HWND owner, std::function<void(const RunningProcess&)> chosen) {
  auto* form = new ui::Form(kChooserWindow, kChooserControls);
  auto* page = new ChooserPage(*form, std::move(chosen));
  form->on_destroy = [page] { delete page; };
  if (owner) SetWindowLongPtrW(form->hwnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  form->ShowCentred();
  page->Read();
  return form;
}

}  // namespace capture
