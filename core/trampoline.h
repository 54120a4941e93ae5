// The two pieces of an inline hook of an exported function (the capture's
// send, recv, WSASend and WSARecv, in 32-bit and 64-bit processes): the
// trampoline that runs the function's first instructions elsewhere and jumps
// back into it, and the patch that sends the function to the hook. Addresses
// are those in the target process; only bytes are built here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace core {

// Bytes the jump patch needs: jmp rel32 in 32-bit code, jmp qword [rip+0]
// with the absolute target after it in 64-bit code.
size_t JumpPatchLength(bool x64);

// The jump written at `from` that goes to `to`: E9 rel32 (5 bytes) or
// FF 25 00 00 00 00 and `to` as 8 bytes (14 bytes). The caller fills the
// rest of the stolen bytes with int3 or nop.
std::vector<uint8_t> JumpPatch(uint64_t from, uint64_t to, bool x64);

struct TrampolineResult {
  std::vector<uint8_t> bytes;  // the moved instructions and the jump back
  size_t stolen = 0;           // bytes of the function they replace, at least JumpPatchLength
};

// Moves the first whole instructions of the function at `original` (of which
// `available` bytes may be read) that cover JumpPatchLength bytes to
// trampoline_address, followed by a jump back to the first instruction left
// in place. Moved instructions keep their targets: rip-relative operands
// and jmp and jcc rel32 are re-aimed, and short jumps become their rel32
// forms. False, with nothing built, when that cannot be done safely: an
// instruction it cannot decode, a ret or int3 among them, a call of any kind
// (a thread inside the callee while the patch is written would return into
// the middle of it, and a moved call would hand its callee an address in the
// trampoline), the function's flow leaving by a jump before the patch is
// covered, a loop or jecxz, a branch into the bytes being replaced, a short
// branch whose rel32 form would pass 15 bytes (so many prefixes), or a target
// out of a 64-bit displacement's reach. A function refused is not hooked.
bool BuildTrampoline(const uint8_t* original, size_t available, uint64_t original_address, uint64_t trampoline_address,
                     bool x64, TrampolineResult* out);

}  // namespace core
