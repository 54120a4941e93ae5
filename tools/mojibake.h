// Mojibake repair: text that was written in one encoding and read as
// another (UTF-8 read as GBK, GBK read as Windows-1252, Big5 read as GBK,
// ...), up to three times over, found and read back as it was written.
// Every chain of wrong readings the text could have come from is undone on
// it (a reading whose bytes do not read back is no candidate), and the
// candidates are ranked by how well they read as Chinese: the frequencies
// of their characters (tools/chinese_frequency.inc). Bytes that the wrong
// readings lost (a lead byte without its partner, "?" where a reading gave
// up, "锟斤拷", U+FFFD) are told as lost, the rest read back.
// Plain C++ without windows; the code pages come through
// core::SystemCodePage.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

enum class MojibakeEncoding {
  kUtf8,
  kGbk,
  kBig5,
  kShiftJis,
  kWindows1252,
  kLatin1,  // ISO-8859-1, which reads bytes 80 to 9F as control characters
};

// One wrong reading: bytes written in one encoding, read as another.
struct Misreading {
  MojibakeEncoding written;
  MojibakeEncoding read;
  bool operator==(const Misreading& other) const { return written == other.written && read == other.read; }
};

struct MojibakeRepair {
  bool repaired = false;
  std::u16string text;  // as it was written; the text itself when nothing was repaired
  // The readings that made the mojibake, the first one first.
  std::vector<Misreading> chain;
  size_t lost = 0;  // places where the readings lost bytes, each now U+FFFD
  // Signs of characters lost before: U+FFFD in the text, "锟斤拷" (U+FFFD
  // written as UTF-8 and read as GBK), "?" where characters were.
  size_t replacement_characters = 0;
  size_t replacement_runs = 0;  // "锟斤拷" and its kin
  size_t lost_question_marks = 0;
};

MojibakeRepair RepairMojibake(std::u16string_view text);

// The status line's words for a repair: the chain ("原文是 UTF-8，被当作
// GBK 读出"), that there was none, and what was lost.
std::u16string RepairStatus(const MojibakeRepair& repair);
// An encoding's name as the status line gives it.
std::u16string MojibakeEncodingName(MojibakeEncoding encoding);

}  // namespace tools
