// Instruction lengths of x86 and x86-64 code, for moving the first
// instructions of a function elsewhere (the inline hooks of the capture's
// Winsock functions). It knows the instructions compilers put at the start of
// functions and what in them refers to where they sit; anything it does not
// know for certain it refuses, so a length it gives is always right.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core {

// How control leaves an instruction, as far as moving it matters.
enum class Flow : uint8_t {
  kNext,          // on to the next instruction (indirect calls included)
  kCall,          // call rel32
  kJump,          // jmp rel8 or rel32
  kConditional,   // jcc rel8 or rel32
  kLoop,          // loop, loope, loopne, jecxz: rel8 with no long form
  kIndirectJump,  // jmp through a register or memory, far jumps
  kReturn,        // ret, ret imm16, retf, iret
  kTrap,          // int3, ud2: never on to the next instruction
};

struct Instruction {
  size_t length = 0;
  // The opcode's map (0: one byte, 1: 0F, 2: 0F 38, 3: 0F 3A) and its byte.
  uint8_t map = 0;
  uint8_t opcode = 0;
  size_t opcode_offset = 0;  // where `opcode` sits (after the prefixes and escape bytes)
  // A memory operand addressed relative to the next instruction (x86-64
  // only) and where its 32-bit displacement sits.
  bool rip_relative = false;
  size_t displacement_offset = 0;
  Flow flow = Flow::kNext;
  // A call of any kind (rel32, through a register or memory): it pushes the
  // address of the next instruction.
  bool call = false;
  // For kCall, kJump, kConditional and kLoop: where the displacement to the
  // target sits and its size (1 or 4 bytes). The target is relative to the
  // end of the instruction.
  size_t relative_offset = 0;
  size_t relative_size = 0;
};

// Decodes the instruction at code, of which `available` bytes may be read.
// False when it cannot be decoded: an opcode it does not know, one that is
// invalid in the mode, a relative branch with an operand-size prefix, or an
// instruction running past `available` or past 15 bytes.
bool DecodeInstruction(const uint8_t* code, size_t available, bool x64, Instruction* out);

}  // namespace core
