// How the message log's code inside the target process hands its entries
// to Korrin's log window: batches in one WM_COPYDATA each, in order, of the
// same layout for 32- and 64-bit processes (handles and parameters travel
// as 64-bit numbers). Plain C++: the target's side encodes, the log window
// decodes, and what arrives is outside data, checked before it is believed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "spy/message_log.h"

namespace spy {

// COPYDATASTRUCT::dwData of a batch.
constexpr uint32_t kLogBatchKind = 0x474F4C4D;  // "MLOG" read backwards

// The most text an entry carries (bytes of GBK); the target's side reads
// no more than this of a text parameter.
constexpr size_t kLogTextLimit = 64 * 1024;

struct LogBatch {
  uint32_t process_id = 0;
  uint64_t token = 0;  // the session's, from the control block: batches of any other are not this log's
  uint64_t lost = 0;   // entries the target's side had to drop so far
  std::vector<LogEntry> entries;
};

void EncodeLogBatch(uint32_t process_id, uint64_t token, uint64_t lost, const std::vector<LogEntry>& entries,
                    std::vector<uint8_t>* out);
// False, with nothing kept, for anything but a whole, well-formed batch.
bool DecodeLogBatch(const uint8_t* data, size_t size, LogBatch* out);

// The control block Korrin shares with the target's side through a named
// file mapping (kLogControlName + the target's process id): whether a log
// window takes entries, which window that is, the window to log and whether
// its children count, and the session's token. Korrin writes it and sets
// the wake event (kLogWakeName + the process id) after each change; the
// target's side hooks the window's thread while `armed` is set and the
// receiver exists, takes its hooks away as soon as either is no longer so,
// and says in `hooked_for` which session its hooks are in for.
struct LogControl {
  volatile int32_t armed;
  int32_t version;
  volatile int64_t receiver;
  volatile int64_t target;
  volatile int32_t with_children;
  volatile int32_t hooked;       // written by the target's side: whether its hooks are in place
  volatile uint64_t start_tick;  // GetTickCount64 when the log started: entry times count from it
  volatile uint64_t token;       // the session that owns the block now; 0 for none
  volatile uint64_t hooked_for;  // written by the target's side: the token its hooks are in for
};
// One layout for 32- and 64-bit processes.
static_assert(sizeof(LogControl) == 56, "the control block is shared across architectures");
// LogControl::version of this layout: the target's side acts on no other.
constexpr int32_t kLogControlVersion = 2;
constexpr wchar_t kLogControlName[] = L"Local\\KorrinMessageLog.";
constexpr wchar_t kLogWakeName[] = L"Local\\KorrinMessageLogWake.";

// The library that logs inside the target, one per architecture, beside
// Korrin.exe; and the helper program of each architecture that puts the
// library into a process of its architecture for a Korrin of the other.
constexpr wchar_t kLogLibrary32[] = L"MsgLog32.dll";
constexpr wchar_t kLogLibrary64[] = L"MsgLog64.dll";
constexpr wchar_t kLogHelper32[] = L"MsgLogHelper32.exe";
constexpr wchar_t kLogHelper64[] = L"MsgLogHelper64.exe";
// The library of the architecture being built, and the helper of the other.
constexpr const wchar_t* kOwnLogLibrary = sizeof(void*) == 8 ? kLogLibrary64 : kLogLibrary32;
constexpr const wchar_t* kOtherLogHelper = sizeof(void*) == 8 ? kLogHelper32 : kLogHelper64;

// Read within the window's process by the library's export
// kReadProceduresExport, for the spy's properties window where the system
// tells another process neither (Wine): the window's procedure and its
// class's. The export answers 1 once it has filled them in, and 0, with
// the question left as it was, to a question of another version or size.
constexpr uint32_t kProcedureQueryVersion = 2;
struct ProcedureQuery {
  uint32_t version = kProcedureQueryVersion;
  uint32_t size = 32;   // sizeof(ProcedureQuery)
  uint64_t window = 0;  // the handle, sign-extended
  uint64_t window_procedure = 0;
  uint64_t class_procedure = 0;
};
static_assert(sizeof(ProcedureQuery) == 32, "one layout for both architectures");
constexpr char kReadProceduresExport[] = "KorrinReadProcedures";


}  // namespace spy
