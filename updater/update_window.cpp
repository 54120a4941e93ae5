#include "updater/update_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include "core/folders.h"
#include "core/update_command.h"
#include "ui/files.h"
#include "ui/message_loop.h"
#include "updater/internet.h"
#include "updater/signature.h"

namespace updater {

namespace {

constexpr UINT kTimerPeriodMs = 1000;

constexpr COLORREF kBarColour = 16763283;  // red 147, green 201, blue 255
constexpr char kVerificationFailedNotice[] = "对不起,更新包没有通过签名验证,没有安装";
// The status line after a download that ended short; the hyperlink below
// it leads to the official site.
constexpr char kDownloadFailedText[] = "下载失败，请到官方网站下载";
constexpr size_t kMaxSignatureBytes = 4096;
constexpr int kSignatureTimeoutMs = 10000;

const ui::FormDef kUpdateWindow{"启动窗口", "启动窗口标题", 319, 103, false, RGB(240, 240, 240)};

// The window design. 时钟1 (a timer, see kDisplayTimer) and ZIP压缩1 (the zip
// component, UnpackZip) are not windows.
const ui::ControlDef kControls[] = {
    {ui::Kind::ProgressBar, "进度条_下载进度", "", 7, 8, 299, 20},
    {ui::Kind::Label, "透明标签_百分比", "", 131, 8, 50, 20, "", ui::kCentered},
    {ui::Kind::Label, "标签_状态", "", 7, 30, 299, 22},
    {ui::Kind::Label, "超级链接", "", 7, 54, 299, 20, "", ui::kHandCursor},
};

// The download engine's settings as the updater sets them, where they
// differ from the engine's own.
DownloadTask UpdaterTask() {
  DownloadTask task;
  task.ftp_password = "update@korrin.invalid";
  task.ftp_auto_extensions = ".exe|.rar|.zip|.gif|.jpg|.mp3|.rm";
  return task;
}

}  // namespace

std::wstring PublicKeyPath() {
  wchar_t buffer[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return DirectoryPart(std::wstring_view(buffer, n)) + kPublicKeyFile;
}

Updater::Updater() : temp_{TempFolderRoot(), L""}, log_(TempFolderRoot() + L"update.log"), task_(UpdaterTask()) {
  task_.log = [this](const std::string& text) { log_.Write("下载：" + text); };
}

Updater::~Updater() { engine_.Release(); }

UpdateView::UpdateView(ui::Form& form)
    : progress(form.get<ui::ProgressBar>("进度条_下载进度")),
      percent(form.get<ui::Label>("透明标签_百分比")),
      status(form.get<ui::Label>("标签_状态")),
      link(form.get<ui::Label>("超级链接")) {}

int Updater::Run() {
  // A command line the updater does not take ends it before any window
  // exists: nothing is created that would have to be taken down again.
  if (!ParseUpdateCommandLine()) return 0;
  window_ = new ui::Form(kUpdateWindow, kControls);
  view_.emplace(*window_);
  window_->set_text(ui::Gbk(job_.caption));
  view_->link.set_text(ui::Gbk(job_.link_text));
  // The form paints its colour; the bar is painted over it where it lies,
  // so the percentage label drawn on this background looks transparent.
  window_->on_background_painted = [this](HDC dc) { PaintBarBehindPercent(dc); };
  // The percentage lies over the bar and shows it through (PaintBarBehindPercent).
  SetWindowPos(view_->percent.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  auto& link = view_->link;
  link.text_colour = RGB(0, 0, 255);
  link.events.mouse_up = [this](ui::Control&, const ui::MouseEvent& e) {
    if (e.button == 1) ShellExecuteW(nullptr, L"open", job_.link_address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  };
  view_->progress.SetRange(0, 100);
  // Closing destroys the window; the clean-up runs there, once. While the
  // package is being installed the window stays: an install cut short would
  // leave half a program behind.
  window_->on_close = [this] { return !working_; };
  window_->on_destroy = [this] {
    CleanUp();
    view_.reset();
    window_ = nullptr;
    PostQuitMessage(0);
  };
  window_->on_timer = [this](UINT_PTR id) {
    if (id == kDisplayTimer) ShowProgress();
    if (id == kMonitorTimer) RefreshStatistics();
  };

  // A package that could not be put in place is not fetched: the program's
  // folder is tried first. One the user may not change (under Program Files
  // without administrator rights) is said in the status line, and the
  // program goes on running.
  const std::wstring program_folder = ProgramFolder(job_);
  DWORD error = ERROR_SUCCESS;
  if (!CanWriteFolder(program_folder, &error)) {
    ShowCannotWriteFolder(program_folder, error);
    window_->ShowCentred();
    return ui::RunMessageLoop();
  }
  window_->ShowCentred();
  TerminateProcessByName(FileNamePart(job_.program_path));
  StartDownload(job_.download_address);
  return ui::RunMessageLoop();
}

void Updater::ShowCannotWriteFolder(const std::wstring& folder, DWORD error) {
  const std::wstring text = CannotWriteFolderText(folder);
  log_.Write(text + L"（错误 " + std::to_wstring(error) + L"）");
  // Nothing will be downloaded: the status line takes the bar's place as
  // well, room for the text and a long path on a few lines.
  auto& status = view_->status;
  const int top = view_->progress.top();
  view_->progress.Show(false);
  view_->percent.Show(false);
  status.Move(status.left(), top, status.width(), status.top() + status.height() - top);
  // Set wide, so the path keeps characters GBK has not.
  SetWindowTextW(status.hwnd(), text.c_str());
}

bool Updater::ParseUpdateCommandLine() {
  ParsedJob parsed = ParseUpdateArguments(core::SplitArguments(GetCommandLineW()));
  if (parsed.verdict == JobVerdict::WrongFieldCount) return false;
  job_ = parsed.job;
  if (parsed.verdict == JobVerdict::NotHttp) return false;
  if (parsed.verdict == JobVerdict::UnsupportedKind) {
    ShowNotice(kUnsupportedKindNotice, MB_OK);
    return false;
  }
  temp_.kind = job_.package_kind;
  return true;
}

void Updater::StartDownload(const std::wstring& address) {
  download_begun_ = true;
  CleanTemp(temp_);
  SetTimer(window_->hwnd(), kDisplayTimer, kTimerPeriodMs, nullptr);
  view_->progress.SetBarColour(kBarColour);
  engine_.Initialise(204000);
  SetTimer(window_->hwnd(), kMonitorTimer, kTimerPeriodMs, nullptr);
  task_.source = ui::Gbk(address);
  task_.target = temp_.package();
  // On the engine's threads: the start and end events are handed to the
  // window's thread as they are, so the figures are only ever touched there.
  task_.on_event = [this, post = window_->Poster()](const DownloadEvent& event) {
    if (std::holds_alternative<DownloadStarted>(event) || std::holds_alternative<DownloadEnded>(event))
      post([this, event] { OnDownloadEvent(event); });
  };
  engine_.AddTask(task_);
}

void Updater::RefreshStatistics() {
  stats_.speed = engine_.TotalSpeed();
  stats_.done = engine_.DoneLength();
  stats_.percent = Percent(stats_.done, stats_.total);
}

void Updater::OnDownloadEvent(const DownloadEvent& event) {
  if (const auto* started = std::get_if<DownloadStarted>(&event)) {
    stats_.state = kRunning;
    stats_.total = started->total;
  } else if (std::holds_alternative<DownloadEnded>(event)) {
    // The engine ends a task only after its connections have ended and the
    // file is closed, so the figures are final here.
    KillTimer(window_->hwnd(), kMonitorTimer);
    stats_.done = engine_.DoneLength();
    stats_.state = stats_.done == stats_.total ? kComplete : kEndedShort;
    if (stats_.state == kEndedShort) OnDownloadFailed();
  }
}

void Updater::OnDownloadFailed() {
  // Figures frozen at "0 KB" would read as an update still on its way, with
  // the user's program gone: say that it failed, take away what came, and
  // give the user the program back. The window stays, with its hyperlink.
  KillTimer(window_->hwnd(), kDisplayTimer);
  view_->status.set_text(kDownloadFailedText);
  log_.Write(L"下载失败：" + job_.download_address + L"，收到 " + std::to_wstring(stats_.done) + L" 字节，共 " +
             std::to_wstring(stats_.total) + L" 字节");
  CleanUp();
  if (job_.Restarts()) RunProgram(job_.program_path);
}

void Updater::ShowProgress() {
  if (installing_ || stats_.state == kEndedShort) return;
  view_->progress.SetPosition(stats_.percent);
  auto& percent = view_->percent;
  percent.set_text(std::to_string(stats_.percent) + "%");
  percent.Redraw();
  view_->status.set_text(StatusText(stats_.speed, stats_.total, stats_.done));
  if (stats_.state == kComplete) Install();
}

void Updater::Install() {
  installing_ = true;
  KillTimer(window_->hwnd(), kDisplayTimer);
  // The signature is fetched and checked, and later the package unpacked
  // and copied, on a thread of their own: the window goes on answering.
  const std::string signature_address = ui::Gbk(job_.download_address + kSignatureSuffix);
  const std::wstring package = temp_.package();
  working_ = true;
  window_->RunInBackground(
      [signature_address, package] {
        std::string signature;
        if (!FetchSmall(signature_address, kMaxSignatureBytes, kSignatureTimeoutMs, &signature))
          return SignatureCheck::BadSignature;
        const ui::Bytes key = ui::ReadFileBytes(PublicKeyPath());
        return VerifyPackage(package, ui::Bytes(signature.begin(), signature.end()), std::string(key.begin(), key.end()));
      },
      [this](SignatureCheck check) {
        working_ = false;
        OnVerified(check);
      });
}

void Updater::OnVerified(SignatureCheck check) {
  // Nothing unsigned is installed; the old program is started again so the
  // user is never left without one.
  if (check != SignatureCheck::Verified) {
    log_.Write(L"签名验证失败（" + std::to_wstring(static_cast<int>(check)) + L"）：" + job_.download_address +
               kSignatureSuffix);
    ShowNotice(ui::Wide(kVerificationFailedNotice) + LogPlace());
    CleanTemp(temp_);
    if (job_.Restarts()) RunProgram(job_.program_path);
    DestroyWindow(window_->hwnd());
    return;
  }
  if (!FolderIsUsable(temp_.folder())) core::CreateFolderTree(temp_.folder());
  working_ = true;
  window_->RunInBackground([job = job_, temp = temp_] { return InstallPackage(job, temp); },
                           [this](const InstallOutcome& outcome) {
                             working_ = false;
                             OnInstalled(outcome);
                           });
}

// The completion notice comes only after an install that succeeded: before
// it, it would announce a success that may not come. A failed install says
// which file stood in the way, and that the program is unchanged or, when
// old files could not be put back, where they wait.
void Updater::OnInstalled(const InstallOutcome& installed) {
  if (installed.installed) {
    if (job_.ShowsDoneMessage()) ShowNotice(job_.done_message);
  } else {
    log_.Write(L"安装失败：" + InstallFailureCause(installed) +
               (installed.old_files_folder.empty() ? L"" : L"；旧文件留在 " + installed.old_files_folder));
    ShowNotice(InstallFailedText(installed) + LogPlace());
  }
  if (job_.Restarts()) RunProgram(job_.program_path);
  DestroyWindow(window_->hwnd());
}

std::wstring Updater::LogPlace() const { return L"\r\n详细记录在 " + log_.path(); }

void Updater::CleanUp() {
  // The engine lets go of the package before it is deleted.
  engine_.Release();
  if (download_begun_) CleanTemp(temp_);
}

void Updater::PaintBarBehindPercent(HDC dc) {
  HWND bar = view_->progress.hwnd();
  if (!IsWindowVisible(bar)) return;
  RECT r;
  GetWindowRect(bar, &r);
  MapWindowPoints(HWND_DESKTOP, window_->hwnd(), reinterpret_cast<POINT*>(&r), 2);
  const int saved = SaveDC(dc);
  POINT old;
  OffsetViewportOrgEx(dc, r.left, r.top, &old);
  SendMessageW(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
  RestoreDC(dc, saved);
}

}  // namespace updater
