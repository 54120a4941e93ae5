// A code page of one- and two-byte characters (GBK, Big5, Shift-JIS, UHC,
// the Windows, ISO and DOS pages of one byte a character) in tables made once
// from the system's own conversion, so that text is read a character at a
// time, with the place of every byte that does not read known, and written
// without a call a character. Plain C++: the system's conversion comes in as
// two functions (code_page_table_win.cpp with Windows' MultiByteToWideChar;
// the native fuzz build's with iconv).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class CodePageTable {
 public:
  // How the system reads `length` bytes of the page: true, with the UTF-16
  // unit in *unit, when they are exactly one character of it.
  using SystemRead = bool (*)(unsigned code_page, const unsigned char* bytes, size_t length, char16_t* unit);
  // The bytes the system writes for a unit (1 or 2, into bytes); 0 when the
  // page has no such character.
  using SystemWrite = size_t (*)(unsigned code_page, char16_t unit, unsigned char bytes[2]);

  CodePageTable(unsigned code_page, SystemRead read, SystemWrite write);

  unsigned code_page() const { return code_page_; }
  // Whether the page has characters of two bytes, and whether a byte
  // starts one.
  bool double_byte() const { return !pairs_.empty(); }
  bool IsLead(unsigned char byte) const { return lead_[byte]; }

  // The character at bytes[i]: its length (1 or 2), with its unit in *unit;
  // 0 when the bytes at i are no character (a byte the page lacks, a lead
  // byte without a trail byte it takes, a lead byte at the end).
  size_t Read(std::string_view bytes, size_t i, char16_t* unit) const;
  // Appends a unit's bytes; false when the page has no such character.
  bool Write(char16_t unit, std::string* bytes) const;
  // Writes `unit` as `byte` too, where the page has no bytes for it (a
  // reading of the page that takes more than the system's does).
  void AlsoWrite(char16_t unit, unsigned char byte);
  // Appends the other bytes that read as `unit`, where two codes of the
  // page read as one character (Shift-JIS's NEC and IBM rows); false when
  // it has no others.
  bool WriteOther(char16_t unit, std::string* bytes) const;

 private:
  static constexpr char16_t kNoUnit = 0xFFFF;
  static constexpr uint16_t kNoCode = 0xFFFF;

  unsigned code_page_;
  char16_t single_[256];
  bool lead_[256];
  std::vector<char16_t> pairs_;  // lead << 8 | trail
  std::vector<uint16_t> codes_;  // by unit: a byte (below 0x100) or lead << 8 | trail
  std::vector<uint32_t> others_;  // unit << 16 | code, for units more than one code reads as; sorted
};

// The page as this system reads and writes it, made on first use (from any
// thread) and kept; null when the system has no such page, or one with
// characters longer than two bytes.
const CodePageTable* SystemCodePage(unsigned code_page);

}  // namespace core
