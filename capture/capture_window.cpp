#include "capture/capture_window.h"

#include <deque>
#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "capture/capture_component.h"
#include "capture/capture_record.h"
#include "capture/copy_as.h"
#include "capture/har.h"
#include "capture/post_test.h"
#include "capture/record_rules.h"
#include "core/feed.h"
#include "core/numbers.h"
#include "core/page_fetcher.h"
#include "core/start_program.h"
#include "ui/clipboard.h"
#include "ui/dialogs.h"
#include "ui/files.h"
#include "ui/handle.h"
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
// The selected record came over HTTPS (decrypted inside the browser).
const char kHttpsRow[] = "HTTPS 明文";
const char kBrowserClass[] = "mzqrsievo";
const char kBrowserExe[] = "sievo.exe";

// The record menu "web抓包"; never shown as a menu bar. After the first
// three: the selected request as a command or program, and the list to and
// from a HAR file.
enum RecordMenuItem {
  kPostTest = 1,
  kCopy,
  kDelete,
  kCopyCurl,
  kCopyCurlCmd,
  kCopyPython,
  kCopyPowerShell,
  kSaveHar,
  kOpenHar
};
const std::vector<ui::MenuItem> kRecordMenu = {{"post测试", kPostTest, {}},
                                               {"复制", kCopy, {}},
                                               {"删除数据", kDelete, {}},
                                               {"", 0, {}},
                                               {"复制为 curl", kCopyCurl, {}},
                                               {"复制为 curl (cmd)", kCopyCurlCmd, {}},
                                               {"复制为 Python", kCopyPython, {}},
                                               {"复制为 PowerShell", kCopyPowerShell, {}},
                                               {"", 0, {}},
                                               {"保存为 HAR…", kSaveHar, {}},
                                               {"打开 HAR…", kOpenHar, {}}};
const char kHarFilter[] = "HAR 文件(*.har)|*.har|所有文件(*.*)|*.*";

// The capture page's controls, bound once to their form names; nothing
// else on the page looks a control up by its name.
struct CaptureView {
  explicit CaptureView(ui::Form& form)
      : form(form),
        page_bar(form.get<ui::SkinButton>("超级按钮_抓包导航")),
        tabs(form.get<ui::TabControl>("选择夹1")),
        action_bar(form.get<ui::SkinButton>("超级按钮_抓包按钮")),
        status_bar(form.get<ui::StatusBar>("状态条1")),
        record_list(form.get<ui::ListView>("超级列表框1")),
        record_data(form.get<ui::Edit>("编辑框_抓包数据")),
        capture_send(form.get<ui::Button>("选择框_抓取发送数据")),
        capture_receive(form.get<ui::Button>("选择框_抓取返回数据")),
        browser_process_id(form.get<ui::Edit>("编辑框_浏览器进程id")),
        never_stop(form.get<ui::Button>("单选框_不自动停止")),
        stop_after_post(form.get<ui::Button>("单选框_拦截到POST自动停止")),
        record_limit(form.get<ui::Edit>("编辑框_最多多少条")),
        post_address(form.get<ui::Edit>("编辑框_post地址")),
        post_method(form.get<ui::ComboBox>("组合框_网页提交方式")),
        post_data(form.get<ui::Edit>("编辑框_数据")),
        post_proxy(form.get<ui::Edit>("编辑框_代理")),
        post_headers(form.get<ui::Edit>("编辑框_协议")),
        post_response(form.get<ui::Edit>("编辑框_返回文本")),
        post_button(form.get<ui::SkinButton>("超级按钮_按钮_post")),
        response_as_gbk(form.get<ui::Button>("单选框_简体中文")),
        response_utf8(form.get<ui::Button>("单选框_UTF8")),
        response_big5(form.get<ui::Button>("单选框_BLG5")) {}

  ui::Form& form;
  ui::SkinButton& page_bar;    // template of the bar that switches the tabs
  ui::TabControl& tabs;        // capture, POST tester
  ui::SkinButton& action_bar;  // template of start/pause, stop, clear
  ui::StatusBar& status_bar;
  ui::ListView& record_list;
  ui::Edit& record_data;
  ui::Button& capture_send;
  ui::Button& capture_receive;
  ui::Edit& browser_process_id;
  ui::Button& never_stop;
  ui::Button& stop_after_post;
  ui::Edit& record_limit;
  ui::Edit& post_address;
  ui::ComboBox& post_method;
  ui::Edit& post_data;
  ui::Edit& post_proxy;
  ui::Edit& post_headers;
  ui::Edit& post_response;
  ui::SkinButton& post_button;
  ui::Button& response_as_gbk;
  ui::Button& response_utf8;
  ui::Button& response_big5;
};

// What the page is doing, kept here and shown by the view; never read back
// from a caption.
struct CaptureModel {
  CaptureState capture;        // what the record rules decide on
  bool pause_offered = false;  // after a start the first action says "暂停"
  std::string status = kStatusClosed;
  bool starting = false;          // the browser is being started, or the provider put into it
  std::string provider_note;      // what the status bar adds of the provider (HTTPS only as ciphertext)
  bool posting = false;           // a POST test is on its way
  bool working_through = false;   // arrived calls are being worked through
  bool har_busy = false;          // a HAR file is being saved or loaded
};

// A file read whole, up to a limit; false when it cannot be read or is larger.
bool ReadWholeFile(const std::wstring& path, uint64_t limit, std::string* out, bool* too_large) {
  *too_large = false;
  ui::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size)) return false;
  if (static_cast<uint64_t>(size.QuadPart) > limit) {
    *too_large = true;
    return false;
  }
  out->resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < out->size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(out->size() - done, 1 << 24));
    if (!ReadFile(file.get(), out->data() + done, want, &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

// When a call was taken, in ms since 1970 (UTC).
int64_t NowMs() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<int64_t>((ticks - 116444736000000000ULL) / 10000);
}

struct HarLoad {
  bool ok = false;
  capture::HarContents contents;
  std::string error;
};

// The capture window's page, alive as long as the window.
class CapturePage {
 public:
  CapturePage(ui::Form& form, const core::PageContext& context)
      : view_(form), program_directory_(context.program_directory), component_(context.program_directory) {}

  CaptureView& view() { return view_; }
  capture::CaptureComponent& component() { return component_; }

  // ---- Action bar: start or pause, stop, clear

  void SetActionButtons(std::vector<ui::SkinButton*> buttons) { actions_ = std::move(buttons); }

  void StartOrPause() {
    if (model_.starting) return;
    if (model_.pause_offered) {
      model_.capture.active = false;
      model_.pause_offered = false;
      ShowStartButton();
      return;
    }
    if (!component_.Open(view_.form.hwnd())) {
      ui::ShowMessage(Owner(), "网截失败!请检测你系统的杀毒软件!");
      return;
    }
    if (FindWindowW(ui::Wide(kBrowserClass).c_str(), nullptr)) {
      WatchBrowser();
      return;
    }
    if (ui::ShowMessage(Owner(), "浏览器未运行!是否立即运行?", "提醒", MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
    // The browser is started, and given a moment to be ready, on a worker;
    // the capture starts when it is. Meanwhile a click starts nothing.
    model_.starting = true;
    view_.form.RunInBackground([directory = program_directory_] { return StartBrowser(directory); },
                               [this](bool) {
                                 model_.starting = false;
                                 WatchBrowser();
                               });
  }

  // The provider is put into the browser's process on a worker; the
  // capture begins (the first button offering "暂停") once it has answered,
  // and the user hears when it could not be put in. Meanwhile a click
  // starts nothing.
  void WatchBrowser() {
    model_.capture.browser_process_id = capture::FindProcessId(kBrowserExe);
    view_.browser_process_id.set_text(core::NumberText(model_.capture.browser_process_id));
    const int32_t pid = model_.capture.browser_process_id;
    capture::CaptureComponent::WatchRequest request;
    if (component_.Watching(pid) || !component_.BeginWatch(pid, &request)) {
      BeginCapturing();
      return;
    }
    model_.starting = true;
    view_.form.RunInBackground([request] { return capture::CaptureComponent::PutProviderIn(request); },
                               [this, pid](const capture::ProviderOutcome& outcome) {
                                 model_.starting = false;
                                 BeginCapturing();
                                 OnProviderAnswer(pid, outcome);
                               });
  }

  void BeginCapturing() {
    model_.pause_offered = true;
    ShowStartButton();
    model_.capture.active = true;
  }

  void OnProviderAnswer(int32_t pid, const capture::ProviderOutcome& outcome) {
    component_.EndWatch(pid, outcome);
    bool note = false;
    const std::string message = capture::ProviderMessage(outcome, &note);
    model_.provider_note = note ? message : std::string();
    ShowStatus();
    if (!message.empty() && !note) ui::ShowMessage(Owner(), message, {}, MB_OK | MB_ICONWARNING);
  }

  void Stop() {
    component_.Close();
    model_.capture.active = false;
  }

  void Clear() {
    ClearRecords();
    view_.status_bar.SetPartText(2, "");
  }

  // sievo from the program's own tool folder, waited for until it takes
  // input (a second at most); a start that fails is not told. On a worker.
  static bool StartBrowser(const std::wstring& program_directory) {
    const std::wstring path = program_directory + L"\\tool\\sievo.exe";
    const core::StartedProgram browser = core::StartProgram(path, L"\"" + path + L"\"");
    if (!browser) return false;
    WaitForInputIdle(browser.process.get(), 1000);
    return true;
  }

  // ---- Intercepted calls

  // WM_COPYDATA from a provider: taken in at once so the browser's sender
  // goes on, worked through afterwards in order, a slice at a time. What
  // waits is bounded: beyond kArrivedLimit bytes the calls are dropped and
  // counted with the provider's own.
  bool OnCopyData(const COPYDATASTRUCT& message) {
    capture::CaptureBatch batch;
    const int64_t now = NowMs();
    if (!component_.Accept(message, &batch)) {
      ShowStatus();
      return false;
    }
    for (capture::CapturedCall& call : batch.calls) {
      const size_t size = call.data.size() + capture::kCallOverhead;
      if (arrived_bytes_ + size > kArrivedLimit) {
        ++arrived_dropped_;
        continue;
      }
      arrived_bytes_ += size;
      arrived_.push_back({static_cast<int32_t>(batch.process_id), now, std::move(call)});
    }
    ShowStatus();
    if (!model_.working_through && !model_.har_busy) {
      model_.working_through = true;
      view_.form.RunInSlices([this] { return WorkThroughNext(); });
    }
    return true;
  }

  // One call of those that arrived, with the options and state as they are
  // now; true while more wait.
  bool WorkThroughNext() {
    if (arrived_.empty()) {
      model_.working_through = false;
      return false;
    }
    Arrived next = std::move(arrived_.front());
    arrived_.pop_front();
    arrived_bytes_ -= next.call.data.size() + capture::kCallOverhead;
    const CaptureOptions options = Options();
    const CaptureDecision d = next.call.kind == capture::CallKind::kSend
                                  ? OnCaptureSend(&model_.capture, options, next.process_id, next.call.data)
                                  : OnCaptureReceive(&model_.capture, options, next.process_id, next.call.data);
    if (d.add) {
      CaptureRecord record;
      record.direction = d.direction;
      record.data = std::move(next.call.data);
      record.channel = next.call.channel;
      record.process_id = next.process_id;
      record.connection = next.call.socket;
      record.time_ms = next.time_ms;
      AddCaptureRecord(std::move(record));
    }
    if (d.paused) {
      model_.status = kStatusPaused;
      ShowStatus();
    }
    return true;
  }

  CaptureOptions Options() const {
    CaptureOptions o;
    o.capture_send = view_.capture_send.checked();
    o.capture_receive = view_.capture_receive.checked();
    o.stop_rule = view_.never_stop.checked()        ? StopRule::kNone
                  : view_.stop_after_post.checked() ? StopRule::kAfterPost
                                                    : StopRule::kAfterCount;
    o.record_limit = view_.record_limit.text();
    return o;
  }

  // A row keeps the key of its record beside its cells; the record knows
  // what the cells do not show. A record from a file keeps its number.
  void AddCaptureRecord(CaptureRecord record, bool numbered = false) {
    ui::ListView& list = view_.record_list;
    if (!numbered) record.number = list.count();
    const LPARAM key = ++last_record_key_;
    list.AddRow({core::NumberText(record.number), record.direction, record.prefix(), record.text()}, key);
    records_.emplace(key, std::move(record));
  }
  const CaptureRecord* RecordAt(int row) const {
    if (row < 0) return nullptr;
    const auto it = records_.find(view_.record_list.row_data(row));
    return it == records_.end() ? nullptr : &it->second;
  }
  bool OverTls(int row) const {
    const CaptureRecord* r = RecordAt(row);
    return r && r->over_tls();
  }
  // The records in the list's order.
  std::vector<CaptureRecord> ListedRecords() const {
    std::vector<CaptureRecord> records;
    const int n = view_.record_list.count();
    records.reserve(static_cast<size_t>(n));
    for (int row = 0; row < n; ++row)
      if (const CaptureRecord* r = RecordAt(row)) records.push_back(*r);
    return records;
  }
  void DeleteRow(int row) {
    records_.erase(view_.record_list.row_data(row));
    view_.record_list.DeleteRow(row);
  }
  void ClearRecords() {
    view_.record_list.Clear();
    records_.clear();
  }

  // Status part 1: the capture's state, the calls dropped on the way (by
  // the browser while Korrin did not take them, or by Korrin while it
  // worked through more than it may hold) and the batches refused (not of
  // this session), when there were any, and what the provider could not do.
  void ShowStatus() {
    std::string text = model_.status;
    if (const uint64_t dropped = component_.dropped() + arrived_dropped_)
      text += "  丢弃" + std::to_string(dropped) + "条";
    if (const uint64_t refused = component_.refused()) text += "  拒收" + std::to_string(refused) + "批";
    if (!model_.provider_note.empty()) text += "  " + model_.provider_note;
    view_.status_bar.SetPartText(1, text);
  }

  // ---- Record list, data box and the record menu

  // The row's data in the data box; the status bar's last part says when it
  // came over an HTTPS connection, taken as plain text inside the browser.
  void ShowSelectedRow() {
    const int row = view_.record_list.selection();
    view_.record_data.set_text(row < 0 ? std::string() : view_.record_list.cell(row, 3));
    view_.status_bar.SetPartText(2, OverTls(row) ? kHttpsRow : "");
  }

  void OnRecordMenu() {
    switch (ui::ShowPopupMenuAtMouse(view_.form.hwnd(), kRecordMenu)) {
      case kPostTest:
        FillPostTest();
        break;
      case kCopy:
        if (ui::SetClipboardText(view_.form.hwnd(), view_.record_data.text()))
          ui::ShowMessage(Owner(), "已经复制到剪辑版内!", {}, MB_OK | MB_ICONINFORMATION);
        else
          ui::ShowMessage(Owner(), "无法使用剪辑版!!", {}, MB_OK | MB_ICONINFORMATION);
        break;
      case kDelete:
        if (view_.record_list.selection() >= 0) {
          DeleteRow(view_.record_list.selection());
          view_.status_bar.SetPartText(2, "");
        }
        break;
      case kCopyCurl:
        CopySelectedAs(CopyAs::kCurlBash);
        break;
      case kCopyCurlCmd:
        CopySelectedAs(CopyAs::kCurlCmd);
        break;
      case kCopyPython:
        CopySelectedAs(CopyAs::kPython);
        break;
      case kCopyPowerShell:
        CopySelectedAs(CopyAs::kPowerShell);
        break;
      case kSaveHar:
        SaveHar();
        break;
      case kOpenHar:
        OpenHar();
        break;
      default:
        break;
    }
  }

  // The selected request, with the rest of its body where later records of
  // its connection carried it, on the clipboard as a command or program.
  void CopySelectedAs(CopyAs kind) {
    const int row = view_.record_list.selection();
    if (row < 0) {
      ui::ShowMessage(Owner(), "请先选择一个请求（类型为 Send 的行）", {}, MB_OK | MB_ICONINFORMATION);
      return;
    }
    const std::vector<CaptureRecord> records = ListedRecords();
    HttpRequest request;
    bool found = false;
    for (const Exchange& e : PairExchanges(records))
      if (e.request == row) found = ExchangeRequest(records, e, &request);
    const std::string url = found ? RequestUrl(request, records[row].over_tls()) : std::string();
    if (url.empty()) {
      ui::ShowMessage(Owner(), "这一行不是一个完整的 HTTP 请求", {}, MB_OK | MB_ICONINFORMATION);
      return;
    }
    if (ui::SetClipboardText(view_.form.hwnd(), CopyRequestAs(kind, request, url)))
      ui::ShowMessage(Owner(), "已经复制到剪辑版内!", {}, MB_OK | MB_ICONINFORMATION);
    else
      ui::ShowMessage(Owner(), "无法使用剪辑版!!", {}, MB_OK | MB_ICONINFORMATION);
  }

  // ---- HAR files: written and read on a worker; the list changes only
  // when a whole file was read.

  void SaveHar() {
    if (model_.har_busy) return;
    const std::wstring path = ui::AskSaveFile(Owner(), kHarFilter, "har", "抓包.har");
    if (path.empty()) return;
    model_.har_busy = true;
    view_.form.RunInBackground(
        [path, records = ListedRecords()] {
          const std::string har = WriteHar(records, core::kOwnVersion);
          return ui::WriteFileBytes(path, ui::Bytes(har.begin(), har.end()));
        },
        [this, path](bool saved) {
          HarDone();
          if (!saved) ui::ShowMessage(Owner(), ui::Wide("无法保存这个 HAR 文件：") + path, {}, MB_OK | MB_ICONWARNING);
        });
  }

  void OpenHar() {
    if (model_.har_busy) return;
    const std::wstring path = ui::AskOpenFile(Owner(), kHarFilter);
    if (path.empty()) return;
    model_.har_busy = true;
    view_.form.RunInBackground(
        [path] {
          HarLoad load;
          std::string bytes;
          bool too_large = false;
          if (!ReadWholeFile(path, capture::kHarMaxBytes, &bytes, &too_large))
            load.error = too_large ? "无法打开这个 HAR 文件：文件超过 256 MB" : "无法打开这个 HAR 文件：读不出这个文件";
          else
            load.ok = ReadHar(bytes, &load.contents, &load.error);
          return load;
        },
        [this](HarLoad load) {
          if (load.ok) ShowLoadedRecords(std::move(load.contents));
          HarDone();
          if (!load.ok) ui::ShowMessage(Owner(), load.error, {}, MB_OK | MB_ICONWARNING);
        });
  }

  // The file's records take the list's place, without a repaint a row.
  void ShowLoadedRecords(capture::HarContents contents) {
    SendMessageW(view_.record_list.hwnd(), WM_SETREDRAW, FALSE, 0);
    ClearRecords();
    for (CaptureRecord& r : contents.records) AddCaptureRecord(std::move(r), true);
    SendMessageW(view_.record_list.hwnd(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(view_.record_list.hwnd(), nullptr, TRUE);
    view_.record_data.set_text("");
    view_.status_bar.SetPartText(2, "");
    if (contents.skipped > 0)
      ui::ShowMessage(Owner(), "跳过了 " + std::to_string(contents.skipped) + " 个不是 HTTP 的条目", {},
                      MB_OK | MB_ICONINFORMATION);
  }

  // Calls that arrived meanwhile are worked through now.
  void HarDone() {
    model_.har_busy = false;
    if (!arrived_.empty() && !model_.working_through) {
      model_.working_through = true;
      view_.form.RunInSlices([this] { return WorkThroughNext(); });
    }
  }

  void FillPostTest() {
    const int row = view_.record_list.selection();
    const PostTestFill fill = FillPostTestFromRecord(row < 0 ? std::string() : view_.record_list.cell(row, 2),
                                                     view_.record_data.text(), OverTls(row));
    view_.post_method.Select(fill.method_index);
    view_.post_address.set_text(fill.address);
    view_.post_data.set_text(fill.body);
    view_.tabs.Select(1);
  }

  // The request goes on a worker; its button stays disabled until the
  // answer is shown, so a second click starts nothing meanwhile.
  void SendPostTest() {
    if (model_.posting) return;
    core::FetchRequest request(view_.post_address.text());
    request.WithMethod(view_.post_method.item(view_.post_method.selection()))
        .WithProxy(view_.post_proxy.text())
        .WithHeaderLines(view_.post_headers.text())
        .WithBody(view_.post_data.text())
        .WithKind(view_.response_utf8.checked()   ? core::kResponseUtf8
                  : view_.response_big5.checked() ? core::kResponseBig5
                                                   : core::kResponseAsReceived);
    model_.posting = true;
    view_.post_button.Enable(false);
    view_.form.RunInBackground([request] { return core::FetchPage(request); },
                               [this](const ui::Bytes& body) {
                                 model_.posting = false;
                                 view_.post_button.Enable(true);
                                 std::string text(body.begin(), body.end());
                                 view_.post_response.set_text(text.substr(0, text.find('\0')));
                               });
  }

 private:
  struct Arrived {
    int32_t process_id;
    int64_t time_ms;
    capture::CapturedCall call;
  };
  HWND Owner() const { return GetAncestor(view_.form.hwnd(), GA_ROOT); }
  void ShowStartButton() {
    if (!actions_.empty()) actions_[0]->set_text(model_.pause_offered ? "暂停" : "开始");
  }

  CaptureView view_;
  CaptureModel model_;
  std::wstring program_directory_;
  capture::CaptureComponent component_;
  std::vector<ui::SkinButton*> actions_;  // start or pause, stop, clear
  // The listed rows' records, by the key each row keeps.
  std::unordered_map<LPARAM, CaptureRecord> records_;
  LPARAM last_record_key_ = 0;
  // Calls taken in and not yet worked through, their size with the call
  // overhead, and the calls dropped for want of room.
  static constexpr size_t kArrivedLimit = 32 * 1024 * 1024;
  std::deque<Arrived> arrived_;
  size_t arrived_bytes_ = 0;
  uint64_t arrived_dropped_ = 0;
};

// The page bar, one handler a button.
void BuildPageBar(CapturePage& page, const core::PageContext& context) {
  CaptureView& view = page.view();
  ui::BarStyle page_bar;
  page_bar.normal_picture = ui::ResourceBytes(L"CAPTURE_PAGE_NORMAL");
  page_bar.hot_picture = ui::ResourceBytes(L"CAPTURE_PAGE_HOT");
  const auto pages = context.button_bars->BuildButtonRow(view.page_bar, "WEB抓包,POST测试", page_bar);
  for (size_t i = 0; i < pages.size(); ++i)
    pages[i]->events.clicked = [&view, i](ui::Control&) { view.tabs.Select(static_cast<int>(i)); };
}

// The action bar, one handler a button.
void BuildActionBar(CapturePage& page, const core::PageContext& context) {
  const auto actions =
      context.button_bars->BuildButtonRow(page.view().action_bar, "开始,停止,清空", core::SkinBarStyle(*context.skin));
  actions[0]->events.clicked = [&page](ui::Control&) { page.StartOrPause(); };
  actions[1]->events.clicked = [&page](ui::Control&) { page.Stop(); };
  actions[2]->events.clicked = [&page](ui::Control&) { page.Clear(); };
  page.SetActionButtons(actions);
}

// The POST tester's button, and the events of the other controls.
void Bind(CapturePage& page, const core::PageContext& context) {
  CaptureView& view = page.view();
  const core::SkinImages& skin = *context.skin;
  core::SkinButtons(skin, {&view.post_button});
  view.post_button.events.clicked = [&page](ui::Control&) { page.SendPostTest(); };

  view.record_list.events.clicked = [&page](ui::Control&) { page.ShowSelectedRow(); };
  // A right click on a row shows its data and the record menu, as on the data box.
  view.record_list.events.right_clicked = [&page](ui::Control&) {
    page.ShowSelectedRow();
    page.OnRecordMenu();
  };
  view.record_data.events.mouse_down = [&page](ui::Control&, const ui::MouseEvent& e) {
    if (e.button == 2) page.OnRecordMenu();
  };
  view.record_data.events.right_clicked = [](ui::Control&) {};  // the record menu stands in for the box's own
  view.form.on_message = [&page](UINT msg, WPARAM, LPARAM lp, LRESULT* result) {
    if (msg == WM_COPYDATA) {
      *result = page.OnCopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lp)) ? TRUE : FALSE;
      return true;
    }
    return false;
  };
}

core::PageSteps FinishCaptureWindow(ui::Form& form, const core::PageContext& context) {
  auto* page = new CapturePage(form, context);
  form.on_destroy = [page] { delete page; };
  // The browser may run at another integrity level than Korrin: its batches
  // are let through, and each must carry this session's token to be believed.
  ChangeWindowMessageFilterEx(form.hwnd(), WM_COPYDATA, MSGFLT_ALLOW, nullptr);
  CaptureView& view = page->view();
  // The record limit lies over the blank of its radio button's caption.
  SetWindowPos(view.record_limit.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  view.status_bar.SetParts({30, 440, -1});
  view.status_bar.SetPartText(0, "状态");
  view.status_bar.SetPartText(1, kStatusClosed);
  view.post_method.Select(0);
  Bind(*page, context);
  if (!page->component().ProviderInstalled()) page->component().InstallProvider("ESPI11.dll");
  return {[page, context] { BuildPageBar(*page, context); }, [page, context] { BuildActionBar(*page, context); }};
}

}  // namespace

const core::PageRecipe kCapturePage = {&kCaptureWindow, kCaptureControls, std::size(kCaptureControls),
                                     FinishCaptureWindow};

}  // namespace capture
