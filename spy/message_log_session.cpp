#include "spy/message_log_session.h"

#include "core/injection.h"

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

LogStart StartLogging(DWORD process_id, const std::wstring& program_directory) {
  const bool wide = core::OwnMachine() == IMAGE_FILE_MACHINE_AMD64;
  const std::wstring library = program_directory + L"\\" + (wide ? kLogLibrary64 : kLogLibrary32);
  switch (core::LoadLibraryInto(process_id, library)) {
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

std::string LogStartMessage(LogStart start) {
  switch (start) {
    case LogStart::kStarted:
      return {};
    case LogStart::kNoAccess:
      return "无法记录这个窗口的消息：它属于以管理员身份运行或受保护的程序。";
    case LogStart::kOtherArchitecture:
      return "无法记录这个窗口的消息：它属于另一种位数（32/64 位）的程序。";
    case LogStart::kFailed:
      break;
  }
  return "无法记录这个窗口的消息：目标程序没有载入记录模块。";
}

}  // namespace spy
