// Korrin's end of a message log: the control block shared with the logged
// window's process, and the library put into that process. The library
// hooks the window while the block says a log takes entries and removes
// its hooks when it no longer does, or when the log window is gone.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "spy/message_log_wire.h"

namespace spy {

class LogSession {
 public:
  // The block for the window's process, armed for `receiver`; null when
  // the window is gone or the block cannot be made.
  static std::unique_ptr<LogSession> Open(HWND target, HWND receiver, bool with_children);
  // Disarmed: the target's side takes its hooks away at once.
  ~LogSession();
  LogSession(const LogSession&) = delete;
  LogSession& operator=(const LogSession&) = delete;

  DWORD process_id() const { return process_id_; }
  void set_with_children(bool on) { control_->with_children = on ? 1 : 0; }
  // Entries arriving for another process are not this log's.
  bool Mine(const LogBatch& batch) const { return batch.process_id == process_id_; }

 private:
  LogSession() = default;
  DWORD process_id_ = 0;
  HANDLE mapping_ = nullptr;
  LogControl* control_ = nullptr;
};

// What putting the library into the target came to, for the user.
enum class LogStart { kStarted, kNoAccess, kOtherArchitecture, kNoHelper, kFailed };
// The library of the process's architecture put into it: directly for a
// process of this build's architecture, through the helper program of the
// other one otherwise. Off the window thread: it waits for the process to
// load it (and for the helper to end).
LogStart StartLogging(DWORD process_id, const std::wstring& program_directory);
// The message for a start that failed; empty for kStarted.
std::string LogStartMessage(LogStart start);

}  // namespace spy
