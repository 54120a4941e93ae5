// The capture's inline hooks: instructions decoded from arbitrary code in
// both modes, and trampolines built from it. The input holds the function's
// address and the trampoline's (eight bytes each), then the code. A length
// given must lie within the bytes offered and its parts within the
// instruction; a trampoline must read only the bytes it says it replaces,
// move each of them so that it still reaches its target, and end in the jump
// back to the first instruction left in place.
#include <algorithm>

#include "core/trampoline.h"
#include "core/x86_decoder.h"
#include "fuzz/targets.h"

namespace {

constexpr size_t kMaxLength = 15;

void CheckInstruction(const core::Instruction& in, size_t available, bool x64) {
  FUZZ_CHECK(in.length >= 1 && in.length <= std::min(available, kMaxLength));
  FUZZ_CHECK(in.opcode_offset < in.length);
  FUZZ_CHECK(in.map <= 3);
  if (in.rip_relative) FUZZ_CHECK(x64 && in.displacement_offset + 4 <= in.length);
  const bool relative = in.flow == core::Flow::kCall || in.flow == core::Flow::kJump || in.flow == core::Flow::kConditional ||
                        in.flow == core::Flow::kLoop;
  if (relative) {
    FUZZ_CHECK(in.relative_size == 1 || in.relative_size == 4);
    FUZZ_CHECK(in.relative_offset > in.opcode_offset && in.relative_offset + in.relative_size == in.length);
  } else {
    FUZZ_CHECK(in.relative_size == 0);
  }
}

// Decodes instruction after instruction from the start until one fails.
void CheckDecoding(const std::vector<uint8_t>& code, bool x64) {
  for (size_t at = 0; at < code.size();) {
    core::Instruction in;
    if (!core::DecodeInstruction(code.data() + at, code.size() - at, x64, &in)) return;
    CheckInstruction(in, code.size() - at, x64);
    at += in.length;
  }
}

// Where an instruction's relative branch or rip-relative operand points when
// the instruction sits at address.
uint64_t TargetOf(const uint8_t* code, const core::Instruction& in, uint64_t address, bool x64) {
  const size_t at = in.relative_size ? in.relative_offset : in.displacement_offset;
  uint64_t displacement;
  if (in.relative_size == 1) {
    displacement = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(code[at])));
  } else {
    const uint32_t value = static_cast<uint32_t>(code[at]) | static_cast<uint32_t>(code[at + 1]) << 8 |
                           static_cast<uint32_t>(code[at + 2]) << 16 | static_cast<uint32_t>(code[at + 3]) << 24;
    displacement = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(value)));
  }
  const uint64_t target = address + in.length + displacement;
  return x64 ? target : target & 0xFFFFFFFFu;
}

// Each moved instruction decodes at its new place, leaves the same way and
// reaches the same target; the others are the same bytes.
void CheckMovedInstructions(const std::vector<uint8_t>& code, const core::TrampolineResult& result, size_t moved,
                            uint64_t original, uint64_t trampoline, bool x64) {
  size_t from = 0, to = 0;
  while (from < result.stolen) {
    core::Instruction before, after;
    FUZZ_CHECK(core::DecodeInstruction(code.data() + from, code.size() - from, x64, &before));
    FUZZ_CHECK(core::DecodeInstruction(result.bytes.data() + to, moved - to, x64, &after));
    FUZZ_CHECK(before.flow == after.flow && before.rip_relative == after.rip_relative);
    if (before.relative_size || before.rip_relative) {
      FUZZ_CHECK(TargetOf(code.data() + from, before, original + from, x64) ==
                 TargetOf(result.bytes.data() + to, after, trampoline + to, x64));
    } else {
      FUZZ_CHECK(before.length == after.length &&
                 std::equal(code.begin() + static_cast<std::ptrdiff_t>(from),
                            code.begin() + static_cast<std::ptrdiff_t>(from + before.length),
                            result.bytes.begin() + static_cast<std::ptrdiff_t>(to)));
    }
    from += before.length;
    to += after.length;
  }
  FUZZ_CHECK(to == moved);
}

// The first instructions' lengths add up to what the trampoline replaces.
size_t CoveredLength(const std::vector<uint8_t>& code, size_t stolen, bool x64) {
  size_t at = 0;
  while (at < stolen) {
    core::Instruction in;
    FUZZ_CHECK(core::DecodeInstruction(code.data() + at, code.size() - at, x64, &in));
    at += in.length;
  }
  return at;
}

void CheckTrampoline(const std::vector<uint8_t>& code, uint64_t original, uint64_t trampoline, bool x64) {
  core::TrampolineResult result;
  if (!core::BuildTrampoline(code.data(), code.size(), original, trampoline, x64, &result)) return;
  const size_t patch = core::JumpPatchLength(x64);
  FUZZ_CHECK(result.stolen >= patch && result.stolen <= code.size());
  FUZZ_CHECK(result.stolen < patch + kMaxLength);
  FUZZ_CHECK(CoveredLength(code, result.stolen, x64) == result.stolen);

  // The moved instructions take at least their own bytes, then the jump back.
  FUZZ_CHECK(result.bytes.size() >= result.stolen + patch);
  const size_t moved = result.bytes.size() - patch;
  const uint64_t mask = x64 ? ~uint64_t{0} : 0xFFFFFFFFu;
  const std::vector<uint8_t> back = core::JumpPatch((trampoline & mask) + moved, (original & mask) + result.stolen, x64);
  FUZZ_CHECK(std::equal(back.begin(), back.end(), result.bytes.begin() + static_cast<std::ptrdiff_t>(moved)));
  CheckMovedInstructions(code, result, moved, original, trampoline, x64);

  // Offered only the bytes it replaces, it builds the same trampoline.
  core::TrampolineResult again;
  FUZZ_CHECK(core::BuildTrampoline(code.data(), result.stolen, original, trampoline, x64, &again));
  FUZZ_CHECK(again.bytes == result.bytes && again.stolen == result.stolen);
}

}  // namespace

void FuzzX86(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const uint64_t original = input.U64();
  const uint64_t trampoline = input.U64();
  const std::vector<uint8_t> code = input.Rest();
  for (bool x64 : {false, true}) {
    CheckDecoding(code, x64);
    CheckTrampoline(code, original, trampoline, x64);
  }
}

KORRIN_FUZZ_TARGET(x86, FuzzX86);
