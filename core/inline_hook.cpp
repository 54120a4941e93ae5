#include "core/inline_hook.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstring>

#include "core/trampoline.h"
#include "ui/handle.h"
#include "ui/system_functions.h"

namespace core {

namespace {

constexpr bool kX64 = sizeof(void*) == 8;
// Bytes read from a function's start for the decoder: more than any
// trampoline takes.
constexpr size_t kLookAhead = 64;
constexpr size_t kTrampolineSlot = 128;
constexpr uintptr_t kReach = 0x70000000;  // well inside a 32-bit displacement

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Memory for trampolines within reach of a rip-relative displacement from
// `close_to` (anywhere in 32-bit code).
void* AllocateNear(const void* close_to, size_t size) {
  if (!kX64) return VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const uintptr_t granularity = info.dwAllocationGranularity;
  const uintptr_t target = Address(close_to);
  const uintptr_t low = target > kReach ? target - kReach : Address(info.lpMinimumApplicationAddress);
  const uintptr_t high = target + kReach;
  for (uintptr_t at = (target / granularity) * granularity; at > low; at -= granularity) {
    MEMORY_BASIC_INFORMATION region;
    if (!VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof(region))) continue;
    if (region.State != MEM_FREE) continue;
    if (void* p = VirtualAlloc(reinterpret_cast<void*>(at), size, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE))
      return p;
  }
  for (uintptr_t at = (target / granularity + 1) * granularity; at < high; at += granularity) {
    MEMORY_BASIC_INFORMATION region;
    if (!VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof(region))) break;
    if (region.State != MEM_FREE) continue;
    if (void* p = VirtualAlloc(reinterpret_cast<void*>(at), size, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE))
      return p;
  }
  return nullptr;
}

// NtGetNextThread: the process's threads one after the other, each opened
// as it comes, without a list made in the process's memory.
using NextThreadFn = decltype(ui::system::NtGetNextThread.get());

// The process's other threads, held for as long as the object lives.
// Nothing is allocated from the moment the first thread is held until the
// last is let go: a held thread may hold the heap's lock, and an allocation
// would then wait for it for ever. The room for the handles is taken
// before; the threads are walked with NtGetNextThread, which allocates
// nothing here, round after round until a round finds no thread it has not
// held yet, so a thread started meanwhile is held too. Where the system
// lacks the call, the threads are listed before the first is held.
class HeldThreads {
 public:
  static constexpr size_t kMaxThreads = 4096;
  static constexpr int kMaxRounds = 16;
  static constexpr ACCESS_MASK kAccess = THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_LIMITED_INFORMATION;

  explicit HeldThreads(NextThreadFn next_thread) {
    threads_.reserve(kMaxThreads);
    ids_.reserve(kMaxThreads);
    if (next_thread)
      HoldWalking(next_thread);
    else
      HoldListed();
  }
  ~HeldThreads() {
    for (HANDLE t : threads_) {
      ResumeThread(t);
      CloseHandle(t);
    }
  }
  HeldThreads(const HeldThreads&) = delete;
  HeldThreads& operator=(const HeldThreads&) = delete;

  // Whether every other thread of the process is held.
  bool complete() const { return complete_; }

  // Whether a held thread is about to run code in [from, from + size), or
  // may be: one whose place cannot be read counts as being there.
  bool AnyWithin(uintptr_t from, size_t size) const {
    for (HANDLE t : threads_) {
      CONTEXT context{};
      context.ContextFlags = CONTEXT_CONTROL;
      if (!GetThreadContext(t, &context)) return true;
#if defined(_WIN64)
      const uintptr_t ip = context.Rip;
#else
      const uintptr_t ip = context.Eip;
#endif
      if (ip >= from && ip < from + size) return true;
    }
    return false;
  }

 private:
  bool Held(DWORD id) const {
    for (DWORD held : ids_)
      if (held == id) return true;
    return false;
  }
  // Holds the thread of the handle; false (the handle is the caller's to
  // close) when it is not kept.
  bool Hold(HANDLE thread, DWORD id) {
    if (threads_.size() == kMaxThreads) {
      complete_ = false;
      return false;
    }
    if (SuspendThread(thread) == static_cast<DWORD>(-1)) return false;
    threads_.push_back(thread);  // within the room reserved: no allocation
    ids_.push_back(id);
    return true;
  }
  void HoldWalking(NextThreadFn next_thread) {
    const DWORD self = GetCurrentThreadId();
    bool found = true;
    int round = 0;
    for (; found && round < kMaxRounds; ++round) {
      found = false;
      HANDLE current = nullptr;
      bool kept = false;
      for (;;) {
        HANDLE next = nullptr;
        const LONG status = next_thread(GetCurrentProcess(), current, kAccess, 0, 0, &next);
        if (current && !kept) CloseHandle(current);
        if (status < 0 || !next) break;
        current = next;
        kept = false;
        const DWORD id = GetThreadId(next);
        if (id == 0 || id == self || Held(id)) continue;
        kept = Hold(next, id);
        found = found || kept;
      }
    }
    if (found) complete_ = false;  // threads kept coming
  }
  void HoldListed() {
    const DWORD self = GetCurrentThreadId(), process = GetCurrentProcessId();
    std::vector<DWORD> listed;
    listed.reserve(kMaxThreads);
    {
      ui::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
      if (!snapshot) {
        complete_ = false;
        return;
      }
      THREADENTRY32 entry{};
      entry.dwSize = sizeof(entry);
      for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
        if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self && listed.size() < kMaxThreads)
          listed.push_back(entry.th32ThreadID);
    }
    for (DWORD id : listed) {
      HANDLE thread = OpenThread(kAccess, FALSE, id);
      if (thread && !Hold(thread, id)) CloseHandle(thread);
    }
  }

  std::vector<HANDLE> threads_;
  std::vector<DWORD> ids_;
  bool complete_ = true;
};

struct Prepared {
  void* function;
  size_t stolen;
  std::vector<uint8_t> patch;     // the jump, then int3 up to `stolen`
  std::vector<uint8_t> original;  // the bytes it replaces, to put back
};

// The bytes at the function's start replaced by `bytes`; false, with
// nothing written, when its page cannot be made writable.
bool WriteCode(void* function, const std::vector<uint8_t>& bytes) {
  DWORD old = 0;
  if (!VirtualProtect(function, bytes.size(), PAGE_EXECUTE_READWRITE, &old)) return false;
  std::memcpy(function, bytes.data(), bytes.size());
  VirtualProtect(function, bytes.size(), old, &old);
  FlushInstructionCache(GetCurrentProcess(), function, bytes.size());
  return true;
}

// Every patch written, or none: one that cannot be written puts the ones
// before it back. With the threads held, and nothing allocated.
bool WriteAllPatches(const std::vector<Prepared>& prepared) {
  for (size_t i = 0; i < prepared.size(); ++i) {
    if (WriteCode(prepared[i].function, prepared[i].patch)) continue;
    while (i-- > 0) WriteCode(prepared[i].function, prepared[i].original);
    return false;
  }
  return true;
}

}  // namespace

bool InstallInlineHooks(const std::vector<InlineHook>& hooks) {
  if (hooks.empty()) return true;
  const size_t block_size = kTrampolineSlot * hooks.size();
  auto* block = static_cast<uint8_t*>(AllocateNear(hooks.front().function, block_size));
  if (!block) return false;
  std::vector<Prepared> prepared;
  for (size_t i = 0; i < hooks.size(); ++i) {
    const InlineHook& h = hooks[i];
    uint8_t* slot = block + i * kTrampolineSlot;
    TrampolineResult trampoline;
    if (!h.function || !h.hook ||
        !BuildTrampoline(static_cast<const uint8_t*>(h.function), kLookAhead, Address(h.function), Address(slot), kX64,
                         &trampoline) ||
        trampoline.bytes.size() > kTrampolineSlot) {
      VirtualFree(block, 0, MEM_RELEASE);
      return false;
    }
    std::memcpy(slot, trampoline.bytes.data(), trampoline.bytes.size());
    Prepared p{h.function, trampoline.stolen, JumpPatch(Address(h.function), Address(h.hook), kX64), {}};
    // The rest of the replaced bytes never run: int3 catches a stray jump.
    p.patch.resize(p.stolen, 0xCC);
    const auto* start = static_cast<const uint8_t*>(h.function);
    p.original.assign(start, start + p.stolen);
    prepared.push_back(std::move(p));
  }
  FlushInstructionCache(GetCurrentProcess(), block, block_size);
  for (size_t i = 0; i < hooks.size(); ++i) *hooks[i].original = block + i * kTrampolineSlot;

  // A thread in the middle of the bytes being replaced would resume in the
  // middle of the jump: let it move on and try again, with no thread held
  // in between. The look-up takes the loader's lock, which a held thread
  // may hold: it is done here, before any is.
  const NextThreadFn next_thread = ui::system::NtGetNextThread.get();
  bool written = false, tried = false;
  for (int attempt = 0; attempt < 100 && !tried; ++attempt) {
    {
      HeldThreads held(next_thread);
      bool busy = !held.complete();
      for (const Prepared& p : prepared) busy = busy || held.AnyWithin(Address(p.function), p.stolen);
      if (!busy) {
        written = WriteAllPatches(prepared);
        tried = true;
      }
    }
    if (!tried) Sleep(1);
  }
  if (written) return true;
  // Nothing leads into the trampolines: they go, and the callers' pointers
  // name no trampoline.
  for (const InlineHook& h : hooks) *h.original = nullptr;
  VirtualFree(block, 0, MEM_RELEASE);
  return false;
}

}  // namespace core
