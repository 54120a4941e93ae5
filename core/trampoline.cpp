#include "core/trampoline.h"

#include <iterator>
#include <utility>

#include "core/x86_decoder.h"

namespace core {

namespace {

struct Moved {
  Instruction instruction;
  size_t offset;  // in the function
};

// Where the function lies and how much of it the patch replaces.
struct Function {
  uint64_t address;
  size_t stolen;
  bool x64;
};

// The processor faults on a longer instruction, whatever its prefixes.
constexpr size_t kMaxInstructionLength = 15;

// Addresses in 32-bit code wrap at 4 GB, as its rel32 arithmetic does.
uint64_t Wrap(uint64_t address, bool x64) { return x64 ? address : address & 0xFFFFFFFFu; }

void AppendLe(std::vector<uint8_t>* out, uint64_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void WriteLe32(uint8_t* at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A signed displacement of 1 or 4 bytes, as an addend modulo 2^64.
uint64_t ReadDisplacement(const uint8_t* at, size_t size) {
  if (size == 1) return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(at[0])));
  const uint32_t value = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
  return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(value)));
}

// The rel32 that reaches target from the end of an instruction. In 64-bit
// code it must lie within ±2 GB; 32-bit code reaches everything.
bool Rel32(uint64_t target, uint64_t end, bool x64, uint32_t* rel) {
  const uint64_t distance = target - end;
  if (x64 && distance + 0x80000000u > 0xFFFFFFFFu) return false;
  *rel = static_cast<uint32_t>(distance);
  return true;
}

void AppendJump(std::vector<uint8_t>* out, uint64_t from, uint64_t to, bool x64) {
  if (x64) {
    const uint8_t jmp_rip[] = {0xFF, 0x25, 0, 0, 0, 0};  // jmp qword [rip+0]: the address follows
    out->insert(out->end(), std::begin(jmp_rip), std::end(jmp_rip));
    AppendLe(out, to, 8);
  } else {
    out->push_back(0xE9);
    AppendLe(out, Wrap(to - (from + 5), false), 4);
  }
}

// The whole instructions at the start of the function that cover the
// patch, or false when moving them is not safe.
bool ChooseInstructions(const uint8_t* original, size_t available, bool x64, std::vector<Moved>* moved,
                        size_t* stolen) {
  const size_t needed = JumpPatchLength(x64);
  size_t offset = 0;
  while (offset < needed) {
    Instruction instruction;
    if (!DecodeInstruction(original + offset, available - offset, x64, &instruction)) return false;
    const Flow flow = instruction.flow;
    // A ret or int3 this early means a tiny function or padding: the patch
    // would run into whatever follows. A loop has no rel32 form.
    if (flow == Flow::kReturn || flow == Flow::kTrap || flow == Flow::kLoop) return false;
    // A call's return address lies inside the bytes being replaced (or, the
    // call moved, inside the trampoline): a thread in its callee while the
    // patch is written would return into the middle of the jump.
    if (instruction.call) return false;
    moved->push_back({instruction, offset});
    offset += instruction.length;
    // Neither may a jump end the function's flow before the patch is covered.
    if ((flow == Flow::kJump || flow == Flow::kIndirectJump) && offset < needed) return false;
  }
  *stolen = offset;
  return true;
}

// Appends a relative branch re-aimed from its new place `here`; a short
// jmp or jcc becomes its rel32 form, prefixes kept.
bool MoveBranch(const Function& function, const uint8_t* code, const Instruction& in, uint64_t address, uint64_t here,
                std::vector<uint8_t>* out) {
  const bool x64 = function.x64;
  const uint64_t target =
      Wrap(address + in.length + ReadDisplacement(code + in.relative_offset, in.relative_size), x64);
  // The bytes being replaced will hold the patch, not these instructions.
  if (Wrap(target - function.address, x64) < function.stolen) return false;
  std::vector<uint8_t> head;
  if (in.relative_size == 4) {
    head.assign(code, code + in.relative_offset);
  } else {
    head.assign(code, code + in.opcode_offset);
    if (in.flow == Flow::kJump) {
      head.push_back(0xE9);
    } else {
      head.push_back(0x0F);
      head.push_back(static_cast<uint8_t>(0x80 | (in.opcode & 0x0F)));
    }
  }
  // A short branch behind many prefixes may grow past the limit.
  if (head.size() + 4 > kMaxInstructionLength) return false;
  uint32_t rel;
  if (!Rel32(target, Wrap(here + head.size() + 4, x64), x64, &rel)) return false;
  out->insert(out->end(), head.begin(), head.end());
  AppendLe(out, rel, 4);
  return true;
}

// Appends one instruction as it reads at its new place `here`.
bool MoveInstruction(const Function& function, const uint8_t* code, const Instruction& in, uint64_t address,
                     uint64_t here, std::vector<uint8_t>* out) {
  if (in.relative_size) return MoveBranch(function, code, in, address, here, out);
  const size_t start = out->size();
  out->insert(out->end(), code, code + in.length);
  if (!in.rip_relative) return true;
  const uint64_t target = address + in.length + ReadDisplacement(code + in.displacement_offset, 4);
  uint32_t displacement;
  if (!Rel32(target, here + in.length, function.x64, &displacement)) return false;
  WriteLe32(out->data() + start + in.displacement_offset, displacement);
  return true;
}

}  // namespace

size_t JumpPatchLength(bool x64) { return x64 ? 14 : 5; }

std::vector<uint8_t> JumpPatch(uint64_t from, uint64_t to, bool x64) {
  std::vector<uint8_t> patch;
  AppendJump(&patch, Wrap(from, x64), Wrap(to, x64), x64);
  return patch;
}

bool BuildTrampoline(const uint8_t* original, size_t available, uint64_t original_address, uint64_t trampoline_address,
                     bool x64, TrampolineResult* out) {
  if (!original || !out) return false;
  original_address = Wrap(original_address, x64);
  trampoline_address = Wrap(trampoline_address, x64);
  std::vector<Moved> moved;
  size_t stolen = 0;
  if (!ChooseInstructions(original, available, x64, &moved, &stolen)) return false;
  const Function function{original_address, stolen, x64};
  std::vector<uint8_t> bytes;
  for (const Moved& m : moved) {
    const uint64_t address = Wrap(original_address + m.offset, x64);
    const uint64_t here = Wrap(trampoline_address + bytes.size(), x64);
    if (!MoveInstruction(function, original + m.offset, m.instruction, address, here, &bytes)) return false;
  }
  const uint64_t back = Wrap(original_address + stolen, x64);
  AppendJump(&bytes, Wrap(trampoline_address + bytes.size(), x64), back, x64);
  out->bytes = std::move(bytes);
  out->stolen = stolen;
  return true;
}

}  // namespace core
