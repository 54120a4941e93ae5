#include "capture/capture_window.h"

#include <deque>
#include <memory>

#include "capture/capture_component.h"
#include "capture/post_test.h"
#include "capture/record_rules.h"
#include "core/numbers.h"
#include "core/page_fetcher.h"
#include "ui/clipboard.h"
#include "ui/dialogs.h"
#include "ui/menus.h"

namespace capture {

namespace {

using ui::Kind;

const ui::FormDef kCaptureWindow{"窗口_web抓包", "窗口_web抓包", 642, 452, true, RGB(236, 244, 252)};

const char kOptions[] = "分组框1";
const char kPost[] = "分组框_post";

// clang-format off
const ui::ControlDef kCaptureControls[] = {
    // kind              name                          parent     place      size       text  flags  page
    {Kind::SkinButton,   "超级按钮_抓包导航",           "",        0, 0,      80, 22,    "", ui::kHidden},
    // The tab control ends at the bottom of the 340-pixel page it is shown
    // in; at its designed 340 pixels of height it would run 24 pixels below.
    {Kind::TabControl,   "选择夹1",                    "",        0, 24,     640, 316,  "抓\npost"},
    // Page 0: capture.
    {Kind::SkinButton,   "超级按钮_抓包按钮",           "选择夹1",  34, 0,     80, 20,    "", ui::kHidden, 0},
    {Kind::GroupBox,     kOptions,                     "选择夹1",  368, 26,   232, 140,  "", 0, 0},
    // The status bar sits under the data box, as wide as it, which leaves
    // it room: at its designed place (33,130) it would lie across the record
    // list's last rows and the options, and at its designed width (970) or
    // under a full-height data box it would run off the page.
    {Kind::StatusBar,    "状态条1",                    "选择夹1",  33, 270,   567, 20,   "", 0, 0},
    {Kind::ListView,     "超级列表框1",                "选择夹1",  32, 26,    320, 140,  "序号:40\n类型:60\n封包类型:60\n封包数据:140", 0, 0},
    {Kind::Edit,         "编辑框_抓包数据",             "选择夹1",  32, 168,   568, 100,  "", ui::kMultiLine, 0},
    {Kind::CheckBox,     "选择框_抓取发送数据",         kOptions,  8, 8,      176, 24,   "抓取发送数据", ui::kChecked},
    {Kind::CheckBox,     "选择框_抓取返回数据",         kOptions,  8, 24,     176, 24,   "抓取返回数据"},
    {Kind::Label,        "标签1",                      kOptions,  8, 41,     77, 24,    "浏览器进程ID"},
    {Kind::Edit,         "编辑框_浏览器进程id",         kOptions,  88, 43,    120, 22},
    {Kind::RadioButton,  "单选框_不自动停止",           kOptions,  8, 60,     168, 24,   "不自动停止", ui::kGroup | ui::kChecked},
    {Kind::RadioButton,  "单选框_拦截到POST自动停止",    kOptions,  8, 82,     168, 24,   "拦截到POST自动停止"},
    {Kind::RadioButton,  "单选框_拦截到n",              kOptions,  8, 103,    208, 24,   "拦截到        条数据后自动停止"},
    {Kind::Edit,         "编辑框_最多多少条",           kOptions,  63, 104,   45, 20,    "30"},
    // Page 1: the POST tester. As designed (648x320 at 8,8) it would need
    // 336 pixels of a page that shows 291 and run off its right edge: the
    // group is narrower and lower, the two text boxes a little lower and the
    // rows closer, so that the button and the response kinds show.
    {Kind::GroupBox,     kPost,                        "选择夹1",  8, 4,      616, 284,  "", 0, 1},
    {Kind::Label,        "标签_POST的地址",             kPost,     24, 12,    61, 14,    "POST的地址"},
    {Kind::Edit,         "编辑框_post地址",             kPost,     96, 12,    408, 22},
    {Kind::ComboBox,     "组合框_网页提交方式",          kPost,     512, 12,   96, 20,    "POST\nGET"},
    {Kind::Label,        "标签_PSOT的数据",             kPost,     24, 42,    61, 14,    "PSOT的数据"},
    {Kind::Edit,         "编辑框_数据",                 kPost,     96, 42,    512, 72,   "", ui::kMultiLine},
    {Kind::Label,        "标签_代理的地址",             kPost,     24, 122,   61, 22,    "代理的地址"},
    {Kind::Edit,         "编辑框_代理",                 kPost,     96, 122,   192, 22},
    {Kind::Label,        "标签_附加协议头",             kPost,     303, 122,  61, 22,    "附加协议头"},
    {Kind::Edit,         "编辑框_协议",                 kPost,     371, 122,  237, 22},
    {Kind::Label,        "标签_返回的文本",             kPost,     24, 152,   61, 14,    "返回的文本"},
    {Kind::Edit,         "编辑框_返回文本",             kPost,     96, 152,   512, 88,   "", ui::kMultiLine},
    {Kind::SkinButton,   "超级按钮_按钮_post",          kPost,     24, 250,   68, 24,    "post测试"},
    {Kind::RadioButton,  "单选框_简体中文",             kPost,     97, 254,   128, 16,   "返回类型为简体中文", ui::kGroup | ui::kChecked},
    {Kind::RadioButton,  "单选框_UTF8",                kPost,     249, 254,  128, 16,   "返回类型为UTF8"},
    {Kind::RadioButton,  "单选框_BLG5",                kPost,     401, 254,  128, 16,   "返回类型为BIG5"},
};
// clang-format on

const char kStatusClosed[] = "抓包状态【关闭】";
const char kStatusPaused[] = "抓包状态【暂停】";
const char kBrowserClass[] = "mzqrsievo";
const char kBrowserExe[] = "sievo.exe";

// The record menu "web抓包"; never shown as a menu bar.
enum RecordMenuItem { kPostTest = 1, kCopy, kDelete };
const std::vector<ui::MenuItem> kRecordMenu = {{"post测试", kPostTest, {}}, {"复制", kCopy, {}}, {"删除数据", kDelete, {}}};

// The capture window's state, alive as long as the window.
class CapturePage {
 public:
  CapturePage(ui::Form* form, const core::PageContext& context)
      : form_(form), program_directory_(context.program_directory), component_(context.program_directory) {}

  ui::Form& form() { return *form_; }
  capture::CaptureComponent& component() { return component_; }

  // ---- Action bar

  void OnActionBar(ui::Control& raised) {
    switch (core::ReadInt(raised.tag)) {
      case 1:
        StartOrPause(raised);
        break;
      case 2:
        component_.Close();
        state_.active = false;
        break;
      case 3:
        List().Clear();
        break;
      default:
        break;
    }
  }

  void StartOrPause(ui::Control& button) {
    if (button.text() != "开始") {
      state_.active = false;
      button.set_text("开始");
      return;
    }
    if (!component_.Open(form_->hwnd())) {
      ui::ShowMessage(Owner(), "网截失败!请检测你系统的杀毒软件!");
      return;
    }
    if (!FindWindowW(ui::Wide(kBrowserClass).c_str(), nullptr)) {
      if (ui::ShowMessage(Owner(), "浏览器未运行!是否立即运行?", "提醒", MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
      StartBrowser();
    }
    state_.browser_process_id = capture::FindProcessId(kBrowserExe);
    (*form_)["编辑框_浏览器进程id"].set_text(core::NumberText(state_.browser_process_id));
    component_.Watch(state_.browser_process_id);
    button.set_text("暂停");
    state_.active = true;
  }

  // sievo from the program's own tool folder; a start that fails is not told.
  void StartBrowser() {
    std::wstring path = program_directory_ + L"\\tool\\sievo.exe";
    std::wstring command = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
      return;
    WaitForInputIdle(process.hProcess, 1000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }

  // ---- Intercepted calls

  // WM_COPYDATA from a provider: taken in at once so the browser's sender
  // goes on, worked through afterwards in order, a slice at a time.
  bool OnCopyData(const COPYDATASTRUCT& message) {
    capture::CaptureBatch batch;
    if (!component_.Accept(message, &batch)) return false;
    for (capture::CapturedCall& call : batch.calls)
      arrived_.push_back({static_cast<int32_t>(batch.process_id), std::move(call)});
    ShowDropped();
    if (!working_through_) {
      working_through_ = true;
      form_->RunInSlices([this] { return WorkThroughNext(); });
    }
    return true;
  }

  // One call of those that arrived, with the options and state as they are
  // now; true while more wait.
  bool WorkThroughNext() {
    if (arrived_.empty()) {
      working_through_ = false;
      return false;
    }
    Arrived next = std::move(arrived_.front());
    arrived_.pop_front();
    const CaptureOptions options = Options();
    const CaptureDecision d = next.call.kind == capture::CallKind::kSend
                                  ? OnCaptureSend(&state_, options, next.process_id, next.call.data)
                                  : OnCaptureReceive(&state_, options, next.process_id, next.call.data);
    if (d.add) AddCaptureRecord(d.direction, d.prefix, d.text);
    if (d.paused) {
      status_ = kStatusPaused;
      ShowDropped();
    }
    return true;
  }

  CaptureOptions Options() const {
    CaptureOptions o;
    o.capture_send = form_->get<ui::Button>("选择框_抓取发送数据").checked();
    o.capture_receive = form_->get<ui::Button>("选择框_抓取返回数据").checked();
    o.stop_rule = form_->get<ui::Button>("单选框_不自动停止").checked() ? StopRule::kNone
                  : form_->get<ui::Button>("单选框_拦截到POST自动停止").checked() ? StopRule::kAfterPost
                                                                              : StopRule::kAfterCount;
    o.record_limit = (*form_)["编辑框_最多多少条"].text();
    return o;
  }

  void AddCaptureRecord(const std::string& direction, const std::string& prefix, const std::string& text) {
    ui::ListView& list = List();
    list.AddRow({core::NumberText(list.count()), direction, prefix, text});
  }

  // Status part 1: the capture's state, and the calls the browser had to
  // drop while Korrin did not take them, when there were any.
  void ShowDropped() {
    std::string text = status_;
    if (const uint64_t dropped = component_.dropped()) text += "  丢弃" + std::to_string(dropped) + "条";
    form_->get<ui::StatusBar>("状态条1").SetPartText(1, text);
  }

  // ---- Record list, data box and the record menu

  void ShowSelectedRow() {
    const int row = List().selection();
    (*form_)["编辑框_抓包数据"].set_text(row < 0 ? std::string() : List().cell(row, 3));
  }

  void OnRecordMenu() {
    switch (ui::ShowPopupMenuAtMouse(form_->hwnd(), kRecordMenu)) {
      case kPostTest:
        FillPostTest();
        break;
      case kCopy:
        if (ui::SetClipboardText(form_->hwnd(), (*form_)["编辑框_抓包数据"].text()))
          ui::ShowMessage(Owner(), "已经复制到剪辑版内!", {}, MB_OK | MB_ICONINFORMATION);
        else
          ui::ShowMessage(Owner(), "无法使用剪辑版!!", {}, MB_OK | MB_ICONINFORMATION);
        break;
      case kDelete:
        if (List().selection() >= 0) List().DeleteRow(List().selection());
        break;
      default:
        break;
    }
  }

  void FillPostTest() {
    const int row = List().selection();
    const PostTestFill fill =
        FillPostTestFromRecord(row < 0 ? std::string() : List().cell(row, 2), (*form_)["编辑框_抓包数据"].text());
    form_->get<ui::ComboBox>("组合框_网页提交方式").Select(fill.method_index);
    (*form_)["编辑框_post地址"].set_text(fill.address);
    (*form_)["编辑框_数据"].set_text(fill.body);
    form_->get<ui::TabControl>("选择夹1").Select(1);
  }

  // The request goes on a worker; its button stays disabled until the
  // answer is shown, so a second click starts nothing meanwhile.
  void SendPostTest() {
    if (posting_) return;
    const char* const kinds[] = {"单选框_简体中文", "单选框_UTF8", "单选框_BLG5"};
    int kind = 0;
    for (int i = 0; i < 3; ++i)
      if (form_->get<ui::Button>(kinds[i]).checked()) kind = i;
    auto& method = form_->get<ui::ComboBox>("组合框_网页提交方式");
    const std::string address = (*form_)["编辑框_post地址"].text(), verb = method.item(method.selection()),
                      proxy = (*form_)["编辑框_代理"].text(), headers = (*form_)["编辑框_协议"].text(),
                      data = (*form_)["编辑框_数据"].text();
    posting_ = true;
    ui::Control& button = (*form_)["超级按钮_按钮_post"];
    button.Enable(false);
    form_->RunInBackground([=] { return core::FetchPage(core::FetchRequest(address).WithMethod(verb).WithProxy(proxy).WithHeaderLines(headers).WithBody(data).WithKind(static_cast<core::ResponseKind>(kind))); },
                           [this, &button](const ui::Bytes& body) {
                             posting_ = false;
                             button.Enable(true);
                             std::string text(body.begin(), body.end());
                             (*form_)["编辑框_返回文本"].set_text(text.substr(0, text.find('\0')));
                           });
  }

 private:
  struct Arrived {
    int32_t process_id;
    capture::CapturedCall call;
  };
  ui::ListView& List() { return form_->get<ui::ListView>("超级列表框1"); }
  HWND Owner() const { return GetAncestor(form_->hwnd(), GA_ROOT); }

  ui::Form* form_;
  std::wstring program_directory_;
  capture::CaptureComponent component_;
  CaptureState state_;
  std::string status_ = kStatusClosed;
  std::deque<Arrived> arrived_;
  bool posting_ = false;          // a POST test is on its way
  bool working_through_ = false;  // the arrived calls are being worked through
};

void BuildBars(ui::Form& form, const core::PageContext& context) {
  const core::SkinImages& skin = *context.skin;
  ui::BarStyle page_bar;
  page_bar.normal_picture = ui::ResourceBytes(L"CAPTURE_PAGE_NORMAL");
  page_bar.hot_picture = ui::ResourceBytes(L"CAPTURE_PAGE_HOT");
  context.button_bars->BuildButtonRow(form.get<ui::SkinButton>("超级按钮_抓包导航"), "WEB抓包,POST测试", page_bar);
  context.button_bars->BuildButtonRow(form.get<ui::SkinButton>("超级按钮_抓包按钮"), "开始,停止,清空",
                                      core::SkinBarStyle(skin));
  auto& post = form.get<ui::SkinButton>("超级按钮_按钮_post");
  post.normal_picture = ui::Picture(skin.button_normal);
  post.hot_picture = ui::Picture(skin.button_hot);
}

void Bind(CapturePage& page) {
  ui::Form& form = page.form();
  form["超级按钮_抓包导航"].events.clicked = [&form](ui::Control& raised) {
    const int n = core::ReadInt(raised.tag);
    if (n >= 1) form.get<ui::TabControl>("选择夹1").Select(n - 1);
  };
  form["超级按钮_抓包按钮"].events.clicked = [&page](ui::Control& raised) { page.OnActionBar(raised); };
  auto& list = form["超级列表框1"];
  list.events.clicked = [&page](ui::Control&) { page.ShowSelectedRow(); };
  // A right click on a row shows its data and the record menu, as on the data box.
  list.events.right_clicked = [&page](ui::Control&) {
    page.ShowSelectedRow();
    page.OnRecordMenu();
  };
  auto& data = form["编辑框_抓包数据"];
  data.events.mouse_down = [&page](ui::Control&, const ui::MouseEvent& e) {
    if (e.button == 2) page.OnRecordMenu();
  };
  data.events.right_clicked = [](ui::Control&) {};  // the record menu stands in for the box's own
  form["超级按钮_按钮_post"].events.clicked = [&page](ui::Control&) { page.SendPostTest(); };
  form.on_message = [&page](UINT msg, WPARAM, LPARAM lp, LRESULT* result) {
    if (msg == WM_COPYDATA) {
      *result = page.OnCopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lp)) ? TRUE : FALSE;
      return true;
    }
    return false;
  };
}

}  // namespace

ui::Form* LoadCaptureWindow(const core::PageContext& context) {
  auto* form = new ui::Form(kCaptureWindow, kCaptureControls);
  auto* page = new CapturePage(form, context);
  form->on_destroy = [page] { delete page; };
  // The record limit lies over the blank of its radio button's caption.
  SetWindowPos((*form)["编辑框_最多多少条"].hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  auto& status = form->get<ui::StatusBar>("状态条1");
  status.SetParts({30, 1000});
  status.SetPartText(0, "状态");
  status.SetPartText(1, kStatusClosed);
  Bind(*page);

  // The created handler.
  form->get<ui::ComboBox>("组合框_网页提交方式").Select(0);
  BuildBars(*form, context);
  if (!page->component().ProviderInstalled()) page->component().InstallProvider("ESPI11.dll");
  return form;
}

}  // namespace capture
