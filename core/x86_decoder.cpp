#include "core/x86_decoder.h"

#include <algorithm>
#include <iterator>

namespace core {

namespace {

// No x86 instruction is longer, prefixes included.
const size_t kMaxLength = 15;

// Operand shapes, one letter per opcode:
//   .  nothing after the opcode
//   M  ModRM (with the SIB byte and displacement it asks for)
//   B  ModRM and imm8              Z  ModRM and imm16/32
//   b  imm8    w  imm16    z  imm16/32 (16 with the 66 prefix)
//   v  imm16/32/64 (mov reg, imm: 64 with REX.W)
//   e  imm16 and imm8 (enter)
//   p  far pointer: offset16/32 and a 16-bit selector
//   o  memory offset as wide as an address (mov al/eax to and from moffs)
//   r  rel8 branch    R  rel32 branch
//   C  ModRM naming registers only (moves to and from control and debug registers)
//   S  ModRM naming a register, and imm8 (the MMX and SSE shifts by an immediate)
//   P  prefix         G  decided by the code below
//   ?  cannot decode
const char kOneByte[] =
    // 0123456789ABCDEF
    "MMMMbz..MMMMbz.G"   // 00
    "MMMMbz..MMMMbz.."   // 10
    "MMMMbzP.MMMMbzP."   // 20
    "MMMMbzP.MMMMbzP."   // 30
    "................"   // 40  inc, dec; REX in 64-bit mode
    "................"   // 50
    "..GMPPPPzZbB...."   // 60
    "rrrrrrrrrrrrrrrr"   // 70
    "BZBBMMMMMMMMMGMG"   // 80
    "..........p....."   // 90
    "oooo....bz......"   // A0
    "bbbbbbbbvvvvvvvv"   // B0
    "BBw.GGGGe.w..b.."   // C0
    "MMMMbb?.MMMMMMMM"   // D0  (D6 salc is undocumented)
    "rrrrbbbbRRpr...."   // E0
    "P.PP..GG......GG";  // F0

// After 0F; 38 and 3A lead to the three-byte maps.
const char kTwoByte[] =
    // 0123456789ABCDEF
    "MMMM?.....?.?M??"   // 00  (0E, 0F: 3DNow!)
    "MMMMMMMMMMMMMMMM"   // 10
    "CCCC????MMMMMMMM"   // 20
    "......?.G?G?????"   // 30
    "MMMMMMMMMMMMMMMM"   // 40
    "MMMMMMMMMMMMMMMM"   // 50
    "MMMMMMMMMMMMMMMM"   // 60
    "BSSSMMM.GM??MMMM"   // 70
    "RRRRRRRRRRRRRRRR"   // 80
    "MMMMMMMMMMMMMMMM"   // 90
    "...MBM??...MBMMM"   // A0
    "MMMMMMMMGMBMMMMM"   // B0
    "MMBMBBBM........"   // C0
    "MMMMMMMMMMMMMMMM"   // D0
    "MMMMMMMMMMMMMMMM"   // E0
    "MMMMMMMMMMMMMMM?";  // F0

// The 0F map as VEX-encoded (AVX) instructions use it; the rest of the map
// has no VEX form.
const char kVexTwoByte[] =
    // 0123456789ABCDEF
    "????????????????"   // 00
    "MMMMMMMM????????"   // 10
    "????????MMMMMMMM"   // 20
    "????????????????"   // 30
    "????????????????"   // 40
    "MMMMMMMMMMMMMMMM"   // 50
    "MMMMMMMMMMMMMMMM"   // 60
    "BSSSMMM.????MMMM"   // 70  (77: vzeroupper, vzeroall)
    "????????????????"   // 80
    "????????????????"   // 90
    "??????????????M?"   // A0  (AE: vldmxcsr, vstmxcsr)
    "????????????????"   // B0
    "??B?BBB?????????"   // C0
    "MMMMMMMMMMMMMMMM"   // D0
    "MMMMMMMMMMMMMMMM"   // E0
    "MMMMMMMMMMMMMMM?";  // F0

// The opcodes of the three-byte maps that exist, with VEX or without; all
// take ModRM, those of 0F 3A an imm8 after it.
const char kMap38[] =
    // 0123456789ABCDEF
    "MMMMMMMMMMMM????"   // 00
    "M???MM?M????MMM?"   // 10
    "MMMMMM??MMMM????"   // 20
    "MMMMMM?MMMMMMMMM"   // 30
    "MM??????????????"   // 40
    "????????????????"   // 50
    "????????????????"   // 60
    "????????????????"   // 70
    "MMM?????????????"   // 80
    "????????????????"   // 90
    "????????????????"   // A0
    "????????????????"   // B0
    "????????MMMMMM?M"   // C0  (SHA, GFNI)
    "????????M??MMMMM"   // D0  (AES)
    "????????????????"   // E0
    "MM???MM?MMMMM???";  // F0  (movbe, crc32, adcx, adox, ...)
const char kMap3A[] =
    // 0123456789ABCDEF
    "????????BBBBBBBB"   // 00
    "????BBBB????????"   // 10
    "BBB?????????????"   // 20
    "????????????????"   // 30
    "BBB?B???????????"   // 40
    "????????????????"   // 50
    "BBBB????????????"   // 60
    "????????????????"   // 70
    "????????????????"   // 80
    "????????????????"   // 90
    "????????????????"   // A0
    "????????????????"   // B0
    "????????????B?BB"   // C0
    "???????????????B"   // D0
    "????????????????"   // E0
    "B???????????????";  // F0
const char kVexMap38[] =
    // 0123456789ABCDEF
    "MMMMMMMMMMMMMMMM"   // 00
    "???M??MMMMM?MMM?"   // 10
    "MMMMMM??MMMMMMMM"   // 20
    "MMMMMMMMMMMMMMMM"   // 30
    "MM???MMM?M??????"   // 40
    "MMMM????MMM?????"   // 50
    "????????????????"   // 60
    "??M?????MM??????"   // 70
    "????????????M?M?"   // 80
    "??????MMMMMMMMMM"   // 90  (gathers and fused multiply-adds)
    "??????MMMMMMMMMM"   // A0
    "MM??MMMMMMMMMMMM"   // B0
    "???????????????M"   // C0
    "???????????MMMMM"   // D0
    "MMMMMMMMMMMMMMMM"   // E0
    "??M??MMM????????";  // F0  (BMI)
const char kVexMap3A[] =
    // 0123456789ABCDEF
    "BBB?BBB?BBBBBBBB"   // 00
    "????BBBBBB???B??"   // 10
    "BBB?????????????"   // 20
    "BBBB????BB??????"   // 30
    "BBB?B?B?BBBBB???"   // 40
    "????????????BBBB"   // 50
    "BBBB????BBBBBBBB"   // 60
    "????????BBBBBBBB"   // 70
    "????????????????"   // 80
    "????????????????"   // 90
    "????????????????"   // A0
    "????????????????"   // B0
    "??????????????BB"   // C0
    "???????????????B"   // D0
    "????????????????"   // E0
    "B???????????????";  // F0  (rorx)

// One-byte opcodes that 64-bit mode no longer has (62 and C4/C5 there begin
// EVEX and VEX, decided by the code below).
const uint8_t kGoneIn64[] = {0x06, 0x07, 0x0E, 0x16, 0x17, 0x1E, 0x1F, 0x27, 0x2F, 0x37,
                             0x3F, 0x60, 0x61, 0x82, 0x9A, 0xCE, 0xD4, 0xD5, 0xEA};

struct Cursor {
  const uint8_t* code;
  size_t end;  // the bytes that may be read
  size_t pos;
  bool Peek(uint8_t* byte) const {
    if (pos >= end) return false;
    *byte = code[pos];
    return true;
  }
  bool Next(uint8_t* byte) {
    if (!Peek(byte)) return false;
    ++pos;
    return true;
  }
  bool Skip(size_t count) {
    if (count > end - pos) return false;
    pos += count;
    return true;
  }
};

struct Prefixes {
  bool x64 = false;
  bool operand16 = false;  // 66
  bool address = false;    // 67: 16-bit addresses in 32-bit mode, 32-bit ones in 64-bit mode
  bool repne = false;      // F2
  bool rep = false;        // F3
  bool lock = false;       // F0
  uint8_t rex = 0;         // the REX prefix in force (the last byte before the opcode)
  bool any_rex = false;
  bool RexW() const { return (rex & 0x08) != 0; }
  size_t ImmZ() const { return operand16 && !RexW() ? 2 : 4; }
};

bool IsLegacyPrefix(uint8_t byte, Prefixes* p) {
  switch (byte) {
    case 0x66:
      p->operand16 = true;
      return true;
    case 0x67:
      p->address = true;
      return true;
    case 0xF2:
      p->repne = true;
      return true;
    case 0xF3:
      p->rep = true;
      return true;
    case 0xF0:
      p->lock = true;
      return true;
    case 0x26:
    case 0x2E:
    case 0x36:
    case 0x3E:
    case 0x64:
    case 0x65:
      return true;
    default:
      return false;
  }
}

// Reads the prefixes. A REX prefix anywhere but right before the opcode is
// ignored by some processors and undefined by others: refused.
bool ReadPrefixes(Cursor* c, Prefixes* p) {
  uint8_t byte;
  while (c->Peek(&byte)) {
    const bool rex = p->x64 && (byte & 0xF0) == 0x40;
    if (p->rex && (rex || IsLegacyPrefix(byte, p))) return false;
    if (rex) {
      p->rex = byte;
      p->any_rex = true;
    } else if (!IsLegacyPrefix(byte, p)) {
      return true;
    }
    ++c->pos;
  }
  return false;
}

bool ReadModRm(Cursor* c, const Prefixes& p, Instruction* out) {
  uint8_t modrm;
  if (!c->Next(&modrm)) return false;
  const int mod = modrm >> 6;
  const int rm = modrm & 7;
  if (mod == 3) return true;
  if (!p.x64 && p.address) return c->Skip(mod == 1 ? 1 : (mod == 2 || rm == 6) ? 2 : 0);  // 16-bit forms
  size_t displacement = mod == 1 ? 1 : mod == 2 ? 4 : 0;
  if (rm == 4) {
    uint8_t sib;
    if (!c->Next(&sib)) return false;
    if (mod == 0 && (sib & 7) == 5) displacement = 4;  // no base register
  } else if (mod == 0 && rm == 5) {
    displacement = 4;
    if (p.x64) {
      if (p.address) return false;  // relative to the 32-bit eip: not worth moving
      out->rip_relative = true;
      out->displacement_offset = c->pos;
    }
  }
  return c->Skip(displacement);
}

bool Relative(Cursor* c, const Prefixes& p, size_t size, Instruction* out) {
  // With 66 the target is cut to 16 bits, and 64-bit processors disagree on it.
  if (p.operand16) return false;
  out->relative_offset = c->pos;
  out->relative_size = size;
  return c->Skip(size);
}

bool ReadOperands(char shape, Cursor* c, const Prefixes& p, Instruction* out) {
  switch (shape) {
    case '.':
      return true;
    case 'M':
      return ReadModRm(c, p, out);
    case 'B':
      return ReadModRm(c, p, out) && c->Skip(1);
    case 'Z':
      return ReadModRm(c, p, out) && c->Skip(p.ImmZ());
    case 'b':
      return c->Skip(1);
    case 'w':
      return c->Skip(2);
    case 'z':
      return c->Skip(p.ImmZ());
    case 'v':
      return c->Skip(p.RexW() ? 8 : p.ImmZ());
    case 'e':
      return c->Skip(3);
    case 'p':
      return c->Skip((p.operand16 ? 2 : 4) + 2);
    case 'o':
      return c->Skip(p.x64 ? (p.address ? 4 : 8) : (p.address ? 2 : 4));
    case 'r':
      return Relative(c, p, 1, out);
    case 'R':
      return Relative(c, p, 4, out);
    case 'C': {
      uint8_t modrm;
      return c->Peek(&modrm) && (modrm >> 6) == 3 && c->Skip(1);
    }
    case 'S': {
      // Which shifts exist, by reg field: 71 and 72 /2 /4 /6, 73 /2 /3 /6 /7.
      static const uint8_t kShiftRegs[] = {0x54, 0x54, 0xCC};
      uint8_t modrm;
      if (!c->Peek(&modrm) || (modrm >> 6) != 3) return false;
      const int reg = (modrm >> 3) & 7;
      return out->opcode >= 0x71 && out->opcode <= 0x73 && ((kShiftRegs[out->opcode - 0x71] >> reg) & 1) && c->Skip(2);
    }
    default:
      return false;
  }
}

// C4 and C5 as the VEX prefixes of AVX instructions: two or three bytes, then
// the opcode of the map they name, ModRM, and an imm8 where the map has one.
bool ReadVex(uint8_t first, Cursor* c, const Prefixes& p, Instruction* out) {
  if (p.operand16 || p.repne || p.rep || p.lock || p.any_rex) return false;  // undefined with VEX
  uint8_t byte;
  uint8_t map = 1;
  if (!c->Next(&byte)) return false;
  if (first == 0xC4) {
    map = byte & 0x1F;
    if (map < 1 || map > 3 || !c->Next(&byte)) return false;
  }
  out->opcode_offset = c->pos;
  if (!c->Next(&out->opcode)) return false;
  out->map = map;
  const char shape = map == 1 ? kVexTwoByte[out->opcode] : map == 2 ? kVexMap38[out->opcode] : kVexMap3A[out->opcode];
  return ReadOperands(shape, c, p, out);
}

// The one-byte opcodes whose operands or validity depend on ModRM's reg field.
char GroupShape(uint8_t opcode, uint8_t modrm, Instruction* out) {
  const int mod = modrm >> 6;
  const int reg = (modrm >> 3) & 7;
  switch (opcode) {
    case 0x8D:
      return mod == 3 ? '?' : 'M';  // lea needs memory
    case 0x8F:
      return reg == 0 ? 'M' : '?';  // pop r/m; else AMD's XOP
    case 0xC6:
      return reg == 0 || modrm == 0xF8 ? 'B' : '?';  // mov r/m8, imm8; xabort
    case 0xC7:
      return reg == 0 ? 'Z' : '?';  // mov r/m, imm; not xbegin
    case 0xF6:
      return reg <= 1 ? 'B' : 'M';  // test has an immediate
    case 0xF7:
      return reg <= 1 ? 'Z' : 'M';
    case 0xFE:
      return reg <= 1 ? 'M' : '?';  // inc, dec
    case 0xFF:
      if (reg == 7 || ((reg == 3 || reg == 5) && mod == 3)) return '?';  // far forms need memory
      if (reg == 4 || reg == 5) out->flow = Flow::kIndirectJump;
      if (reg == 2 || reg == 3) out->call = true;
      return 'M';
    default:
      return '?';
  }
}

Flow OneByteFlow(uint8_t opcode) {
  if (opcode >= 0x70 && opcode <= 0x7F) return Flow::kConditional;
  if (opcode >= 0xE0 && opcode <= 0xE3) return Flow::kLoop;
  switch (opcode) {
    case 0xE8:
      return Flow::kCall;
    case 0xE9:
    case 0xEB:
      return Flow::kJump;
    case 0xEA:
      return Flow::kIndirectJump;
    case 0xC2:
    case 0xC3:
    case 0xCA:
    case 0xCB:
    case 0xCF:
      return Flow::kReturn;
    case 0xCC:
      return Flow::kTrap;
    default:
      return Flow::kNext;
  }
}

bool DecodeTwoByte(Cursor* c, const Prefixes& p, Instruction* out) {
  out->map = 1;
  out->opcode_offset = c->pos;
  if (!c->Next(&out->opcode)) return false;
  const uint8_t opcode = out->opcode;
  char shape = kTwoByte[opcode];
  if (opcode == 0x38 || opcode == 0x3A) {
    out->map = opcode == 0x38 ? 2 : 3;
    out->opcode_offset = c->pos;
    if (!c->Next(&out->opcode)) return false;
    shape = out->map == 2 ? kMap38[out->opcode] : kMap3A[out->opcode];
  } else if (opcode == 0x78) {
    shape = p.operand16 || p.repne || p.rep ? '?' : 'M';  // vmread; AMD's extrq and insertq carry two imm8
  } else if (opcode == 0xB8) {
    shape = p.rep ? 'M' : '?';  // popcnt; without F3 it is Itanium's jmpe
  }
  if (out->map == 1 && opcode >= 0x80 && opcode <= 0x8F) out->flow = Flow::kConditional;
  if (out->map == 1 && (opcode == 0x0B || opcode == 0xB9)) out->flow = Flow::kTrap;  // ud2, ud1
  return ReadOperands(shape, c, p, out);
}

bool DecodeOneByte(Cursor* c, const Prefixes& p, Instruction* out) {
  const uint8_t opcode = out->opcode;
  if (p.x64 && std::find(std::begin(kGoneIn64), std::end(kGoneIn64), opcode) != std::end(kGoneIn64)) return false;
  char shape = kOneByte[opcode];
  out->flow = OneByteFlow(opcode);
  out->call = out->flow == Flow::kCall;
  if (shape == 'G') {
    uint8_t modrm;
    if (!c->Peek(&modrm)) return false;
    if (opcode == 0x62) {
      shape = p.x64 || modrm >> 6 == 3 ? '?' : 'M';  // bound; else EVEX
    } else if (opcode == 0xC4 || opcode == 0xC5) {
      if (p.x64 || modrm >> 6 == 3) return ReadVex(opcode, c, p, out);
      shape = 'M';  // les, lds
    } else {
      shape = GroupShape(opcode, modrm, out);
    }
  }
  return ReadOperands(shape, c, p, out);
}

}  // namespace

bool DecodeInstruction(const uint8_t* code, size_t available, bool x64, Instruction* out) {
  if (!code || !out) return false;
  Instruction decoded;
  Cursor c{code, std::min(available, kMaxLength), 0};
  Prefixes p;
  p.x64 = x64;
  if (!ReadPrefixes(&c, &p)) return false;
  decoded.opcode_offset = c.pos;
  if (!c.Next(&decoded.opcode)) return false;
  const bool ok = decoded.opcode == 0x0F ? DecodeTwoByte(&c, p, &decoded) : DecodeOneByte(&c, p, &decoded);
  if (!ok) return false;
  decoded.length = c.pos;
  *out = decoded;
  return true;
}

}  // namespace core
