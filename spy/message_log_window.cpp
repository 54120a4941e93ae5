#include "spy/message_log_window.h"

#include <cstdio>
#include <memory>

#include "core/key_names.h"
#include "core/numbers.h"
#include "spy/message_log.h"
#include "spy/message_log_session.h"
#include "ui/dialogs.h"
#include "ui/files.h"
#include "ui/form.h"
#include "ui/text.h"

namespace spy {

namespace {

using ui::Kind;

// A dialog over the spy page: Esc and Alt+F4 close it; Enter in the limit's
// box is the window's OK, which takes the limit.
const ui::FormDef kLogWindow{"窗口_消息记录", "消息记录", 780, 540, false, RGB(255, 255, 255), nullptr, false,
                             ui::FormKeys::kDialog};

const ui::ControlDef kLogControls[] = {
    {Kind::CheckBox, "选择框_鼠标",       "", 8, 8,   56, 20, "鼠标"},
    {Kind::CheckBox, "选择框_键盘",       "", 68, 8,  56, 20, "键盘"},
    {Kind::CheckBox, "选择框_窗口",       "", 128, 8, 56, 20, "窗口"},
    {Kind::CheckBox, "选择框_剪贴板",     "", 188, 8, 68, 20, "剪贴板"},
    {Kind::CheckBox, "选择框_非客户区",   "", 260, 8, 80, 20, "非客户区"},
    {Kind::CheckBox, "选择框_其他",       "", 344, 8, 56, 20, "其他"},
    {Kind::CheckBox, "选择框_包含子窗口", "", 408, 8, 92, 20, "包含子窗口"},
    {Kind::Label,    "标签_最多",         "", 506, 11, 30, 16, "最多"},
    {Kind::Edit,     "编辑框_最多条数",   "", 538, 9,  56, 18, "10000"},
    {Kind::Button,   "按钮_暂停",         "", 600, 6,  52, 24, "暂停"},
    {Kind::Button,   "按钮_清空",         "", 656, 6,  52, 24, "清空"},
    {Kind::Button,   "按钮_保存",         "", 712, 6,  52, 24, "保存"},
    {Kind::ListBox,  "列表框_消息",       "", 8, 36,  756, 440},
    {Kind::Label,    "标签_记录状态",     "", 8, 482, 756, 18},
};

constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 100;

struct LogView {
  explicit LogView(ui::Form& f)
      : form(f),
        groups{&f.get<ui::Button>("选择框_鼠标"), &f.get<ui::Button>("选择框_键盘"),
               &f.get<ui::Button>("选择框_窗口"), &f.get<ui::Button>("选择框_剪贴板"),
               &f.get<ui::Button>("选择框_非客户区"), &f.get<ui::Button>("选择框_其他")},
        with_children(f.get<ui::Button>("选择框_包含子窗口")),
        limit(f.get<ui::Edit>("编辑框_最多条数")),
        pause(f.get<ui::Button>("按钮_暂停")),
        clear(f.get<ui::Button>("按钮_清空")),
        save(f.get<ui::Button>("按钮_保存")),
        lines(f.get<ui::ListBox>("列表框_消息")),
        status(f.get<ui::Label>("标签_记录状态")) {}
  ui::Form& form;
  ui::Button* groups[kMessageGroupCount];  // in the order of MessageGroup
  ui::Button& with_children;
  ui::Edit& limit;
  ui::Button& pause;
  ui::Button& clear;
  ui::Button& save;
  ui::ListBox& lines;
  ui::Label& status;
};

std::string RegisteredName(uint32_t message) {
  wchar_t name[256];
  const int n = GetClipboardFormatNameW(message, name, 256);
  return n > 0 ? ui::Gbk(std::wstring(name, static_cast<size_t>(n))) : std::string();
}

class LogPage {
 public:
  LogPage(ui::Form& form, HWND target, std::wstring program_directory)
      : view_(form), target_(target), program_directory_(std::move(program_directory)) {}

  LogView& view() { return view_; }

  // The block is armed at once; the library is put into the target on a
  // worker, which then waits for the library's word that its hooks are in
  // for this session. The window tells the user when either does not come.
  void Start() {
    session_ = LogSession::Open(target_, view_.form.hwnd(), view_.with_children.checked());
    if (!session_) {
      Fail(LogStartMessage(LogStart::kFailed));
      return;
    }
    view_.form.RunInBackground(
        [pid = session_->process_id(), directory = program_directory_, block = session_->block(),
         token = session_->token()] {
          const LogStart start = StartLogging(pid, directory);
          return start == LogStart::kStarted ? WaitForHooksIn(block, token) : start;
        },
        [this](LogStart start) {
          if (start != LogStart::kStarted) Fail(LogStartMessage(start));
        });
    SetTimer(view_.form.hwnd(), kRefreshTimer, kRefreshMs, nullptr);
    ShowStatus();
  }

  // A batch of this log's session; any other (malformed, of another
  // process, or without this session's token) is refused, and counted.
  bool OnCopyData(const COPYDATASTRUCT& message) {
    if (message.dwData != kLogBatchKind) return false;
    LogBatch batch;
    if (!message.lpData || !session_ ||
        !DecodeLogBatch(static_cast<const uint8_t*>(message.lpData), message.cbData, &batch) ||
        !session_->Mine(batch)) {
      ++refused_;
      changed_ = true;
      return false;
    }
    for (LogEntry& e : batch.entries) log_.Add(std::move(e));
    if (batch.lost > log_.lost()) log_.AddLost(batch.lost - log_.lost());
    changed_ = true;
    return true;
  }

  // The list follows the model: new shown entries appended, the dropped
  // ones taken off the top; all again after a filter or a clear.
  void Refresh() {
    if (session_ && session_->Superseded() != superseded_) {
      superseded_ = !superseded_;
      ShowStatus();
    }
    if (!changed_) return;
    changed_ = false;
    ui::ListBox& lines = view_.lines;
    SendMessageW(lines.hwnd(), WM_SETREDRAW, FALSE, 0);
    if (rebuild_) {
      lines.Clear();
      shown_ = {};
      rebuild_ = false;
    }
    // Lines for entries pushed out by the limit go from the top.
    int gone = 0;
    while (!shown_.empty() && shown_.front() < log_.dropped()) {
      shown_.pop_front();
      ++gone;
    }
    lines.DeleteFirst(gone);
    const uint64_t first_new = next_index_ > log_.dropped() ? next_index_ : log_.dropped();
    const auto& entries = log_.entries();
    for (uint64_t i = first_new; i < log_.dropped() + entries.size(); ++i) {
      const LogEntry& e = entries[static_cast<size_t>(i - log_.dropped())];
      if (!log_.Shows(e)) continue;
      lines.AddItem(log_.Line(e, RegisteredName, KeyNameOf));
      shown_.push_back(i);
    }
    next_index_ = log_.dropped() + entries.size();
    SendMessageW(lines.hwnd(), WM_SETREDRAW, TRUE, 0);
    lines.ScrollToEnd();
    InvalidateRect(lines.hwnd(), nullptr, TRUE);
    ShowStatus();
  }

  void OnFilter() {
    for (int g = 0; g < kMessageGroupCount; ++g)
      log_.set_shown(static_cast<MessageGroup>(g), view_.groups[g]->checked());
    Rebuild();
  }
  void OnChildren() {
    if (session_) session_->set_with_children(view_.with_children.checked());
  }
  void OnLimit() {
    log_.set_limit(LogLimitFromNumber(core::ReadNumber(view_.limit.text()), log_.limit()));
    view_.limit.set_text(std::to_string(log_.limit()));
    changed_ = true;
    ShowStatus();
  }
  void OnPause() {
    log_.set_paused(!log_.paused());
    view_.pause.set_text(log_.paused() ? "继续" : "暂停");
    ShowStatus();
  }
  void OnClear() {
    log_.Clear();
    next_index_ = 0;
    Rebuild();
  }
  void OnSave() {
    const std::wstring path = ui::AskSaveFile(view_.form.hwnd(), "文本文件|*.txt", "txt", "消息记录.txt");
    if (path.empty()) return;
    const std::string text = log_.Text(RegisteredName, KeyNameOf);
    if (!ui::WriteFileBytes(path, ui::Bytes(text.begin(), text.end())))
      ui::ShowMessage(view_.form.hwnd(), "保存失败!");
  }

 private:
  static std::string KeyNameOf(int code) { return core::KeyName(code); }
  void Rebuild() {
    rebuild_ = true;
    next_index_ = log_.dropped();
    changed_ = true;
    Refresh();
  }
  void ShowStatus() {
    char text[280];
    std::snprintf(text, sizeof(text), "共 %llu 条（上限 %llu）  超出上限丢弃 %llu 条  暂停时未记 %llu 条  未送达 %llu 条%s%s",
                  static_cast<unsigned long long>(log_.entries().size()),
                  static_cast<unsigned long long>(log_.limit()),
                  static_cast<unsigned long long>(log_.dropped()), static_cast<unsigned long long>(log_.ignored()),
                  static_cast<unsigned long long>(log_.lost()),
                  refused_ ? ("  拒收 " + std::to_string(refused_) + " 批").c_str() : "",
                  superseded_ ? "  【已由另一个 Korrin 接管】" : log_.paused() ? "  【暂停】" : "");
    view_.status.set_text(text);
  }
  void Fail(const std::string& message) {
    KillTimer(view_.form.hwnd(), kRefreshTimer);
    session_.reset();
    ui::ShowMessage(view_.form.hwnd(), message, "消息记录", MB_OK | MB_ICONWARNING);
    view_.form.Close();
  }

  LogView view_;
  HWND target_;
  std::wstring program_directory_;
  std::unique_ptr<LogSession> session_;
  MessageLog log_;
  std::deque<uint64_t> shown_;  // the entry number of each line of the list
  uint64_t next_index_ = 0;     // the first entry number not yet looked at
  bool changed_ = false;
  bool rebuild_ = false;
  bool superseded_ = false;  // another Korrin logs the process now
  uint64_t refused_ = 0;     // batches not of this log
};

}  // namespace

ui::Form* OpenMessageLog(HWND owner, HWND target, const std::wstring& program_directory) {
  if (!IsWindow(target)) {
    ui::ShowMessage(owner, "请先用探测器选中一个窗口。", "消息记录", MB_OK | MB_ICONINFORMATION);
    return nullptr;
  }
  // One log a process: the one open is brought forward.
  if (HWND open = ExistingLog(target)) {
    HWND window = GetAncestor(open, GA_ROOT);
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    return static_cast<ui::Form*>(ui::Control::FromHandle(window));
  }
  auto* form = new ui::Form(kLogWindow, kLogControls);
  // The target may run at another integrity level than Korrin: its batches
  // are let through, and each must carry this log's token to be believed.
  ChangeWindowMessageFilterEx(form->hwnd(), WM_COPYDATA, MSGFLT_ALLOW, nullptr);
  auto* page = new LogPage(*form, target, program_directory);
  form->on_destroy = [page] { delete page; };
  LogView& view = page->view();
  for (ui::Button* group : view.groups) {
    group->set_checked(true);
    group->events.clicked = [page](ui::Control&) { page->OnFilter(); };
  }
  view.with_children.events.clicked = [page](ui::Control&) { page->OnChildren(); };
  // A limit takes effect on Enter (the window's OK): one typed a digit at
  // a time would otherwise throw away the log at each smaller number on
  // the way.
  form->on_menu = [page](int id) {
    if (id == IDOK) page->OnLimit();
  };
  view.pause.events.clicked = [page](ui::Control&) { page->OnPause(); };
  view.clear.events.clicked = [page](ui::Control&) { page->OnClear(); };
  view.save.events.clicked = [page](ui::Control&) { page->OnSave(); };
  form->on_timer = [page](UINT_PTR id) {
    if (id == kRefreshTimer) page->Refresh();
  };
  form->on_message = [page](UINT msg, WPARAM, LPARAM lp, LRESULT* result) {
    if (msg != WM_COPYDATA) return false;
    *result = page->OnCopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lp)) ? TRUE : FALSE;
    return true;
  };
  form->ShowCentred();
  page->Start();
  return form;
}

}  // namespace spy
