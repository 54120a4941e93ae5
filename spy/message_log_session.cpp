#include "spy/message_log_session.h"

#include "core/injection.h"
#include "core/library_helper.h"
#include "core/start_program.h"

namespace spy {

namespace {

std::wstring BlockName(DWORD pid) { return kLogControlName + std::to_wstring(pid); }

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  return IsWindow(window) && GetWindowThreadProcessId(window, &pid) ? pid : 0;
}

}  // namespace

std::unique_ptr<LogSession> LogSession::Open(HWND target, HWND receiver, bool with_children) {
  const DWORD pid = ProcessOf(target);
  if (!pid) return nullptr;
  std::unique_ptr<LogSession> session(new LogSession);
  session->process_id_ = pid;
  // Made before the library starts: it looks for it when it is loaded. A
  // block left by an earlier log is the same block, taken over.
  session->block_ = core::SharedBlock::Create(BlockName(pid), sizeof(LogControl), pid);
  session->wake_.reset(core::CreatePeerEvent(kLogWakeName + std::to_wstring(pid), pid));
  if (!session->block_ || !session->wake_) return nullptr;
  session->control_ = session->block_->as<LogControl>();
  session->token_ = core::NewSessionToken();
  LogControl& c = *session->control_;
  c.armed = 0;
  c.version = kLogControlVersion;
  c.start_tick = GetTickCount64();
  c.target = reinterpret_cast<intptr_t>(target);
  c.with_children = with_children ? 1 : 0;
  c.receiver = reinterpret_cast<intptr_t>(receiver);
  c.token = session->token_;
  c.armed = 1;
  session->Wake();
  return session;
}

LogSession::~LogSession() {
  if (!control_ || Superseded()) return;
  control_->armed = 0;
  control_->receiver = 0;
  control_->token = 0;
  Wake();
}

void LogSession::set_with_children(bool on) {
  if (Superseded()) return;
  control_->with_children = on ? 1 : 0;
  Wake();
}

bool LogSession::Superseded() const { return control_->token != token_; }

void LogSession::Wake() const { SetEvent(wake_.get()); }

HWND ExistingLog(HWND target) {
  const DWORD pid = ProcessOf(target);
  if (!pid) return nullptr;
  ui::Handle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, BlockName(pid).c_str()));
  if (!mapping) return nullptr;
  const auto* control =
      static_cast<const LogControl*>(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, sizeof(LogControl)));
  if (!control) return nullptr;
  const HWND receiver = control->armed ? reinterpret_cast<HWND>(static_cast<intptr_t>(control->receiver)) : nullptr;
  UnmapViewOfFile(control);
  return receiver && ProcessOf(receiver) == GetCurrentProcessId() ? receiver : nullptr;
}

namespace {

// The helper waits up to ten seconds for the process to load the library;
// starting a program can take seconds more on a busy machine.
constexpr DWORD kHelperTimeoutMs = 30000;

LogStart FromInjection(core::InjectResult result) {
  switch (result) {
    case core::InjectResult::kLoaded:
      return LogStart::kStarted;
    case core::InjectResult::kNoAccess:
      return LogStart::kNoAccess;
    case core::InjectResult::kOtherArchitecture:
      return LogStart::kOtherArchitecture;
    case core::InjectResult::kTimedOut:
      return LogStart::kTimedOut;
    case core::InjectResult::kFailed:
      break;
  }
  return LogStart::kFailed;
}

// The helper of the other architecture puts that architecture's library into
// the process (core/library_helper.h).
LogStart StartThroughHelper(DWORD process_id, const std::wstring& helper) {
  if (GetFileAttributesW(helper.c_str()) == INVALID_FILE_ATTRIBUTES) return LogStart::kNoHelper;
  switch (core::LoadThroughHelper(process_id, helper, kHelperTimeoutMs)) {
    case core::InjectResult::kLoaded:
      return LogStart::kStarted;
    case core::InjectResult::kNoAccess:
      return LogStart::kNoAccess;
    case core::InjectResult::kTimedOut:
      return LogStart::kTimedOut;
    default:
      return LogStart::kFailed;
  }
}

}  // namespace

LogStart StartLogging(DWORD process_id, const std::wstring& program_directory) {
  if (core::OtherArchitecture(process_id))
    return StartThroughHelper(process_id, program_directory + L"\\" + kOtherLogHelper);
  return FromInjection(core::LoadLibraryInto(process_id, program_directory + L"\\" + kOwnLogLibrary));
}

LogStart WaitForHooksIn(const std::shared_ptr<core::SharedBlock>& block, uint64_t token, DWORD timeout_ms) {
  const auto* control = block->as<const LogControl>();
  return block->WaitFor([control, token] { return control->hooked && control->hooked_for == token; }, timeout_ms)
             ? LogStart::kStarted
             : LogStart::kNoWord;
}

std::string LogStartMessage(LogStart start) {
  switch (start) {
    case LogStart::kStarted:
      return {};
    case LogStart::kNoAccess:
      return "无法记录这个窗口的消息：它属于以管理员身份运行或受保护的程序。";
    case LogStart::kOtherArchitecture:
      return "无法记录这个窗口的消息：它属于另一种位数（32/64 位）的程序。";
    case LogStart::kNoHelper:
      return "无法记录这个窗口的消息：它属于另一种位数（32/64 位）的程序，而 Korrin 旁缺少那种位数的记录助手（MsgLogHelper32.exe 或 MsgLogHelper64.exe），请重新安装。";
    case LogStart::kTimedOut:
      return "无法记录这个窗口的消息：目标程序 10 秒内没有载入记录模块（它可能停在调试器中，或正忙于载入别的模块）。它载入后再点一次“消息记录”即可。";
    case LogStart::kNoWord:
      return "无法记录这个窗口的消息：记录模块已载入，但 5 秒内没有开始记录（目标程序可能以不同的权限级别运行，或窗口已经关闭）。";
    case LogStart::kFailed:
      break;
  }
  return "无法记录这个窗口的消息：目标程序没有载入记录模块。";
}

}  // namespace spy
