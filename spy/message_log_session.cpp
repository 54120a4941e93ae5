#include "spy/message_log_session.h"

#include "core/injection.h"
#include "ui/handle.h"

namespace spy {

std::unique_ptr<LogSession> LogSession::Open(HWND target, HWND receiver, bool with_children) {
  DWORD pid = 0;
  if (!IsWindow(target) || !GetWindowThreadProcessId(target, &pid) || !pid) return nullptr;
  std::unique_ptr<LogSession> session(new LogSession);
  session->process_id_ = pid;
  const std::wstring name = kLogControlName + std::to_wstring(pid);
  // Made before the library starts: it looks for it when it is loaded. A
  // block left by an earlier log is the same block, taken over.
  session->mapping_ =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LogControl), name.c_str());
  if (!session->mapping_) return nullptr;
  session->control_ = static_cast<LogControl*>(
      MapViewOfFile(session->mapping_, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(LogControl)));
  if (!session->control_) return nullptr;
  LogControl& c = *session->control_;
  c.armed = 0;
  c.version = 1;
  c.start_tick = GetTickCount64();
  c.target = reinterpret_cast<intptr_t>(target);
  c.with_children = with_children ? 1 : 0;
  c.receiver = reinterpret_cast<intptr_t>(receiver);
  c.armed = 1;
  return session;
}

LogSession::~LogSession() {
  if (control_) {
    control_->armed = 0;
    control_->receiver = 0;
    UnmapViewOfFile(control_);
  }
  if (mapping_) CloseHandle(mapping_);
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
    case core::InjectResult::kFailed:
      break;
  }
  return LogStart::kFailed;
}

// The helper of the other architecture puts that architecture's library into
// the process; its exit code says how it went. The command line is built
// here from the number alone.
LogStart StartThroughHelper(DWORD process_id, const std::wstring& helper) {
  if (GetFileAttributesW(helper.c_str()) == INVALID_FILE_ATTRIBUTES) return LogStart::kNoHelper;
  std::wstring command = L"\"" + helper + L"\" " + std::to_wstring(process_id);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(helper.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started))
    return LogStart::kFailed;
  ui::Handle process(started.hProcess), thread(started.hThread);
  DWORD code = 0;
  if (WaitForSingleObject(process.get(), kHelperTimeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.get(), static_cast<UINT>(HelperExit::kFailed));
    return LogStart::kFailed;
  }
  if (!GetExitCodeProcess(process.get(), &code)) return LogStart::kFailed;
  switch (static_cast<HelperExit>(code)) {
    case HelperExit::kLoaded:
      return LogStart::kStarted;
    case HelperExit::kNoAccess:
      return LogStart::kNoAccess;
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
    case LogStart::kFailed:
      break;
  }
  return "无法记录这个窗口的消息：目标程序没有载入记录模块。";
}

}  // namespace spy
