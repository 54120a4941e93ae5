// Korrin's end of a message log: the control block shared with the logged
// window's process, and the library put into that process. The library
// hooks the window while the block says a log takes entries and removes
// its hooks when it no longer does, or when the log window is gone.
//
// One process has one block, so one log: a log window of this Korrin that
// logs the process already is brought forward instead of a second one
// (ExistingLog). Another Korrin asking takes the block over with a session
// of its own; the first log then hears nothing more, and closing it leaves
// the block alone, since only the session that owns it disarms it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "core/shared_block.h"
#include "spy/message_log_wire.h"
#include "ui/handle.h"

namespace spy {

class LogSession {
 public:
  // The block for the window's process, armed for `receiver` under a new
  // token; null when the window is gone or the block cannot be made.
  static std::unique_ptr<LogSession> Open(HWND target, HWND receiver, bool with_children);
  // Disarmed, when the block is still this session's: the target's side
  // takes its hooks away at once.
  ~LogSession();
  LogSession(const LogSession&) = delete;
  LogSession& operator=(const LogSession&) = delete;

  DWORD process_id() const { return process_id_; }
  uint64_t token() const { return token_; }
  const std::shared_ptr<core::SharedBlock>& block() const { return block_; }
  void set_with_children(bool on);
  // Entries arriving for another process, or for another session, are not
  // this log's.
  bool Mine(const LogBatch& batch) const { return batch.process_id == process_id_ && batch.token == token_; }
  // Another session (another Korrin) has taken the block over.
  bool Superseded() const;

 private:
  LogSession() = default;
  void Wake() const;

  DWORD process_id_ = 0;
  uint64_t token_ = 0;
  std::shared_ptr<core::SharedBlock> block_;
  ui::Handle wake_;
  LogControl* control_ = nullptr;
};

// The log window of this process that logs the window's process now, or
// null when there is none.
HWND ExistingLog(HWND target);

// What putting the library into the target came to, for the user.
enum class LogStart { kStarted, kNoAccess, kOtherArchitecture, kNoHelper, kTimedOut, kNoWord, kFailed };
// The library of the process's architecture put into it: directly for a
// process of this build's architecture, through the helper program of the
// other one otherwise. Off the window thread: it waits for the process to
// load it (and for the helper to end).
LogStart StartLogging(DWORD process_id, const std::wstring& program_directory);
// How long the library is given to say that its hooks are in.
constexpr DWORD kHooksInTimeoutMs = 5000;
// Waits, off the window thread, until the library says its hooks are in
// for the session of that token (kStarted), at most timeout_ms (kNoWord).
LogStart WaitForHooksIn(const std::shared_ptr<core::SharedBlock>& block, uint64_t token,
                        DWORD timeout_ms = kHooksInTimeoutMs);
// The message for a start that failed; empty for kStarted.
std::string LogStartMessage(LogStart start);

}  // namespace spy
