// The capture window: its form table, its view and model, and the
// handlers of its buttons, list and record menu. What the handlers call
// lives in rooms of its own: the capture session (capture_session.h), the
// calls arriving from the providers (arriving_calls.h), the list's records
// (record_store.h), the HAR file actions (har_files.h) and the POST tester
// (post_test_page.h).
#include "capture/capture_window.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "capture/arriving_calls.h"
#include "capture/capture_session.h"
#include "capture/copy_as.h"
#include "capture/har_files.h"
#include "capture/post_test_page.h"
#include "capture/process_chooser.h"
#include "capture/process_list.h"
#include "capture/record_rules.h"
#include "capture/record_store.h"
#include "capture/response_text.h"
#include "core/numbers.h"
#include "ui/clipboard.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/window_picker.h"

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
    // Beside the action bar: whether the data box shows a response's body
    // decoded (unchunked, decompressed, read in its charset) or as it came,
    // and what was done to it.
    {Kind::CheckBox,     "选择框_解码",                 "选择夹1",  290, 2,    76, 20,    "解码正文", ui::kChecked, 0},
    {Kind::Label,        "标签_解码",                   "选择夹1",  370, 5,    230, 16,   "", 0, 0},
    {Kind::GroupBox,     kOptions,                     "选择夹1",  368, 26,   232, 140,  "", 0, 0},
    // The status bar sits under the data box, as wide as it, which leaves
    // it room: at its designed place (33,130) it would lie across the record
    // list's last rows and the options, and at its designed width (970) or
    // under a full-height data box it would run off the page.
    {Kind::StatusBar,    "状态条1",                    "选择夹1",  33, 270,   567, 20,   "", 0, 0},
    // A fifth column after the four: the program a record came from.
    {Kind::ListView,     "超级列表框1",                "选择夹1",  32, 26,    320, 140,  "序号:40\n类型:60\n封包类型:60\n封包数据:140\n进程:120", 0, 0},
    {Kind::Edit,         "编辑框_抓包数据",             "选择夹1",  32, 168,   568, 100,  "", ui::kMultiLine, 0},
    {Kind::CheckBox,     "选择框_抓取发送数据",         kOptions,  8, 8,      176, 24,   "抓取发送数据", ui::kChecked},
    {Kind::CheckBox,     "选择框_抓取返回数据",         kOptions,  8, 24,     176, 24,   "抓取返回数据"},
    {Kind::Label,        "标签1",                      kOptions,  8, 41,     77, 24,    "浏览器进程ID"},
    // The program to capture, by its id; beside it a cross-hair to drag onto
    // any window and "选择…", the running programs, each of which fills the
    // box with a program's id (the box is narrower than designed to give
    // them room).
    {Kind::Edit,         "编辑框_浏览器进程id",         kOptions,  88, 43,    64, 22},
    {Kind::PictureBox,   "图片框_抓包进程",             kOptions,  154, 44,   20, 20,    "", ui::kStretch},
    {Kind::Button,       "按钮_选择进程",               kOptions,  176, 43,   52, 22,    "选择…"},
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
    {Kind::ComboBox,     "组合框_网页提交方式",          kPost,     512, 12,   96, 20,    "POST\nGET\nPUT\nPATCH\nDELETE\nHEAD\nOPTIONS"},
    {Kind::Label,        "标签_PSOT的数据",             kPost,     24, 42,    61, 14,    "PSOT的数据"},
    {Kind::Edit,         "编辑框_数据",                 kPost,     96, 42,    512, 72,   "", ui::kMultiLine},
    {Kind::Label,        "标签_代理的地址",             kPost,     24, 122,   61, 22,    "代理的地址"},
    {Kind::Edit,         "编辑框_代理",                 kPost,     96, 122,   192, 22},
    {Kind::Label,        "标签_附加协议头",             kPost,     303, 122,  61, 22,    "附加协议头"},
    {Kind::Edit,         "编辑框_协议",                 kPost,     371, 122,  237, 22,   "", ui::kMultiLine},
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
// The selected record came over HTTPS (decrypted inside the program).
const char kHttpsRow[] = "HTTPS 明文";
// The status bar's parts: "状态", the capture's state, the programs
// captured, whether the selected row came over HTTPS.
enum StatusPart { kStatusLabel = 0, kStatusState = 1, kStatusPrograms = 2, kStatusRow = 3 };
// The cross-hair's blink.
const UINT_PTR kPickerBlinkTimer = 780;

HCURSOR PickerCursor() {
  static HCURSOR cursor = LoadCursorW(GetModuleHandleW(nullptr), L"PICKER");
  return cursor;
}

// The first bytes of a TLS record that opens a connection: a program whose
// TLS is its own sends this over the socket, and its HTTPS is ciphertext.
bool TlsHandshake(const ui::Bytes& data) {
  return data.size() >= 3 && data[0] == 0x16 && data[1] == 0x03 && data[2] <= 0x04;
}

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

// The capture tab's controls, bound once to their form names; nothing
// else on the page looks a control up by its name (the POST tester's tab
// binds its own: PostTestView).
struct CaptureView {
  explicit CaptureView(ui::Form& form)
      : form(form),
        page_bar(form.get<ui::SkinButton>("超级按钮_抓包导航")),
        tabs(form.get<ui::TabControl>("选择夹1")),
        action_bar(form.get<ui::SkinButton>("超级按钮_抓包按钮")),
        status_bar(form.get<ui::StatusBar>("状态条1")),
        record_list(form.get<ui::ListView>("超级列表框1")),
        record_data(form.get<ui::Edit>("编辑框_抓包数据")),
        decode(form.get<ui::Button>("选择框_解码")),
        decode_note(form.get<ui::Label>("标签_解码")),
        capture_send(form.get<ui::Button>("选择框_抓取发送数据")),
        capture_receive(form.get<ui::Button>("选择框_抓取返回数据")),
        browser_process_id(form.get<ui::Edit>("编辑框_浏览器进程id")),
        process_picker(form.get<ui::PictureBox>("图片框_抓包进程")),
        choose_process(form.get<ui::Button>("按钮_选择进程")),
        never_stop(form.get<ui::Button>("单选框_不自动停止")),
        stop_after_post(form.get<ui::Button>("单选框_拦截到POST自动停止")),
        record_limit(form.get<ui::Edit>("编辑框_最多多少条")) {}

  ui::Form& form;
  ui::SkinButton& page_bar;    // template of the bar that switches the tabs
  ui::TabControl& tabs;        // capture, POST tester
  ui::SkinButton& action_bar;  // template of start/pause, stop, clear
  ui::StatusBar& status_bar;
  ui::ListView& record_list;
  ui::Edit& record_data;
  ui::Button& decode;       // the data box shows a response's body decoded
  ui::Label& decode_note;   // what was done to it, or why it shows as it came
  ui::Button& capture_send;
  ui::Button& capture_receive;
  ui::Edit& browser_process_id;  // the program to capture
  ui::PictureBox& process_picker;  // the cross-hair that picks it by a window
  ui::Button& choose_process;      // "选择…": it from the running programs
  ui::Button& never_stop;
  ui::Button& stop_after_post;
  ui::Edit& record_limit;
};

// What the page is doing, kept here and shown by the view; never read back
// from a caption.
struct CaptureModel {
  CaptureState capture;        // what the record rules decide on
  bool pause_offered = false;  // after a start the first action says "暂停"
  std::string status = kStatusClosed;
  std::string provider_note;   // what the status bar adds of the provider (HTTPS only as ciphertext)
  // The process box holds the user's choice (typed, picked with the
  // cross-hair, chosen from the list), not the id the page found sievo at.
  bool process_chosen = false;
  // The programs captured, in the order they were added, and those of them
  // whose HTTPS arrives as ciphertext (a TLS of their own).
  struct Program {
    int32_t id;
    std::string name;
    bool own_tls = false;
  };
  std::vector<Program> programs;
};

// The capture window's page, alive as long as the window.
class CapturePage {
 public:
  CapturePage(ui::Form& form, const core::PageContext& context)
      : view_(form),
        session_(form, context.program_directory),
        arriving_(form, [this](ArrivedCall call) { OnArrivedCall(std::move(call)); }, ArrivingCalls::kDefaultLimit,
                  [this](bool begins) { begins ? records_.BeginAdding() : records_.EndAdding(); }),
        records_(view_.record_list),
        har_files_(form, records_, arriving_),
        post_test_(form, *context.skin),
        picker_(form, view_.process_picker, PickerCursor(), kPickerBlinkTimer) {
    har_files_.on_loaded = [this] {
      ++shown_row_;
      view_.record_data.set_text("");
      view_.decode_note.set_text("");
      view_.status_bar.SetPartText(kStatusRow, "");
    };
    picker_.events.released = [this](HWND picked) {
      DWORD id = 0;
      if (picked && GetWindowThreadProcessId(picked, &id)) ChooseProcess(static_cast<int32_t>(id));
    };
  }

  ui::WindowPicker& picker() { return picker_; }

  CaptureView& view() { return view_; }
  CaptureSession& session() { return session_; }

  // ---- Action bar: start or pause, stop, clear

  void SetActionButtons(std::vector<ui::SkinButton*> buttons) { actions_ = std::move(buttons); }

  void StartOrPause() {
    if (session_.starting()) return;
    if (model_.pause_offered) {
      model_.capture.active = false;
      model_.pause_offered = false;
      ShowStartButton();
      return;
    }
    // A program the user chose is captured; without one (or where the
    // box still holds the id sievo was found at) the browser is.
    const int32_t chosen = model_.process_chosen ? core::ReadInt(view_.browser_process_id.text()) : 0;
    RunningProcess program;
    if (chosen != 0 && !CanEnter(chosen, &program)) return;
    if (!session_.Open()) {
      ui::ShowMessage(Owner(), "网截失败!请检测你系统的杀毒软件!");
      return;
    }
    if (chosen != 0) {
      WatchProgram(program);
      return;
    }
    if (CaptureSession::BrowserRunning()) {
      WatchBrowser();
      return;
    }
    if (ui::ShowMessage(Owner(), "浏览器未运行!是否立即运行?", "提醒", MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
    // The capture starts once the browser is ready.
    session_.StartBrowser([this] { WatchBrowser(); });
  }

  // The capture begins (the first button offering "暂停") once the
  // provider has answered, and the user hears when it could not be put in.
  void WatchBrowser() {
    model_.capture.browser_process_id = CaptureSession::FindBrowser();
    model_.capture.more_process_ids.clear();
    WriteProcessBox(model_.capture.browser_process_id);
    model_.process_chosen = false;
    const int32_t pid = model_.capture.browser_process_id;
    session_.Watch(pid, [this, pid](const ProviderOutcome* outcome) {
      BeginCapturing();
      if (!outcome || outcome->capturing()) Captured(pid, "sievo.exe");
      if (outcome) OnProviderAnswer(*outcome, "浏览器");
    });
  }

  // ---- The program to capture: typed into the box, picked by a window
  // with the cross-hair, chosen from the list

  void OpenChooser() {
    if (chooser_ && IsWindow(chooser_)) {
      SetForegroundWindow(chooser_);
      return;
    }
    ui::Form* chooser = OpenProcessChooser(Owner(), [this](const RunningProcess& p) { ChooseProcess(p.id); });
    chooser_ = chooser ? chooser->hwnd() : nullptr;
  }

  // The program's id into the box; while the capture runs it is added to it
  // at once, beside those captured already.
  void ChooseProcess(int32_t id) {
    if (id == static_cast<int32_t>(GetCurrentProcessId())) {
      ui::ShowMessage(Owner(), "Korrin 不抓取它自己，请选择另一个程序。", {}, MB_OK | MB_ICONINFORMATION);
      return;
    }
    WriteProcessBox(id);
    model_.process_chosen = true;
    RunningProcess program;
    if (model_.capture.active && CanEnter(id, &program)) WatchProgram(program);
  }

  // Whether the id is a program the capture may try to go into; told with
  // the reason when not, and nothing changes.
  bool CanEnter(int32_t id, RunningProcess* program) {
    const ProcessCheck check = CheckProcess(id, program);
    if (check == ProcessCheck::kRunning) return true;
    ui::ShowMessage(Owner(), "无法抓取进程 " + std::to_string(id) + "：" + ProcessCheckMessage(check, id), {},
                    MB_OK | MB_ICONWARNING);
    return false;
  }

  // The provider goes into the program (through the helper of its
  // architecture where that is the other); once it is in, the program's
  // calls are recorded, the first program's capture begun. When it cannot
  // go in, the user hears why and nothing changes.
  void WatchProgram(const RunningProcess& program) {
    const int32_t id = program.id;
    const std::string name = program.name;
    session_.Watch(id, [this, id, name](const ProviderOutcome* outcome) {
      if (outcome && !outcome->capturing()) {
        OnProviderAnswer(*outcome, name + " (" + std::to_string(id) + ")");
        return;
      }
      if (!model_.capture.active) {
        model_.capture.browser_process_id = id;
        model_.capture.more_process_ids.clear();
        BeginCapturing();
      } else if (id != model_.capture.browser_process_id) {
        std::vector<int32_t>& more = model_.capture.more_process_ids;
        if (std::find(more.begin(), more.end(), id) == more.end()) more.push_back(id);
      }
      Captured(id, name);
      if (outcome) OnProviderAnswer(*outcome, name);
    });
  }

  // The program is among those the status bar names.
  void Captured(int32_t id, const std::string& name) {
    for (const CaptureModel::Program& p : model_.programs)
      if (p.id == id) return ShowPrograms();
    model_.programs.push_back({id, name});
    ShowPrograms();
  }

  // Status part 2: which programs are captured, and whose HTTPS comes as
  // ciphertext.
  void ShowPrograms() {
    std::string text;
    for (const CaptureModel::Program& p : model_.programs) {
      const bool listening = p.id == model_.capture.browser_process_id ||
                             std::find(model_.capture.more_process_ids.begin(), model_.capture.more_process_ids.end(),
                                       p.id) != model_.capture.more_process_ids.end();
      if (!listening) continue;
      text += (text.empty() ? "抓取：" : "、") + p.name + " (" + std::to_string(p.id) + ")";
      if (p.own_tls) text += "（自带 TLS，HTTPS 为密文）";
    }
    view_.status_bar.SetPartText(kStatusPrograms, text);
  }

  void WriteProcessBox(int32_t id) {
    writing_box_ = true;
    view_.browser_process_id.set_text(core::NumberText(id));
    writing_box_ = false;
  }
  // Typed into the box: the user's choice.
  void OnProcessBoxChanged() {
    if (!writing_box_) model_.process_chosen = true;
  }

  void BeginCapturing() {
    model_.pause_offered = true;
    ShowStartButton();
    model_.capture.active = true;
  }

  void OnProviderAnswer(const ProviderOutcome& outcome, const std::string& program) {
    bool note = false;
    const std::string message = ProviderMessage(outcome, &note);
    model_.provider_note = note ? message : std::string();
    ShowStatus();
    if (!message.empty() && !note)
      ui::ShowMessage(Owner(), "无法抓取" + program + "的数据：" + message, {}, MB_OK | MB_ICONWARNING);
  }

  void Stop() {
    session_.Close();
    model_.capture.active = false;
  }

  void Clear() {
    records_.Clear();
    view_.status_bar.SetPartText(kStatusRow, "");
  }

  // ---- Intercepted calls

  // WM_COPYDATA from a provider: taken in at once so the browser's sender
  // goes on, worked through afterwards in order.
  bool OnCopyData(const COPYDATASTRUCT& message) {
    CaptureBatch batch;
    const int64_t now = NowMs();
    const bool accepted = session_.component().Accept(message, &batch);
    if (accepted) arriving_.Take(std::move(batch), now);
    ShowStatus();
    return accepted;
  }

  // One call of those that arrived, with the options and state as they are now.
  void OnArrivedCall(ArrivedCall next) {
    const CaptureOptions options = Options();
    const CaptureDecision d = next.call.kind == CallKind::kSend
                                  ? OnCaptureSend(&model_.capture, options, next.process_id, next.call.data)
                                  : OnCaptureReceive(&model_.capture, options, next.process_id, next.call.data);
    if (d.add && next.call.channel == Channel::kPlain && TlsHandshake(next.call.data)) NoteOwnTls(next.process_id);
    if (d.add) {
      CaptureRecord record;
      record.direction = d.direction;
      record.data = std::move(next.call.data);
      record.channel = next.call.channel;
      record.process_id = next.process_id;
      record.process_name = next.process_name;
      record.connection = next.call.socket;
      record.time_ms = next.time_ms;
      records_.Add(std::move(record));
    }
    if (d.paused) {
      model_.status = kStatusPaused;
      ShowStatus();
    }
  }

  // The program sends TLS of its own over its sockets: its HTTPS is listed
  // as the ciphertext it is, which the status bar says.
  void NoteOwnTls(int32_t id) {
    for (CaptureModel::Program& p : model_.programs) {
      if (p.id != id || p.own_tls) continue;
      p.own_tls = true;
      ShowPrograms();
    }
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

  // Status part 1: the capture's state, the calls dropped on the way (by
  // the browser while Korrin did not take them, or by Korrin while it
  // worked through more than it may hold) and the batches refused (not of
  // this session), when there were any, and what the provider could not do.
  void ShowStatus() {
    std::string text = model_.status;
    if (const uint64_t dropped = session_.component().dropped() + arriving_.dropped())
      text += "  丢弃" + std::to_string(dropped) + "条";
    if (const uint64_t refused = session_.component().refused()) text += "  拒收" + std::to_string(refused) + "批";
    if (!model_.provider_note.empty()) text += "  " + model_.provider_note;
    view_.status_bar.SetPartText(kStatusState, text);
  }

  // ---- Record list, data box and the record menu

  // The row's data in the data box; the status bar's last part says when it
  // came over an HTTPS connection, taken as plain text inside the browser.
  // A response's body is decoded on a worker (a large one takes a while)
  // and takes the box's place when it is done, unless another row, or the
  // same one as it came, was asked for meanwhile.
  void ShowSelectedRow() {
    const int row = view_.record_list.selection();
    const CaptureRecord* record = records_.At(row);
    const unsigned serial = ++shown_row_;
    view_.record_data.set_text(record ? record->text() : std::string());
    view_.decode_note.set_text("");
    view_.status_bar.SetPartText(kStatusRow, records_.OverTls(row) ? kHttpsRow : "");
    if (!record || record->direction != "Recv") return;
    view_.form.RunInBackground([copy = *record, decode = view_.decode.checked()] { return RecordForDataBox(copy, decode); },
                               [this, serial](const DataBoxView& shown) {
                                 if (serial != shown_row_) return;
                                 if (shown.decoded) view_.record_data.set_text(shown.text);
                                 view_.decode_note.set_text(shown.note);
                               });
  }

  void OnRecordMenu() {
    switch (ui::ShowPopupMenuAtMouse(view_.form.hwnd(), kRecordMenu)) {
      case kPostTest:
        FillPostTest();
        break;
      case kCopy:
        Copied(ui::SetClipboardText(view_.form.hwnd(), view_.record_data.text()));
        break;
      case kDelete:
        if (view_.record_list.selection() >= 0) {
          records_.Delete(view_.record_list.selection());
          view_.status_bar.SetPartText(kStatusRow, "");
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
        har_files_.Save();
        break;
      case kOpenHar:
        har_files_.Open();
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
    HttpRequest request;
    std::string url;
    if (!records_.RequestAt(row, &request, &url)) {
      ui::ShowMessage(Owner(), "这一行不是一个完整的 HTTP 请求", {}, MB_OK | MB_ICONINFORMATION);
      return;
    }
    // A line end in a header would end the command in a console and run
    // what follows it: such a request is not copied.
    const std::string part = UncopyablePart(request, url);
    if (!part.empty()) {
      ui::ShowMessage(Owner(), "无法安全地复制这个请求：" + part + "含有控制字符", {}, MB_OK | MB_ICONWARNING);
      return;
    }
    Copied(ui::SetClipboardText(view_.form.hwnd(), CopyRequestAs(kind, request, url)));
  }

  void Copied(bool on_clipboard) {
    ui::ShowMessage(Owner(), on_clipboard ? "已经复制到剪辑版内!" : "无法使用剪辑版!!", {}, MB_OK | MB_ICONINFORMATION);
  }

  void FillPostTest() {
    const int row = view_.record_list.selection();
    post_test_.Fill(row < 0 ? std::string() : view_.record_list.cell(row, 2), view_.record_data.text(),
                    records_.OverTls(row));
    view_.tabs.Select(1);
  }

 private:
  HWND Owner() const { return GetAncestor(view_.form.hwnd(), GA_ROOT); }
  void ShowStartButton() {
    if (!actions_.empty()) actions_[0]->set_text(model_.pause_offered ? "暂停" : "开始");
  }

  CaptureView view_;
  CaptureModel model_;
  CaptureSession session_;
  ArrivingCalls arriving_;
  RecordStore records_;
  HarFiles har_files_;
  PostTestPage post_test_;
  ui::WindowPicker picker_;  // the cross-hair beside the process box
  HWND chooser_ = nullptr;   // "选择…"'s window while it is open
  bool writing_box_ = false;  // the page itself writes the process box
  std::vector<ui::SkinButton*> actions_;  // start or pause, stop, clear
  unsigned shown_row_ = 0;  // counts what the data box was asked to show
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

// The events of the list, the data box and the window.
void Bind(CapturePage& page) {
  CaptureView& view = page.view();
  view.choose_process.events.clicked = [&page](ui::Control&) { page.OpenChooser(); };
  view.browser_process_id.events.changed = [&page](ui::Control&) { page.OnProcessBoxChanged(); };
  view.browser_process_id.wants_enter = true;
  // Enter in the box adds the program typed there while the capture runs.
  view.browser_process_id.events.key_down = [&page, &view](ui::Control&, ui::KeyEvent& e) {
    if (e.key != VK_RETURN) return;
    e.handled = true;
    page.ChooseProcess(core::ReadInt(view.browser_process_id.text()));
  };
  view.form.on_timer = [&page](UINT_PTR id) { page.picker().OnTimer(id); };
  view.record_list.events.clicked = [&page](ui::Control&) { page.ShowSelectedRow(); };
  // The selected row shown again, decoded or as it came.
  view.decode.events.clicked = [&page, &view](ui::Control&) {
    if (view.record_list.selection() >= 0) page.ShowSelectedRow();
  };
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
  view.status_bar.SetParts({30, 300, 470, -1});
  view.status_bar.SetPartText(kStatusLabel, "状态");
  view.status_bar.SetPartText(kStatusState, kStatusClosed);
  Bind(*page);
  CaptureComponent& component = page->session().component();
  if (!component.ProviderInstalled()) component.InstallProvider("ESPI11.dll");
  return {[page, context] { BuildPageBar(*page, context); }, [page, context] { BuildActionBar(*page, context); }};
}

}  // namespace

const core::PageRecipe kCapturePage = {&kCaptureWindow, kCaptureControls, std::size(kCaptureControls),
                                     FinishCaptureWindow};

}  // namespace capture
