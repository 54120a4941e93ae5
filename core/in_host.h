// The platform pieces of code that runs inside other programs (the capture
// provider, the message log's library), beside their queue
// (core/host_queue.h): reading memory a caller of the host handed us
// without ever faulting on it, opening the block Korrin shares with the
// process, and handing a batch to Korrin's window. Each is thin, allocates
// nothing and throws nothing.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace core {

// Makes GuardedRead work in this process: a vectored exception handler,
// first in the chain, that turns a fault of the guarded copy (and nothing
// else) into its failure. Once a process, before the first read; false when
// the handler could not be added (GuardedRead then answers false).
bool InstallReadGuard() noexcept;

// Copies `size` bytes from `from`, memory a caller of the host handed us
// that may not be there (a bad pointer among a call's parameters, a buffer
// another thread frees meanwhile): true with all of them at `to`, false
// when any is not readable, and nothing in this thread faults either way.
// The pages are looked at first (committed, readable, no guard page, whose
// guard a read would use up), so a plain bad pointer raises nothing; memory
// that goes between the look and the copy faults the copy, which the
// handler answers with false. The caller's last error is kept.
bool GuardedRead(void* to, const void* from, size_t size) noexcept;
template <typename T>
bool GuardedValue(const void* from, T* value) noexcept {
  return GuardedRead(value, from, sizeof(T));
}
// The copy alone, without the look at the pages: a fault answered with
// false. What GuardedRead falls back on when the look was wrong.
bool GuardedCopy(void* to, const void* from, size_t size) noexcept;

// The block of that name Korrin shared with this process, mapped for
// reading and writing; made here when `create` says so and Korrin has not
// made it. Its handle goes to *mapping, for the caller to keep for as long
// as it uses the block: a block keeps its name only while a handle of it is
// open, and Korrin's next session must open this same block, not make a
// new one of the name that the library would never see. Null, with nothing
// left open, when it cannot be had (none of that name, one too small or
// one that may not be written).
void* MapPeerBlock(const wchar_t* name, size_t size, bool create, HANDLE* mapping) noexcept;

// One batch of bytes handed to the receiving window as WM_COPYDATA with
// `kind` as its dwData: whether the window took it within timeout_ms. A
// window that hangs is not waited for.
bool SendBatch(HWND receiver, uint32_t kind, const std::vector<uint8_t>& bytes, DWORD timeout_ms) noexcept;

}  // namespace core
